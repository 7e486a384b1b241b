#pragma once
// A scripted overlay window: state the test sets, calls the code made.
#include <functional>
#include <optional>
#include <vector>

#include "platform/interfaces.h"

namespace tavrel::fakes {

class FakeOverlayWindow : public OverlayWindow {
public:
    // Scripted state.
    bool present = true;
    std::optional<bool> visible = false;  // nullopt: the query fails
    Point position{40, 80};
    Size size{400, 560};
    bool geometry_readable = true;
    bool click_through = false;
    WindowHandle handle = 0x0E0001;
    // Like the shell, moves and resizes raise the window's own events.
    std::function<void()> on_moved_or_resized;

    // What the code did.
    int shows = 0;
    int hides = 0;
    int topmost_calls = 0;
    std::vector<Point> moves;
    std::vector<Size> resizes;

    bool exists() override { return present; }
    std::optional<bool> is_visible() override { return present ? visible : std::nullopt; }
    void show_passive() override {
        ++shows;
        visible = true;
    }
    void hide() override {
        ++hides;
        visible = false;
    }
    void keep_topmost() override { ++topmost_calls; }
    void set_click_through(bool on) override { click_through = on; }
    std::optional<Point> outer_position() override {
        return present && geometry_readable ? std::optional(position) : std::nullopt;
    }
    std::optional<Size> outer_size() override {
        return present && geometry_readable ? std::optional(size) : std::nullopt;
    }
    void set_position(Point to) override {
        moves.push_back(to);
        position = to;
        if (on_moved_or_resized) on_moved_or_resized();
    }
    void set_size(Size to) override {
        resizes.push_back(to);
        size = to;
        if (on_moved_or_resized) on_moved_or_resized();
    }
    WindowHandle native_handle() override { return present ? handle : 0; }
};

}  // namespace tavrel::fakes
