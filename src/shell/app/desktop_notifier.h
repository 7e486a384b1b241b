#pragma once
// Desktop notifications: the freedesktop notification service on the
// session bus where there is one, the tray icon's message otherwise.
// Callable from any thread.
#include <QPointer>
#include <QSystemTrayIcon>

#include "platform/interfaces.h"

namespace tavrel::shell {

class DesktopNotifier : public Notifier {
public:
    explicit DesktopNotifier(QSystemTrayIcon* tray);
    Status notify(const std::string& title, const std::string& body) override;

private:
    Status notify_on_bus(const QString& title, const QString& body);
    Status notify_in_tray(const QString& title, const QString& body);

    QPointer<QSystemTrayIcon> tray_;
};

}  // namespace tavrel::shell
