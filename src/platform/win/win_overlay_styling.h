#pragma once
// The overlay window's Win32 styling: shown without activation, kept on top
// and click-through while locked. The shell's Win32 OverlayStyling calls
// these with the overlay's native handle (0 does nothing).
#include "platform/interfaces.h"

namespace tavrel::win {

// SW_SHOWNOACTIVATE, then always on top: the game keeps the keyboard focus.
void show_overlay_passive(WindowHandle overlay);
// Top of the z-order and nothing else.
void keep_overlay_topmost(WindowHandle overlay);
// Mouse input passes to the window below while on. A layered style added
// here (fully opaque) is removed again when switched off.
void set_click_through(WindowHandle overlay, bool on);

}  // namespace tavrel::win
