// Where one of our own X11 windows stands, asked of the real X server (Xvfb
// with openbox, which reparents a window into a frame when it maps it).
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include "x11_window_system.h"

namespace tavrel {
namespace {

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

class ViewableAtTest : public testing::Test {
protected:
    void SetUp() override {
        connection_ = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection_), 0) << "no X display";
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen_->root, 300, 200, 320, 240, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, 0, nullptr);
        xcb_flush(connection_);
        auto x11 = X11WindowSystem::create();
        ASSERT_TRUE(x11) << x11.error();
        x11_ = std::move(*x11);
    }
    void TearDown() override { xcb_disconnect(connection_); }

    bool viewable_at(Point position) { return x11_->viewable_at(window_, position); }

    // Where the server has the window now, or nothing while it is not viewable.
    std::optional<Point> standing() {
        ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window_), nullptr),
            &std::free);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
        ReplyPointer<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(
                connection_, xcb_translate_coordinates(connection_, window_, screen_->root, 0, 0), nullptr),
            &std::free);
        if (!origin) return std::nullopt;
        return Point{origin->dst_x, origin->dst_y};
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t window_ = 0;
    std::unique_ptr<X11WindowSystem> x11_;
};

TEST_F(ViewableAtTest, OnlyAMappedWindowAtThatPlaceStandsThere) {
    EXPECT_FALSE(viewable_at({300, 200})) << "not mapped";

    xcb_map_window(connection_, window_);
    xcb_flush(connection_);
    std::optional<Point> place;
    for (int wait = 0; wait < 200 && !place; ++wait) {
        place = standing();
        if (!place) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_TRUE(place.has_value()) << "the window manager never showed the window";
    EXPECT_TRUE(viewable_at(*place));
    EXPECT_FALSE(viewable_at({place->x + 1, place->y}));

    // A window that is gone is nowhere, and asking about it is no X error that ends the process.
    xcb_destroy_window(connection_, window_);
    xcb_flush(connection_);
    ReplyPointer<xcb_get_input_focus_reply_t> synced(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr), &std::free);
    EXPECT_FALSE(viewable_at(*place));
}

}  // namespace
}  // namespace tavrel
