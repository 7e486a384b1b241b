#pragma once
// The notification-area icon: the way back to a hidden main window, the
// overlay toggles without hotkeys, and the only way to quit.
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>

namespace tavrel::shell {

// What the tray's items do; each may be empty until its owner is wired.
struct TrayActions {
    std::function<void()> open_main;
    std::function<void()> toggle_overlay_visible;
    std::function<void()> toggle_overlay_locked;
    std::function<void()> quit;
};

class Tray : public QObject {
    Q_OBJECT
public:
    Tray(TrayActions actions, QObject* parent = nullptr);

    void show();
    QSystemTrayIcon& icon() { return icon_; }
    // Item id ("open", "overlay", "lock", "quit") chosen from the menu.
    void on_menu_item(const QString& id);

private:
    void on_activated(QSystemTrayIcon::ActivationReason reason);
    void add_item(const QString& id, const QString& text);

    TrayActions actions_;
    QMenu menu_;
    QSystemTrayIcon icon_;
};

}  // namespace tavrel::shell
