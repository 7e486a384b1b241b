#include "windows/web_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

#include "windows/taskbar.h"

#if defined(TAVREL_HAVE_PLATFORM) && defined(_WIN32)
#include "frameless_frame.h"
#include "windows/edge_resizer.h"
#endif

namespace tavrel::shell {
namespace {

Qt::WindowFlags flags_for(const WindowConfig& config) {
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (!config.in_taskbar) flags |= Qt::Tool;
    if (config.always_on_top) flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

#if defined(TAVREL_HAVE_PLATFORM) && defined(_WIN32)
// Only the main window: the overlay is a transparent tool window that must
// keep neither shadow nor sizing frame.
bool has_system_frame(const WindowConfig& config) { return config.label == MAIN_WINDOW.label; }
#endif

}  // namespace

WebWindow::WebWindow(const WindowConfig& config, QWidget* parent)
    : QWidget(parent, flags_for(config)), config_(config), view_(new QWebEngineView(this)) {
    setObjectName(config.label);
    setWindowTitle(config.title);
    setMinimumSize(config.minimum_size);
    resize(config.size);
    if (config.transparent) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    place_initially();
}

void WebWindow::place_initially() {
    if (config_.position) {
        move(*config_.position);
        return;
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), config_.size);
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void WebWindow::set_page(QWebEnginePage* page) {
    if (config_.transparent) page->setBackgroundColor(Qt::transparent);
    view_->setPage(page);
}

void WebWindow::show_passive() {
    setVisible(true);
    raise();
}

void WebWindow::set_click_through(bool on) {
    // On the native window: QWidget::setWindowFlag would re-create and hide it.
    if (!windowHandle()) create();
    windowHandle()->setFlag(Qt::WindowTransparentForInput, on);
}

void WebWindow::setVisible(bool visible) {
    if (visible && !config_.in_taskbar) {
        // Tool windows still reach the X11 taskbar; the hint must be on the
        // native window before each map, as the window manager drops it on unmap.
        if (!windowHandle()) create();
        keep_out_of_taskbar(*this);
    }
    QWidget::setVisible(visible);
}

void WebWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
    Q_EMIT close_requested();
}

void WebWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    Q_EMIT moved();
}

void WebWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Q_EMIT resized();
}

void WebWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) Q_EMIT window_state_changed();
}

#if defined(TAVREL_HAVE_PLATFORM) && defined(_WIN32)
void WebWindow::showEvent(QShowEvent* event) {
    // The native window exists by now; styled again should Qt have created a
    // new one (its styles would be those of a plain popup again).
    if (has_system_frame(config_) && winId() != framed_window_) {
        framed_window_ = winId();
        enable_frame_shadow(reinterpret_cast<void*>(framed_window_));
    }
    QWidget::showEvent(event);
}

bool WebWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    if (has_system_frame(config_) && eventType == QByteArrayLiteral("windows_generic_MSG")) {
        // The same border as EdgeResizer elsewhere; message coordinates are
        // physical pixels.
        const int border = qRound(RESIZE_BORDER * devicePixelRatioF());
        if (const auto answer = frameless_frame_message(message, border)) {
            *result = static_cast<qintptr>(*answer);
            return true;
        }
    }
    return QWidget::nativeEvent(eventType, message, result);
}
#endif

}  // namespace tavrel::shell
