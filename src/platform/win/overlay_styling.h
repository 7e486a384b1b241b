#pragma once
// The overlay window's Win32 styling: shown without activation, kept on top,
// click-through while locked, and whether its game is in front. The shell's
// OverlayWindow calls these with the overlay's native handle; without one it
// uses its own window calls instead.
#include <windows.h>

namespace tavrel::win {

// SW_SHOWNOACTIVATE, then always on top: the game keeps the keyboard focus.
void show_overlay_passive(HWND overlay);
void hide_overlay(HWND overlay);
// Top of the z-order and nothing else.
void keep_overlay_topmost(HWND overlay);
// Mouse input passes to the window below while on. A layered style added
// here (fully opaque) is removed again when switched off.
void set_click_through(HWND overlay, bool on);
// The foreground window is the game, another window of its process, or the
// overlay itself.
bool game_window_active(HWND game, HWND overlay);
bool game_window_minimised(HWND game);

}  // namespace tavrel::win
