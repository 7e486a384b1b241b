#pragma once
// How the frameless main window gets back what a system frame gives: sizing
// from its edges and, on Windows, the system's shadow. The platform services
// make the one of the running platform.
#include <QtGlobal>

class QByteArray;
class QWidget;

namespace tavrel::shell {

class WindowFrame {
public:
    virtual ~WindowFrame() = default;
    // After each show; the native window exists by then.
    virtual void shown(QWidget& window) = 0;
    // One native event of the window; true when answered, with `*result` set.
    virtual bool native_event(QWidget& window, const QByteArray& type, void* message, qintptr* result) = 0;
};

}  // namespace tavrel::shell
