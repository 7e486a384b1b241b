#pragma once
// Windows of other programs from X11 and the window manager's EWMH hints.
// Each instance has its own XCB connection, which is safe to use from any
// thread, so the watcher and the follow thread can each hold one.
#include <memory>
#include <optional>
#include <string>

#include "platform/interfaces.h"

struct xcb_connection_t;

namespace tavrel {

class X11WindowSystem final : public WindowSystem {
public:
    // `display` empty: $DISPLAY.
    static Result<std::unique_ptr<X11WindowSystem>> create(const std::string& display = "");
    ~X11WindowSystem() override;
    X11WindowSystem(const X11WindowSystem&) = delete;
    X11WindowSystem& operator=(const X11WindowSystem&) = delete;

    // Managed client windows, top of the stack first: viewable, not hidden,
    // without WM_TRANSIENT_FOR, not a utility/toolbar/dock/tooltip window,
    // and with a client area of at least 30000 square pixels. A window
    // without _NET_WM_PID has process id 0, which matches no process.
    std::vector<WindowInfo> list_game_windows() override;
    WindowHandle foreground_window() override;
    std::optional<uint32_t> window_process_id(WindowHandle window) override;
    bool is_window(WindowHandle window) override;
    bool is_minimised(WindowHandle window) override;
    std::optional<Rect> client_area_on_screen(WindowHandle window) override;
    // The last of _NET_CLIENT_LIST_STACKING.
    WindowHandle top_window() override;
    // All requests sent before the first answer is awaited: one round trip,
    // made only when the X server has told of a change that could alter an
    // answer since the last one, and at least every refresh-calls calls.
    FollowFacts follow_facts(WindowHandle game_window) override;
    void end_follow() override;
    // 16 by default, so a change no event tells of is seen within a few
    // seconds of following; 0: only on events (tests).
    void set_follow_refresh_calls(unsigned calls);
    // Whether a window (one of our own too) is viewable with its top left at
    // `position` on the root window; false for a window that is gone.
    bool viewable_at(WindowHandle window, Point position);
    // Exclusive full-screen mode does not exist on X11.
    bool exclusive_fullscreen() override { return false; }

    struct Atoms;
    struct FollowWatch;

private:
    X11WindowSystem(xcb_connection_t* connection, uint32_t root, std::unique_ptr<Atoms> atoms);
    FollowFacts ask_follow_facts(uint32_t game_window);
    void watch_for_follow(uint32_t game_window);
    void take_follow_events();

    xcb_connection_t* connection_;
    uint32_t root_;
    std::unique_ptr<Atoms> atoms_;
    std::unique_ptr<FollowWatch> follow_;
};

}  // namespace tavrel
