#pragma once
class QWidget;

namespace tavrel::shell {

// Keeps a shown window out of the taskbar where the window system needs
// more than Qt::Tool for that (X11).
void keep_out_of_taskbar(QWidget& window);

}  // namespace tavrel::shell
