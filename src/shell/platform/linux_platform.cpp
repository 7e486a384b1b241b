// The shell's platform services on Linux: /proc for processes, X11 for
// windows, shortcuts and the taskbar hint; without X11 (Wayland) a desktop
// of no windows and no global shortcuts.
//
// The X11 backend's header goes before anything that may pull in Xlib.
#include "x11_shortcut_facility.h"

#include <malloc.h>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <iostream>

#include "platform/edge_resizer.h"
#include "platform/platform_services.h"
#include "proc_process_source.h"
#include "user_window_processes.h"
#include "x11_window_hints.h"
#include "x11_window_system.h"

namespace tavrel::shell {
namespace {

bool on_x11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

class NoWindows final : public WindowSystem {
public:
    std::vector<WindowInfo> list_game_windows() override { return {}; }
    WindowHandle foreground_window() override { return 0; }
    std::optional<uint32_t> window_process_id(WindowHandle) override { return std::nullopt; }
    bool is_window(WindowHandle) override { return false; }
    bool is_minimised(WindowHandle) override { return false; }
    std::optional<Rect> client_area_on_screen(WindowHandle) override { return std::nullopt; }
    bool exclusive_fullscreen() override { return false; }
};

// The grabs live on a private X connection, read on the GUI thread when its
// descriptor is readable.
class X11Shortcuts final : public ShortcutBackend {
public:
    explicit X11Shortcuts(std::unique_ptr<X11ShortcutFacility> facility)
        : facility_(std::move(facility)), readable_(facility_->connection_fd(), QSocketNotifier::Read) {
        QObject::connect(&readable_, &QSocketNotifier::activated, [this] { facility_->process_events(); });
    }
    ShortcutFacility& facility() override { return *facility_; }
    // Events queued while (un)registering are handled right after.
    void after_registration() override { facility_->process_events(); }

private:
    std::unique_ptr<X11ShortcutFacility> facility_;
    QSocketNotifier readable_;
};

// The window manager's own resize from edges the window draws itself.
class EdgeFrame final : public WindowFrame {
public:
    explicit EdgeFrame(QWidget& window) { new EdgeResizer(&window); }
    void shown(QWidget&) override {}
    bool native_event(QWidget&, const QByteArray&, void*, qintptr*) override { return false; }
};

// Asks the X server, on a connection of its own, where the overlay stands
// while it is being put up.
class X11OverlayStyling final : public QtOverlayStyling {
public:
    explicit X11OverlayStyling(std::unique_ptr<X11WindowSystem> x11) : x11_(std::move(x11)) {}
    bool stands_at(QWidget& overlay, Point position) override {
        return x11_->viewable_at(static_cast<WindowHandle>(overlay.winId()), position);
    }
    // A reparenting window manager gives the frame it puts a window in that
    // window's input shape only when the shape changes while it manages the
    // window: an overlay shown click-through gets a frame that takes the
    // clicks. Setting the shape again once the overlay stands hands it on.
    void put_up(QWidget& overlay) override {
        const QWindow* window = overlay.windowHandle();
        if (!window || !window->flags().testFlag(Qt::WindowTransparentForInput)) return;
        set_click_through(overlay, false);
        set_click_through(overlay, true);
    }

private:
    std::unique_ptr<X11WindowSystem> x11_;
};

}  // namespace

ProcessSourceFactory process_source_factory() {
    return [] { return ProcProcessSource::create(); };
}

// Native games have no ".exe": the picker also lists the user's processes
// that own a game-sized window.
ExtraProcessIds extra_process_ids(WindowSystem& windows) {
    return [&windows] { return current_user_window_processes(windows); };
}

std::unique_ptr<WindowSystem> open_window_system() {
    if (on_x11()) {
        auto x11 = X11WindowSystem::create();
        if (x11) return std::move(*x11);
        std::cerr << "Tavrel: game windows are not visible: " << x11.error() << std::endl;
    }
    return std::make_unique<NoWindows>();
}

Result<std::unique_ptr<ShortcutBackend>> open_shortcut_backend(const QString& platform, ShortcutHandler handler) {
    if (platform != QLatin1String("xcb")) return std::unique_ptr<ShortcutBackend>();
    auto x11 = X11ShortcutFacility::open(nullptr, std::move(handler));
    if (!x11) return make_error(x11.error());
    return std::unique_ptr<ShortcutBackend>(std::make_unique<X11Shortcuts>(std::move(*x11)));
}

void keep_out_of_taskbar(QWidget& window) {
    if (on_x11()) (void)x11::set_skip_taskbar(static_cast<WindowHandle>(window.winId()));
}

std::unique_ptr<WindowFrame> make_window_frame(QWidget& window) { return std::make_unique<EdgeFrame>(window); }

std::unique_ptr<OverlayStyling> make_overlay_styling() {
    if (on_x11()) {
        if (auto x11 = X11WindowSystem::create()) return std::make_unique<X11OverlayStyling>(std::move(*x11));
    }
    return std::make_unique<QtOverlayStyling>();
}

void release_free_heap() { malloc_trim(0); }

}  // namespace tavrel::shell
