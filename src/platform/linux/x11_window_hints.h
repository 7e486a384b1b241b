#pragma once
// Window-manager hints on our own X11 windows that the toolkit does not set,
// and where such a window stands.
#include "platform/interfaces.h"

namespace tavrel::x11 {

// Adds _NET_WM_STATE_SKIP_TASKBAR to the window: as a property while it is
// unmapped (read by the window manager when it maps), and as a request to
// the window manager while mapped. Returns an error when there is no display.
Status set_skip_taskbar(WindowHandle window);

// Whether the window is viewable with its top left at `position` on the
// root window. False too when there is no display.
bool viewable_at(WindowHandle window, Point position);

}  // namespace tavrel::x11
