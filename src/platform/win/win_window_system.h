#pragma once
// Windows of other programs through user32, and the shell's full-screen
// state through shell32.
#include "platform/interfaces.h"

namespace tavrel::win {

class WinWindowSystem final : public WindowSystem {
public:
    // Visible, unowned, not WS_EX_TOOLWINDOW, client area >= 30000, in
    // EnumWindows order (top of the z-order first).
    std::vector<WindowInfo> list_game_windows() override;
    WindowHandle foreground_window() override;
    std::optional<uint32_t> window_process_id(WindowHandle window) override;
    bool is_window(WindowHandle window) override;
    bool is_minimised(WindowHandle window) override;
    std::optional<Rect> client_area_on_screen(WindowHandle window) override;
    // SHQueryUserNotificationState reports QUNS_RUNNING_D3D_FULL_SCREEN.
    bool exclusive_fullscreen() override;
};

}  // namespace tavrel::win
