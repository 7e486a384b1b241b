#pragma once
// AppControl over the Qt application: bringing the main window forward and
// ending the process. Callable from any thread.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/interfaces.h"

namespace tavrel::shell {

class QtAppControl : public AppControl {
public:
    // `before_exit` runs on the GUI thread right before the loop ends
    // (remembering the main window's place).
    QtAppControl(QWidget* main_window, std::function<void()> before_exit);
    void open_main_window() override;
    void exit(int code) override;

private:
    QPointer<QWidget> main_window_;
    std::function<void()> before_exit_;
};

}  // namespace tavrel::shell
