#pragma once
// Window-manager hints on our own X11 windows that the toolkit does not set.
#include "platform/interfaces.h"

namespace tavrel::x11 {

// Adds _NET_WM_STATE_SKIP_TASKBAR to the window: as a property while it is
// unmapped (read by the window manager when it maps), and as a request to
// the window manager while mapped. Returns an error when there is no display.
Status set_skip_taskbar(WindowHandle window);

}  // namespace tavrel::x11
