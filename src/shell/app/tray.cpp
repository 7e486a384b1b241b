#include "app/tray.h"

#include <QAction>
#include <QApplication>

namespace tavrel::shell {

Tray::Tray(TrayActions actions, QObject* parent) : QObject(parent), actions_(std::move(actions)) {
    icon_.setObjectName(QStringLiteral("tavrel"));
    icon_.setToolTip(QStringLiteral("Tavrel"));
    icon_.setIcon(QIcon(QStringLiteral(":/icons/tray.svg")));
    add_item(QStringLiteral("open"), QStringLiteral("Open Tavrel"));
    add_item(QStringLiteral("overlay"), QStringLiteral("Show / hide overlay"));
    add_item(QStringLiteral("lock"), QStringLiteral("Lock / unlock overlay"));
    menu_.addSeparator();
    add_item(QStringLiteral("quit"), QStringLiteral("Quit Tavrel"));
    // The menu opens with the right button only; a left click opens the app.
    icon_.setContextMenu(&menu_);
    connect(&icon_, &QSystemTrayIcon::activated, this, &Tray::on_activated);
}

void Tray::add_item(const QString& id, const QString& text) {
    QAction* action = menu_.addAction(text);
    action->setObjectName(id);
    connect(action, &QAction::triggered, this, [this, id] { on_menu_item(id); });
}

void Tray::show() { icon_.show(); }

void Tray::on_menu_item(const QString& id) {
    const auto run = [](const std::function<void()>& action) {
        if (action) action();
    };
    if (id == QLatin1String("open"))
        run(actions_.open_main);
    else if (id == QLatin1String("overlay"))
        run(actions_.toggle_overlay_visible);
    else if (id == QLatin1String("lock"))
        run(actions_.toggle_overlay_locked);
    else if (id == QLatin1String("quit"))
        run(actions_.quit);
}

void Tray::on_activated(QSystemTrayIcon::ActivationReason reason) {
    // Trigger is the primary button's click: Windows reports it on the
    // release, the X11 tray protocol on the press.
    if (reason == QSystemTrayIcon::Trigger && actions_.open_main) actions_.open_main();
}

}  // namespace tavrel::shell
