#pragma once
// A scripted desktop of other programs' windows.
#include <map>
#include <optional>
#include <vector>

#include "platform/interfaces.h"

namespace tavrel::fakes {

struct FakeDesktopWindow {
    uint32_t process_id = 0;
    Rect client;  // client area on screen
    bool minimised = false;
};

class FakeWindowSystem : public WindowSystem {
public:
    std::map<WindowHandle, FakeDesktopWindow> windows;
    std::vector<WindowInfo> listed;  // what a scan sees
    WindowHandle foreground = 0;
    WindowHandle top = 0;  // 0: the system does not tell
    bool fullscreen_running = false;

    std::vector<WindowInfo> list_game_windows() override { return listed; }
    WindowHandle foreground_window() override { return foreground; }
    std::optional<uint32_t> window_process_id(WindowHandle window) override {
        auto found = windows.find(window);
        return found == windows.end() ? std::nullopt : std::optional(found->second.process_id);
    }
    bool is_window(WindowHandle window) override { return windows.contains(window); }
    bool is_minimised(WindowHandle window) override {
        auto found = windows.find(window);
        return found != windows.end() && found->second.minimised;
    }
    std::optional<Rect> client_area_on_screen(WindowHandle window) override {
        auto found = windows.find(window);
        return found == windows.end() ? std::nullopt : std::optional(found->second.client);
    }
    bool exclusive_fullscreen() override { return fullscreen_running; }
    WindowHandle top_window() override { return top; }
    int follow_ends = 0;
    void end_follow() override { ++follow_ends; }
};

}  // namespace tavrel::fakes
