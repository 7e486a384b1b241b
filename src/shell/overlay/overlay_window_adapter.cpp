/*
 * Lets code on any thread read and change the overlay window, in physical pixels, while Qt works
 * in logical ones. Each method goes through with_window, which moves the work to the GUI thread
 * and skips it when the window is gone. Setters then do nothing, and getters return an empty
 * optional or a zero handle. Showing, stacking and click-through are left to the OverlayStyling
 * object, since they depend on more than plain widget calls.
 */
#include "overlay/overlay_window_adapter.h"

#include <QWindow>
#include <cmath>

#include "app/gui_thread.h"

namespace tavrel::shell {
namespace {

// The native window's ratio is preferred; the widget's own serves until a native window exists.
qreal pixel_ratio(const QWidget& window) {
    return window.windowHandle() ? window.windowHandle()->devicePixelRatio() : window.devicePixelRatioF();
}

// Both directions round to nearest, so a round trip can shift by a pixel: at ratio 1.5, 100
// physical becomes 67 logical, which reads back as 101.
int to_logical(qint64 physical, qreal ratio) { return static_cast<int>(std::lround(physical / ratio)); }
qint64 to_physical(int logical, qreal ratio) { return std::llround(logical * ratio); }

}  // namespace

OverlayWindowAdapter::OverlayWindowAdapter(WebWindow* window, std::unique_ptr<OverlayStyling> styling)
    : window_(window), styling_(std::move(styling)) {}

// Callers pass lambdas that write to their own locals by reference, so run_on_gui must not return
// while the work can still run. The result tells whether the work ran.
bool OverlayWindowAdapter::with_window(const std::function<void(WebWindow&)>& work) {
    bool found = false;
    run_on_gui([&] {
        if (!window_) return;
        found = true;
        work(*window_);
    });
    return found;
}

bool OverlayWindowAdapter::exists() {
    return with_window([](WebWindow&) {});
}

std::optional<bool> OverlayWindowAdapter::is_visible() {
    bool visible = false;
    // An empty result means there is no window, which callers can tell apart from false, a window
    // that is hidden.
    if (!with_window([&](WebWindow& window) { visible = window.isVisible(); })) return std::nullopt;
    return visible;
}

void OverlayWindowAdapter::show_passive() {
    with_window([this](WebWindow& window) { styling_->show_passive(window); });
}

void OverlayWindowAdapter::hide() {
    with_window([](WebWindow& window) { window.hide(); });
}

void OverlayWindowAdapter::keep_topmost() {
    with_window([this](WebWindow& window) {
        // A hidden overlay is left alone, so a repeated call does not restack a window the user
        // has put away.
        if (window.isVisible()) styling_->keep_on_top(window);
    });
}

void OverlayWindowAdapter::set_click_through(bool on) {
    with_window([this, on](WebWindow& window) { styling_->set_click_through(window, on); });
}

// The overlay is frameless, so its outer and client geometry agree. Qt's
// frame geometry adds the frame margins it last read from the window
// manager, which are stale (a 1 x 1 frame) while a window manager is still
// reparenting a freshly mapped window: client geometry is the reliable one.
std::optional<Point> OverlayWindowAdapter::outer_position() {
    std::optional<Point> position;
    with_window([&](WebWindow& window) {
        const qreal ratio = pixel_ratio(window);
        const QPoint origin = window.geometry().topLeft();
        position = Point{static_cast<int32_t>(to_physical(origin.x(), ratio)),
                         static_cast<int32_t>(to_physical(origin.y(), ratio))};
    });
    return position;
}

std::optional<Size> OverlayWindowAdapter::outer_size() {
    std::optional<Size> size;
    with_window([&](WebWindow& window) {
        const qreal ratio = pixel_ratio(window);
        const QSize outer = window.geometry().size();
        size = Size{static_cast<uint32_t>(to_physical(outer.width(), ratio)),
                    static_cast<uint32_t>(to_physical(outer.height(), ratio))};
    });
    return size;
}

void OverlayWindowAdapter::set_position(Point position) {
    with_window([position](WebWindow& window) {
        const qreal ratio = pixel_ratio(window);
        // setGeometry places the client area, the same rectangle outer_position reads, whereas
        // move() would place the frame. Passing the current size keeps it unchanged.
        window.setGeometry(QRect(QPoint(to_logical(position.x, ratio), to_logical(position.y, ratio)), window.size()));
    });
}

void OverlayWindowAdapter::set_size(Size size) {
    with_window([size](WebWindow& window) {
        const qreal ratio = pixel_ratio(window);
        window.resize(to_logical(size.width, ratio), to_logical(size.height, ratio));
    });
}

WindowHandle OverlayWindowAdapter::native_handle() {
    WindowHandle handle = 0;
    // winId() creates the native window if the widget has none yet, which is one more reason to be
    // on the GUI thread.
    with_window([&](WebWindow& window) { handle = static_cast<WindowHandle>(window.winId()); });
    return handle;
}

}  // namespace tavrel::shell
