#pragma once
// A window system's global-shortcut backend, wired to the GUI thread's event
// loop. The platform services open the one of the running window system.
#include <functional>

#include "platform/interfaces.h"

namespace tavrel::shell {

using ShortcutHandler = std::function<void(const Shortcut&, bool pressed)>;

class ShortcutBackend {
public:
    virtual ~ShortcutBackend() = default;
    // Called on the GUI thread only.
    virtual ShortcutFacility& facility() = 0;
    // Runs on the GUI thread after each registration call, once the caller
    // has its answer.
    virtual void after_registration() {}
};

}  // namespace tavrel::shell
