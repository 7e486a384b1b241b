// The shell's platform services on Windows: Toolhelp for processes, user32
// for windows, RegisterHotKey for shortcuts, the DWM frame for the main
// window and Win32 styling for the overlay.
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>

#include "platform/edge_resizer.h"
#include "platform/platform_services.h"
#include "win_frameless_frame.h"
#include "win_overlay_styling.h"
#include "win_process_source.h"
#include "win_shortcut_facility.h"
#include "win_window_system.h"

namespace tavrel::shell {
namespace {

WindowHandle handle_of(QWidget& window) { return static_cast<WindowHandle>(window.winId()); }

// Windows posts a hot key's message to the thread that registered it (the
// GUI thread); Qt's event dispatcher offers every message of that queue,
// thread messages such as WM_HOTKEY included, to the native filters first.
class HotKeys final : public ShortcutBackend, private QAbstractNativeEventFilter {
public:
    explicit HotKeys(ShortcutHandler handler) : facility_(std::move(handler)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~HotKeys() override {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    ShortcutFacility& facility() override { return facility_; }

private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        return type == QByteArrayLiteral("windows_generic_MSG") && facility_.handle_native_message(message);
    }

    win::WinShortcutFacility facility_;
};

// A real sizing frame hidden behind the client area: the system draws the
// shadow and the edges resize (see win_frameless_frame.h).
class SystemFrame final : public WindowFrame {
public:
    void shown(QWidget& window) override {
        // Styled again should Qt have created a new native window (its
        // styles would be those of a plain popup again).
        if (window.winId() == framed_window_) return;
        framed_window_ = window.winId();
        win::enable_frame_shadow(reinterpret_cast<void*>(framed_window_));
    }
    bool native_event(QWidget& window, const QByteArray& type, void* message, qintptr* result) override {
        if (type != QByteArrayLiteral("windows_generic_MSG")) return false;
        // The same border as EdgeResizer elsewhere; message coordinates are
        // physical pixels.
        const int border = qRound(RESIZE_BORDER * window.devicePixelRatioF());
        const auto answer = win::frameless_frame_message(message, border);
        if (!answer) return false;
        *result = static_cast<qintptr>(*answer);
        return true;
    }

private:
    WId framed_window_ = 0;
};

// Qt knows the window as shown; Win32 makes sure it took no focus and is on top.
class Win32OverlayStyling final : public QtOverlayStyling {
public:
    void show_passive(QWidget& overlay) override {
        QtOverlayStyling::show_passive(overlay);
        win::show_overlay_passive(handle_of(overlay));
    }
    void keep_on_top(QWidget& overlay) override { win::keep_overlay_topmost(handle_of(overlay)); }
    void set_click_through(QWidget& overlay, bool on) override { win::set_click_through(handle_of(overlay), on); }
};

}  // namespace

ProcessSourceFactory process_source_factory() {
    return [] { return win::WinProcessSource::create(); };
}

// Windows games are ".exe" files: nothing else to list.
ExtraProcessIds extra_process_ids(WindowSystem&) { return {}; }

std::unique_ptr<WindowSystem> open_window_system() { return std::make_unique<win::WinWindowSystem>(); }

Result<std::unique_ptr<ShortcutBackend>> open_shortcut_backend(const QString& platform, ShortcutHandler handler) {
    if (platform != QLatin1String("windows")) return std::unique_ptr<ShortcutBackend>();
    return std::unique_ptr<ShortcutBackend>(std::make_unique<HotKeys>(std::move(handler)));
}

// Qt::Tool keeps a window out of the taskbar on Windows.
void keep_out_of_taskbar(QWidget&) {}

std::unique_ptr<WindowFrame> make_window_frame(QWidget&) { return std::make_unique<SystemFrame>(); }

std::unique_ptr<OverlayStyling> make_overlay_styling() { return std::make_unique<Win32OverlayStyling>(); }

// The Windows heap decommits large free blocks itself.
void release_free_heap() {}

}  // namespace tavrel::shell
