/*
 * Brings the main window forward or ends the event loop through run_on_gui(), so a caller on
 * another thread waits until it is done, or is turned away once shutdown has begun.
 */
#include "app/app_control.h"

#include <QCoreApplication>

#include "app/gui_thread.h"

namespace tavrel::shell {

QtAppControl::QtAppControl(QWidget* main_window, std::function<void()> before_exit)
    : main_window_(main_window), before_exit_(std::move(before_exit)) {}

void QtAppControl::open_main_window() {
    run_on_gui([this] {
        if (!main_window_) return;
        main_window_->show();
        // Clears only the minimised bit, so a maximised window comes back maximised.
        main_window_->setWindowState(main_window_->windowState() & ~Qt::WindowMinimized);
        main_window_->raise();
        main_window_->activateWindow();
    });
}

void QtAppControl::exit(int code) {
    run_on_gui([this, code] {
        if (before_exit_) before_exit_();
        // Set before the loop is told to end, so threads waiting in run_on_gui() for a call that
        // has not started give up.
        mark_shutting_down();
        QCoreApplication::exit(code);
    });
}

}  // namespace tavrel::shell
