#include "win_overlay_styling.h"

#include <windows.h>

#include <atomic>

namespace tavrel::win {

namespace {

// Set when locking had to make the overlay layered, so unlocking takes the
// layered style away again and leaves a window that was layered alone.
std::atomic<bool> layered_added{false};

constexpr UINT KEEP_TOPMOST_FLAGS = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;  // 0x213
constexpr UINT FRAME_CHANGED_FLAGS =
    SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;  // 0x37
static_assert(KEEP_TOPMOST_FLAGS == 0x213 && FRAME_CHANGED_FLAGS == 0x37);

HWND hwnd_of(WindowHandle handle) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(handle)); }

LONG click_through_style(LONG style, bool on) {
    if (on) {
        if (!(style & WS_EX_LAYERED)) layered_added.store(true);
        return style | WS_EX_LAYERED | WS_EX_TRANSPARENT;
    }
    if (layered_added.exchange(false)) return style & ~(WS_EX_LAYERED | WS_EX_TRANSPARENT);
    return style & ~WS_EX_TRANSPARENT;
}

}  // namespace

void show_overlay_passive(WindowHandle handle) {
    HWND overlay = hwnd_of(handle);
    if (!overlay) return;
    ShowWindow(overlay, SW_SHOWNOACTIVATE);
    SetWindowPos(overlay, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

void keep_overlay_topmost(WindowHandle handle) {
    if (HWND overlay = hwnd_of(handle)) SetWindowPos(overlay, HWND_TOPMOST, 0, 0, 0, 0, KEEP_TOPMOST_FLAGS);
}

void set_click_through(WindowHandle handle, bool on) {
    HWND overlay = hwnd_of(handle);
    if (!overlay) return;
    const LONG style = GetWindowLongW(overlay, GWL_EXSTYLE);
    const bool adds_layered = on && !(style & WS_EX_LAYERED);
    SetWindowLongW(overlay, GWL_EXSTYLE, click_through_style(style, on));
    // A window made layered here draws nothing until its attributes are set.
    if (adds_layered) SetLayeredWindowAttributes(overlay, 0, 255, LWA_ALPHA);
    SetWindowPos(overlay, nullptr, 0, 0, 0, 0, FRAME_CHANGED_FLAGS);
}

}  // namespace tavrel::win
