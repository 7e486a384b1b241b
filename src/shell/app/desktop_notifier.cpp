/*
 * Delivers a notification over the session bus first, except on Windows, and through the tray icon
 * when the bus attempt fails. The bus error is then discarded, so a failure the caller sees is the
 * one from the tray. The bus call blocks the calling thread itself, while the tray message is
 * handed to the GUI thread.
 */
#include "app/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include "app/gui_thread.h"

namespace tavrel::shell {
namespace {

// How long a notification stays, in milliseconds.
constexpr int DISPLAY_MS = 8000;
// A notification service that does not answer in this time counts as absent.
constexpr int BUS_TIMEOUT_MS = 3000;

}  // namespace

DesktopNotifier::DesktopNotifier(QSystemTrayIcon* tray) : tray_(tray) {}

Status DesktopNotifier::notify(const std::string& title, const std::string& body) {
    const QString summary = QString::fromStdString(title);
    const QString text = QString::fromStdString(body);
#ifndef _WIN32
    Status sent = notify_on_bus(summary, text);
    if (sent) return sent;
#endif
    return notify_in_tray(summary, text);
}

Status DesktopNotifier::notify_on_bus(const QString& title, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return make_error("no session bus");
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Qt derives each D-Bus type from the C++ type, so the zero must stay unsigned to match the
    // Notify signature. It asks for a new notification instead of replacing an earlier one.
    call << QStringLiteral("Tavrel") << 0u << QString() << title << body << QStringList() << QVariantMap()
         << DISPLAY_MS;
    // The caller can be held here for up to three seconds before the tray gets its turn.
    const QDBusMessage reply = bus.call(call, QDBus::Block, BUS_TIMEOUT_MS);
    if (reply.type() == QDBusMessage::ErrorMessage) return make_error(reply.errorMessage().toStdString());
    return {};
}

Status DesktopNotifier::notify_in_tray(const QString& title, const QString& body) {
    // Capturing by reference works because call_on_gui() returns only after the lambda has run or
    // has been given up for good. An empty result means it was dropped, and value_or(false) treats
    // that like a missing tray.
    std::optional<bool> shown = call_on_gui<bool>([&] {
        if (!tray_ || !tray_->isVisible() || !QSystemTrayIcon::supportsMessages()) return false;
        tray_->showMessage(title, body, QSystemTrayIcon::Information, DISPLAY_MS);
        return true;
    });
    if (!shown.value_or(false)) return make_error("no notification service and no tray to show the message");
    return {};
}

}  // namespace tavrel::shell
