#include "app/shell.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <iostream>

#include "app/app_control.h"
#include "app/data_dir.h"
#include "app/desktop_notifier.h"
#include "app/gui_thread.h"
#include "app/host_modules.h"
#include "app/store_problem.h"
#include "app/tray.h"
#include "channel/bridge_script.h"
#include "channel/command_runner.h"
#include "channel/event_hub.h"
#include "channel/host_bridge.h"
#include "hotkeys/hotkey_pump.h"
#include "overlay/overlay_window_adapter.h"
#include "platform/platform_services.h"
#include "web/app_page.h"
#include "web/app_profile.h"
#include "web/app_scheme.h"
#include "web/save_dialog.h"
#include "windows/web_window.h"
#include "windows/window_memory.h"

namespace tavrel::shell {

namespace {

// Long enough after the main page's load for the overlay page, the background
// actors' first rounds and the pages' first pushes (the detection lists) to
// be done with what they allocate only once.
constexpr std::chrono::seconds HEAP_RELEASE_AFTER_START{10};

constexpr std::chrono::milliseconds MAIN_WINDOW_SHOW_LIMIT{1500};

// Long enough after the main window shows for its page's first frames to be
// drawn without work it does not need competing for the CPU.
constexpr std::chrono::milliseconds SECONDARY_START_AFTER_SHOW{300};

}  // namespace

Shell::Shell(ShellOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      invoke_key_(make_invoke_key()),
      events_(std::make_unique<EventHub>()),
      runner_(std::make_unique<CommandRunner>(commands_)) {}

// shut_down() has to come first, while the modules that running commands may use still exist. The
// modules go before the windows because their context refers to the overlay window's adapter.
Shell::~Shell() {
    shut_down();
    modules_.reset();
    // Pages go before the profile they belong to.
    main_window_.reset();
    overlay_window_.reset();
}

Status Shell::start() {
    auto data_dir = data_directory(options_.app_id.toStdString());
    if (!data_dir) return make_error(data_dir.error());
    data_dir_ = *data_dir;
    create_windows();
    continue_after_first_load();
    if (Status ready = setup(); !ready) {
        main_window_->hide();
        overlay_window_->hide();
        return ready;
    }
    set_up_ = true;
    if (main_page_loaded_) {
        show_main_window_first_time();
    } else {
        // A page slow to load still gets its window before long.
        QTimer::singleShot(MAIN_WINDOW_SHOW_LIMIT, this, [this] { show_main_window_first_time(); });
    }
    return {};
}

// The main window shows once its page has loaded: the GUI thread, which
// serves the page's files, is then not held up first by the window's first
// drawing (on a first start, the compositor's shaders are compiled then).
// What the page does not need starts a moment later, as it would compete
// with the window's first frames for the CPU: the overlay's page (its window
// stays hidden until asked for) and the background actors' first rounds (a
// scan of every process, an update check; a game running already is found a
// moment later all the same).
void Shell::show_main_window_first_time() {
    if (main_window_shown_) return;
    main_window_shown_ = true;
    main_window_->show();
    main_window_->activateWindow();
    main_memory_->track();
    QTimer::singleShot(SECONDARY_START_AFTER_SHOW, this, [this] {
        load_overlay_page();
        modules_->start_background_actors();
    });
}

// The page may finish while a store problem's dialog holds up the set-up:
// then the main window shows when that is done.
void Shell::continue_after_first_load() {
    connect(
        main_window_->view().page(), &QWebEnginePage::loadFinished, this,
        [this] {
            main_page_loaded_ = true;
            if (set_up_) show_main_window_first_time();
            // Start-up leaves freed memory that the heap would otherwise keep.
            QTimer::singleShot(HEAP_RELEASE_AFTER_START, this, [] { release_free_heap(); });
        },
        Qt::SingleShotConnection);
}

// Asked for once: after the main window's first frames, or sooner by the
// first change to the overlay window (OverlayWindowAdapter's `prepare`). The
// load gives the window's view its drawing surface at once, and Qt makes a
// native window that exists without one anew then, which drops what was set
// on it: its place once shown, its click-through. So the native window is
// made here, hidden, right after: its handle and place are there before it
// is first shown.
void Shell::load_overlay_page() {
    if (overlay_page_asked_for_) return;
    overlay_page_asked_for_ = true;
    load_page(*overlay_window_);
    overlay_window_->winId();
}

void Shell::create_windows() {
    profile_ = make_app_profile(options_.bundle_root, options_.cloud_url, this);
    save_downloads_with_dialog(profile_);
    main_window_ = std::make_unique<WebWindow>(MAIN_WINDOW);
    overlay_window_ = std::make_unique<WebWindow>(OVERLAY_WINDOW);
    main_window_->setWindowIcon(QApplication::windowIcon());
    main_window_->set_frame(make_window_frame(*main_window_));
    connect_page(*main_window_);
    connect_page(*overlay_window_);
    load_page(*main_window_);
    // The page counts as shown while its window waits for the page's load
    // (show_main_window_first_time), so the engine draws its frames then:
    // the window's first frame need not wait for the page's first drawing.
    main_window_->view().page()->setVisible(true);
    const QString memory_file = QString::fromStdString((data_dir_ / "window-state.json").string());
    main_memory_ = std::make_unique<WindowMemory>(*main_window_, memory_file);
    main_memory_->restore();
    overlay_adapter_ = std::make_unique<OverlayWindowAdapter>(overlay_window_.get(), make_overlay_styling(),
                                                              [this] { load_overlay_page(); });
    app_control_ = std::make_unique<QtAppControl>(main_window_.get(), [this] { main_memory_->save_now(); });
}

void Shell::connect_page(WebWindow& window) {
    auto* page = new AppPage(profile_, &window);
    page->scripts().insert(bridge_script(window.label(), invoke_key_));
    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("host"), new HostBridge(invoke_key_, *runner_, *events_, &window, channel));
    page->setWebChannel(channel);
    window.set_page(page);
}

void Shell::load_page(WebWindow& window) { window.view().page()->load(app_url(window.page_path())); }

Status Shell::setup() {
    if (Status opened = open_store(); !opened) return opened;
    state_ = std::make_unique<AppState>(*store_);
    hotkeys_ = HotkeyPump::create([this](const Shortcut& shortcut, bool pressed) {
        if (modules_) modules_->on_shortcut(shortcut, pressed);
    });
    build_tray();
    notifier_ = std::make_unique<DesktopNotifier>(&tray_->icon());
    context_ = std::make_unique<HostContext>(HostContext{
        .state = *state_,
        .commands = commands_,
        .events = *events_,
        .overlay_window = *overlay_adapter_,
        .notifier = *notifier_,
        .app = *app_control_,
        .shortcuts = hotkeys_ ? &hotkeys_->facility() : nullptr,
    });
    modules_ = std::make_unique<HostModules>(*context_);
    connect(overlay_window_.get(), &WebWindow::moved, this, [this] { modules_->record_pending_geometry(); });
    connect(overlay_window_.get(), &WebWindow::resized, this, [this] { modules_->record_pending_geometry(); });
    apply_hotkeys();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // The tray's menu is the way to quit; the icon appears when a tray does.
        std::cerr << "Tavrel: no system tray is running yet; the tray icon appears once one is" << std::endl;
    }
    tray_->show();
    return {};
}

Status Shell::open_store() {
    auto store = open_store_with_player(data_dir_);
    if (!store) return make_error(store.error());
    store_ = std::move(*store);
    return {};
}

void Shell::apply_hotkeys() { modules_->apply_stored_hotkeys(); }

void Shell::build_tray() {
    // Made before modules_ exists. The actions look it up only when chosen, and setup() shows the
    // tray after the modules are built.
    tray_ = std::make_unique<Tray>(TrayActions{
        .open_main = [this] { open_main_window(); },
        .toggle_overlay_visible = [this] { modules_->toggle_overlay_visible(); },
        .toggle_overlay_locked = [this] { modules_->toggle_overlay_locked(); },
        .quit = [this] { quit_from_tray(); },
    });
}

void Shell::quit_from_tray() {
    // Done before the exit call, while the event loop and the overlay are still fully at work.
    modules_->flush_pending_geometry();
    app_control_->exit(0);
}

void Shell::open_main_window() {
    if (app_control_) app_control_->open_main_window();
}

void Shell::shut_down() {
    // The mark must precede the wait. A command blocked in run_on_gui() would otherwise wait for a
    // GUI thread that is itself held in wait_for_done().
    mark_shutting_down();
    runner_->wait_for_done();
    // Comes after the commands are done, so none of them finds the actors stopped halfway.
    // modules_ is null when start() failed before building it.
    if (modules_) modules_->stop_background_actors();
}

}  // namespace tavrel::shell
