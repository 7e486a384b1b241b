#pragma once
// Global shortcuts for the shell: picks the window system's backend and feeds
// its key events to the hotkey handler on the GUI thread.
#include <QObject>
#include <functional>
#include <memory>

#include "platform/interfaces.h"

namespace tavrel::shell {

using ShortcutHandler = std::function<void(const Shortcut&, bool pressed)>;

class HotkeyPump : public QObject {
    Q_OBJECT
public:
    // None, after one warning line, where the system offers no global
    // shortcuts (Wayland without X11).
    static std::unique_ptr<HotkeyPump> create(ShortcutHandler handler);
    ~HotkeyPump() override;

    ShortcutFacility& facility();

private:
    struct Backend;
    explicit HotkeyPump(std::unique_ptr<Backend> backend);
    std::unique_ptr<Backend> backend_;
};

}  // namespace tavrel::shell
