// The follow tick's answers between changes, against the real X server (Xvfb
// with openbox): every change a window manager makes to a game window must
// reach the next answer, though no question is asked while nothing changed.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "x11_window_system.h"

namespace tavrel {

void PrintTo(const FollowFacts& facts, std::ostream* out) {
    *out << "{exists " << facts.exists << ", foreground " << facts.foreground << ", minimised " << facts.minimised
         << ", area ";
    if (facts.client_area)
        *out << facts.client_area->x << ',' << facts.client_area->y << ' ' << facts.client_area->width << 'x'
             << facts.client_area->height;
    else
        *out << "none";
    *out << ", top " << facts.top << '}';
}

namespace {

class FollowAnswersTest : public testing::Test {
protected:
    void SetUp() override {
        connection_ = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection_), 0) << "no X display";
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        auto follower = X11WindowSystem::create();
        auto asker = X11WindowSystem::create();
        ASSERT_TRUE(follower && asker) << "no X display";
        follower_ = std::move(*follower);
        follower_->set_follow_refresh_calls(0);  // a missed event is never made good
        asker_ = std::move(*asker);
    }
    void TearDown() override { xcb_disconnect(connection_); }

    xcb_window_t map_window(int16_t x, int16_t y) {
        const xcb_window_t window = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen_->root, x, y, 320, 240, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, 0, nullptr);
        xcb_map_window(connection_, window);
        xcb_flush(connection_);
        return window;
    }

    // The answers asked one by one, with nothing kept between calls.
    FollowFacts asked(xcb_window_t window) { return asker_->WindowSystem::follow_facts(window); }

    // Waits until the window manager has made a change, then until the
    // follower's answers agree with the ones asked one by one (a window
    // manager may still be at work when it has made the change).
    void expect_followed(xcb_window_t window, const char* change, const std::function<bool(const FollowFacts&)>& made) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        FollowFacts now = asked(window);
        while (!made(now) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            now = asked(window);
        }
        ASSERT_TRUE(made(now)) << "the window manager never made the change: " << change;
        FollowFacts followed = follower_->follow_facts(window);
        while (followed != (now = asked(window)) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            followed = follower_->follow_facts(window);
        }
        EXPECT_EQ(followed, now) << change;
    }

    void configure(xcb_window_t window, uint16_t mask, std::initializer_list<uint32_t> values) {
        xcb_configure_window(connection_, window, mask, std::data(values));
        xcb_flush(connection_);
    }

    void send_to_root(xcb_window_t window, const char* message, uint32_t value) {
        auto* atom = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(message)), message),
            nullptr);
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom->atom;
        event.data.data32[0] = value;
        std::free(atom);
        xcb_send_event(connection_, 0, screen_->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    std::unique_ptr<X11WindowSystem> follower_;
    std::unique_ptr<X11WindowSystem> asker_;
};

TEST_F(FollowAnswersTest, EveryChangeOfTheGameWindowReachesTheNextAnswers) {
    const xcb_window_t game = map_window(300, 200);
    expect_followed(game, "mapped", [&](const FollowFacts& facts) { return facts.top == game; });
    const Rect placed = *asked(game).client_area;
    for (int tick = 0; tick < 3; ++tick) (void)follower_->follow_facts(game);
    expect_followed(game, "some ticks later", [](const FollowFacts&) { return true; });

    configure(game, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, {500, 260});
    expect_followed(game, "moved", [&](const FollowFacts& facts) { return facts.client_area->x != placed.x; });
    configure(game, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, {400, 300});
    expect_followed(game, "resized", [](const FollowFacts& facts) { return facts.client_area->width == 400; });

    const xcb_window_t other = map_window(40, 40);
    expect_followed(game, "another window on top", [&](const FollowFacts& facts) { return facts.top == other; });
    send_to_root(game, "_NET_ACTIVE_WINDOW", 2);
    expect_followed(game, "activated", [&](const FollowFacts& facts) { return facts.foreground == game; });
    send_to_root(game, "WM_CHANGE_STATE", 3);  // IconicState
    expect_followed(game, "minimised", [](const FollowFacts& facts) { return facts.minimised; });

    // Following ended and begun again (over a window that changed meanwhile).
    follower_->end_follow();
    xcb_map_window(connection_, game);
    xcb_flush(connection_);
    expect_followed(game, "restored", [](const FollowFacts& facts) { return !facts.minimised; });

    xcb_destroy_window(connection_, game);
    xcb_flush(connection_);
    expect_followed(game, "destroyed", [&](const FollowFacts& facts) { return !facts.exists && facts.top != game; });
    xcb_destroy_window(connection_, other);
    xcb_flush(connection_);
    expect_followed(0, "the top window gone", [&](const FollowFacts& facts) { return facts.top != other; });
}

}  // namespace
}  // namespace tavrel
