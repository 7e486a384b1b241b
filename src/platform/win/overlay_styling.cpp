#include "overlay_styling.h"

#include <atomic>
#include <cstdint>
#include <optional>

#include "overlay/front_window_rule.h"

namespace tavrel::win {

namespace {

// Set when locking had to make the overlay layered, so unlocking takes the
// layered style away again and leaves a window that was layered alone.
std::atomic<bool> layered_added{false};

constexpr UINT KEEP_TOPMOST_FLAGS = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;  // 0x213
constexpr UINT FRAME_CHANGED_FLAGS =
    SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;  // 0x37
static_assert(KEEP_TOPMOST_FLAGS == 0x213 && FRAME_CHANGED_FLAGS == 0x37);

std::optional<uint32_t> process_id_of(HWND window) {
    DWORD process_id = 0;
    if (GetWindowThreadProcessId(window, &process_id) == 0 || process_id == 0) return std::nullopt;
    return static_cast<uint32_t>(process_id);
}

LONG click_through_style(LONG style, bool on) {
    if (on) {
        if (!(style & WS_EX_LAYERED)) layered_added.store(true);
        return style | WS_EX_LAYERED | WS_EX_TRANSPARENT;
    }
    if (layered_added.exchange(false)) return style & ~(WS_EX_LAYERED | WS_EX_TRANSPARENT);
    return style & ~WS_EX_TRANSPARENT;
}

}  // namespace

void show_overlay_passive(HWND overlay) {
    if (!overlay) return;
    ShowWindow(overlay, SW_SHOWNOACTIVATE);
    SetWindowPos(overlay, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

void hide_overlay(HWND overlay) {
    if (overlay) ShowWindow(overlay, SW_HIDE);
}

void keep_overlay_topmost(HWND overlay) {
    if (overlay) SetWindowPos(overlay, HWND_TOPMOST, 0, 0, 0, 0, KEEP_TOPMOST_FLAGS);
}

void set_click_through(HWND overlay, bool on) {
    if (!overlay) return;
    const LONG style = GetWindowLongW(overlay, GWL_EXSTYLE);
    const bool adds_layered = on && !(style & WS_EX_LAYERED);
    SetWindowLongW(overlay, GWL_EXSTYLE, click_through_style(style, on));
    // A window made layered here draws nothing until its attributes are set.
    if (adds_layered) SetLayeredWindowAttributes(overlay, 0, 255, LWA_ALPHA);
    SetWindowPos(overlay, nullptr, 0, 0, 0, 0, FRAME_CHANGED_FLAGS);
}

bool game_window_active(HWND game, HWND overlay) {
    return game_in_front(GetForegroundWindow(), game, overlay, process_id_of);
}

bool game_window_minimised(HWND game) { return IsWindow(game) && IsIconic(game); }

}  // namespace tavrel::win
