#include <QWidget>
#include <QWindow>

#include "platform/overlay_styling.h"

namespace tavrel::shell {

void QtOverlayStyling::show_passive(QWidget& overlay) {
    // The overlay window shows without activation (WA_ShowWithoutActivating).
    overlay.setVisible(true);
    overlay.raise();
}

void QtOverlayStyling::keep_on_top(QWidget& overlay) { overlay.raise(); }

void QtOverlayStyling::set_click_through(QWidget& overlay, bool on) {
    // On the native window: QWidget::setWindowFlag would re-create and hide it.
    (void)overlay.winId();
    overlay.windowHandle()->setFlag(Qt::WindowTransparentForInput, on);
}

}  // namespace tavrel::shell
