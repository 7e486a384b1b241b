#include "overlay/overlay_window_adapter.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cmath>

#include "app/gui_thread.h"

namespace tavrel::shell {
namespace {

// Asked this often while a shown window is being put up, and at most this
// many times: after that Qt's report is taken as it stands.
constexpr auto SETTLE_CHECK_INTERVAL = std::chrono::milliseconds(50);
constexpr int SETTLE_CHECK_LIMIT = 40;

// The native window's ratio is preferred; the widget's own serves until a native window exists.
qreal pixel_ratio(const QWidget& window) {
    return window.windowHandle() ? window.windowHandle()->devicePixelRatio() : window.devicePixelRatioF();
}

// Both directions round to nearest, so a round trip can shift by a pixel: at ratio 1.5, 100
// physical becomes 67 logical, which reads back as 101.
int to_logical(qint64 physical, qreal ratio) { return static_cast<int>(std::lround(physical / ratio)); }
qint64 to_physical(int logical, qreal ratio) { return std::llround(logical * ratio); }

// Client geometry: see read_window.
Point reported_position(const QWidget& window) {
    const qreal ratio = pixel_ratio(window);
    const QPoint position = window.geometry().topLeft();
    return Point{static_cast<int32_t>(to_physical(position.x(), ratio)),
                 static_cast<int32_t>(to_physical(position.y(), ratio))};
}

Size reported_size(const QWidget& window) {
    const qreal ratio = pixel_ratio(window);
    const QSize size = window.geometry().size();
    return Size{static_cast<uint32_t>(to_physical(size.width(), ratio)),
                static_cast<uint32_t>(to_physical(size.height(), ratio))};
}

bool changes_state(QEvent::Type type) {
    switch (type) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WinIdChange: return true;
        default: return false;
    }
}

}  // namespace

OverlayWindowAdapter::OverlayWindowAdapter(QWidget* window, std::unique_ptr<OverlayStyling> styling,
                                           std::function<void()> prepare)
    : window_(window), styling_(std::move(styling)), prepare_(std::move(prepare)) {
    settle_timer_.setSingleShot(true);
    settle_timer_.setInterval(SETTLE_CHECK_INTERVAL);
    connect(&settle_timer_, &QTimer::timeout, this, &OverlayWindowAdapter::refresh_state);
    if (window) {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this] {
            std::lock_guard guard(state_lock_);
            last_state_ = {};
        });
    }
    refresh_state();
}

bool OverlayWindowAdapter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || !changes_state(event->type())) return false;
    if (event->type() == QEvent::Show) start_settling();
    // Before the window's own handlers, so those that ask already see it.
    refresh_state();
    return false;
}

OverlayWindowAdapter::WindowState OverlayWindowAdapter::state() {
    if (on_gui_thread()) return read_window();
    std::lock_guard guard(state_lock_);
    return last_state_;
}

// The overlay is frameless, so its outer and client geometry agree. Qt's
// frame geometry adds the frame margins it last read from the window
// manager, which are stale (a 1 x 1 frame) while a window manager is still
// reparenting a freshly mapped window: client geometry is the reliable one.
// While a shown window is being put up, Qt may report it at a place the
// window manager only passes through; followed or remembered, that would
// move the overlay away from its own place.
OverlayWindowAdapter::WindowState OverlayWindowAdapter::read_window() const {
    if (!window_) return {};
    const QWidget& window = *window_;
    const bool visible = window.isVisible();
    return WindowState{
        .exists = true,
        .visible = visible,
        .position = settling_ && visible ? std::nullopt : std::optional(reported_position(window)),
        .size = reported_size(window),
        // The shell makes the native window at start; asking must not make one.
        .handle = static_cast<WindowHandle>(window.internalWinId()),
    };
}

void OverlayWindowAdapter::start_settling() {
    settling_ = true;
    settle_checks_ = 0;
}

void OverlayWindowAdapter::check_settled() {
    if (!settling_) return;
    const bool put_up = !window_ || !window_->isVisible() ||
                        styling_->stands_at(*window_, reported_position(*window_)) ||
                        ++settle_checks_ >= SETTLE_CHECK_LIMIT;
    if (put_up) {
        settling_ = false;
        settle_timer_.stop();
        if (window_ && window_->isVisible()) styling_->put_up(*window_);
    } else if (!settle_timer_.isActive()) {
        settle_timer_.start();
    }
}

void OverlayWindowAdapter::refresh_state() {
    check_settled();
    const WindowState now = read_window();
    std::lock_guard guard(state_lock_);
    last_state_ = now;
}

bool OverlayWindowAdapter::with_window(const std::function<void(QWidget&)>& work) {
    bool found = false;
    run_on_gui([&] {
        if (!window_) return;
        found = true;
        if (prepare_) prepare_();
        work(*window_);
        // A change made while hidden raises no event until the window shows.
        refresh_state();
    });
    return found;
}

bool OverlayWindowAdapter::exists() { return state().exists; }

std::optional<bool> OverlayWindowAdapter::is_visible() {
    const WindowState now = state();
    if (!now.exists) return std::nullopt;
    return now.visible;
}

void OverlayWindowAdapter::show_passive() {
    with_window([this](QWidget& window) { styling_->show_passive(window); });
}

void OverlayWindowAdapter::hide() {
    with_window([](QWidget& window) { window.hide(); });
}

// Queued without waiting: the follow thread asks this every tick and needs
// no answer.
void OverlayWindowAdapter::keep_topmost() {
    post_to_gui([adapter = QPointer(this)] {
        if (!adapter || !adapter->window_) return;
        if (adapter->window_->isVisible()) adapter->styling_->keep_on_top(*adapter->window_);
    });
}

void OverlayWindowAdapter::set_click_through(bool on) {
    with_window([this, on](QWidget& window) { styling_->set_click_through(window, on); });
}

std::optional<Point> OverlayWindowAdapter::outer_position() { return state().position; }

std::optional<Size> OverlayWindowAdapter::outer_size() {
    const WindowState now = state();
    if (!now.exists) return std::nullopt;
    return now.size;
}

void OverlayWindowAdapter::set_position(Point position) {
    with_window([position](QWidget& window) {
        const qreal ratio = pixel_ratio(window);
        window.setGeometry(QRect(QPoint(to_logical(position.x, ratio), to_logical(position.y, ratio)), window.size()));
    });
}

void OverlayWindowAdapter::set_size(Size size) {
    with_window([size](QWidget& window) {
        const qreal ratio = pixel_ratio(window);
        window.resize(to_logical(size.width, ratio), to_logical(size.height, ratio));
    });
}

WindowHandle OverlayWindowAdapter::native_handle() { return state().handle; }

}  // namespace tavrel::shell
