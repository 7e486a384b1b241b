#include "hotkeys/hotkey_pump.h"

// The X11 backend's header goes before anything that may pull in Xlib.
#if defined(TAVREL_HAVE_PLATFORM) && defined(__linux__) && __has_include("x11_shortcut_facility.h")
#define TAVREL_X11_SHORTCUTS 1
#include "x11_shortcut_facility.h"
#elif defined(TAVREL_HAVE_PLATFORM) && defined(_WIN32)
#define TAVREL_WIN_SHORTCUTS 1
#include "win_shortcut_facility.h"
#endif

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <iostream>

#include "app/gui_thread.h"

namespace tavrel::shell {
namespace {

// Both backends belong to the GUI thread (the X11 connection is read there;
// Windows posts a hot key's message to the thread that registered it), so
// registrations from command bodies (set_settings) are carried there.
// `after_call` runs on the GUI thread after each call, once the caller has
// its answer.
class GuiThreadShortcuts final : public ShortcutFacility {
public:
    GuiThreadShortcuts(ShortcutFacility& backend, std::function<void()> after_call)
        : backend_(backend), after_call_(std::move(after_call)) {}

    Status unregister_all() override {
        return on_gui([this] { return backend_.unregister_all(); });
    }
    Status register_shortcut(const Shortcut& shortcut) override {
        return on_gui([this, &shortcut] { return backend_.register_shortcut(shortcut); });
    }

private:
    template <typename Call>
    Status on_gui(Call call) {
        std::optional<Status> result = call_on_gui<Status>([&] {
            Status status = call();
            if (after_call_) post_to_gui(after_call_);
            return status;
        });
        return result.value_or(Status(make_error("the application is ending")));
    }

    ShortcutFacility& backend_;
    std::function<void()> after_call_;
};

#ifdef TAVREL_WIN_SHORTCUTS
// Qt's event dispatcher offers every message of the GUI thread's queue,
// thread messages such as WM_HOTKEY included, to the native filters first.
class HotKeyMessages final : public QAbstractNativeEventFilter {
public:
    explicit HotKeyMessages(WinShortcutFacility& facility) : facility_(facility) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        return type == QByteArrayLiteral("windows_generic_MSG") && facility_.handle_native_message(message);
    }

private:
    WinShortcutFacility& facility_;
};
#endif

}  // namespace

struct HotkeyPump::Backend {
#ifdef TAVREL_X11_SHORTCUTS
    std::unique_ptr<X11ShortcutFacility> x11;
    std::unique_ptr<QSocketNotifier> readable;
#endif
#ifdef TAVREL_WIN_SHORTCUTS
    std::unique_ptr<WinShortcutFacility> win;
    std::unique_ptr<HotKeyMessages> messages;
    ~Backend() {
        if (messages && QCoreApplication::instance()) {
            QCoreApplication::instance()->removeNativeEventFilter(messages.get());
        }
    }
#endif
    std::unique_ptr<ShortcutFacility> facility;
};

HotkeyPump::HotkeyPump(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}
HotkeyPump::~HotkeyPump() = default;

ShortcutFacility& HotkeyPump::facility() { return *backend_->facility; }

std::unique_ptr<HotkeyPump> HotkeyPump::create([[maybe_unused]] ShortcutHandler handler) {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("wayland")) {
        std::cerr << "Tavrel: global hotkeys are not available under Wayland; running without them" << std::endl;
        return nullptr;
    }
#ifdef TAVREL_X11_SHORTCUTS
    if (platform == QLatin1String("xcb")) {
        auto x11 = X11ShortcutFacility::open(nullptr, std::move(handler));
        if (!x11) {
            std::cerr << "Tavrel: global hotkeys are not available: " << x11.error() << std::endl;
            return nullptr;
        }
        auto backend = std::make_unique<Backend>();
        backend->x11 = std::move(*x11);
        X11ShortcutFacility& facility = *backend->x11;
        backend->readable = std::make_unique<QSocketNotifier>(facility.connection_fd(), QSocketNotifier::Read);
        QObject::connect(backend->readable.get(), &QSocketNotifier::activated, [&facility] { facility.process_events(); });
        // Events queued while (un)registering are handled right after.
        backend->facility = std::make_unique<GuiThreadShortcuts>(facility, [&facility] { facility.process_events(); });
        return std::unique_ptr<HotkeyPump>(new HotkeyPump(std::move(backend)));
    }
#endif
#ifdef TAVREL_WIN_SHORTCUTS
    if (platform == QLatin1String("windows")) {
        auto backend = std::make_unique<Backend>();
        backend->win = std::make_unique<WinShortcutFacility>(std::move(handler));
        backend->messages = std::make_unique<HotKeyMessages>(*backend->win);
        QCoreApplication::instance()->installNativeEventFilter(backend->messages.get());
        backend->facility = std::make_unique<GuiThreadShortcuts>(*backend->win, nullptr);
        return std::unique_ptr<HotkeyPump>(new HotkeyPump(std::move(backend)));
    }
#endif
    std::cerr << "Tavrel: global hotkeys are not available on this window system (" << platform.toStdString() << ")"
              << std::endl;
    return nullptr;
}

}  // namespace tavrel::shell
