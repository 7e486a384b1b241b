#pragma once
// The window system the host modules see: X11 where there is a display the
// backend can open; otherwise one that knows of no windows (a session
// without X11 gives no view of other programs' windows).
#include <memory>

#include "platform/interfaces.h"

namespace tavrel::shell {

std::unique_ptr<WindowSystem> open_window_system();

}  // namespace tavrel::shell
