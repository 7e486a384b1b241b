#include "windows/web_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

#include "platform/platform_services.h"

namespace tavrel::shell {
namespace {

Qt::WindowFlags flags_for(const WindowConfig& config) {
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (!config.in_taskbar) flags |= Qt::Tool;
    if (config.always_on_top) flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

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

void WebWindow::set_frame(std::unique_ptr<WindowFrame> frame) { frame_ = std::move(frame); }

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

void WebWindow::showEvent(QShowEvent* event) {
    if (frame_) frame_->shown(*this);
    QWidget::showEvent(event);
}

bool WebWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    if (frame_ && frame_->native_event(*this, eventType, message, result)) return true;
    return QWidget::nativeEvent(eventType, message, result);
}

}  // namespace tavrel::shell
