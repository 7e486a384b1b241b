#pragma once
// Global shortcuts for the shell: the window system's backend (from the
// platform services), its key events fed to the hotkey handler on the GUI
// thread, and registrations from any thread carried there.
#include <QObject>
#include <memory>

#include "platform/interfaces.h"
#include "platform/shortcut_backend.h"

namespace tavrel::shell {

class HotkeyPump : public QObject {
    Q_OBJECT
public:
    // None, after one warning line, where the system offers no global
    // shortcuts (Wayland without X11).
    static std::unique_ptr<HotkeyPump> create(ShortcutHandler handler);
    ~HotkeyPump() override;

    // Callable from any thread.
    ShortcutFacility& facility();

private:
    explicit HotkeyPump(std::unique_ptr<ShortcutBackend> backend);
    std::unique_ptr<ShortcutBackend> backend_;
    std::unique_ptr<ShortcutFacility> facility_;
};

}  // namespace tavrel::shell
