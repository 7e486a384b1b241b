// The follow tick and its placement maths.
#include "core/overlay_fixture.h"
#include "fakes/manual_clock.h"
#include "overlay/follow_placement.h"
#include "overlay/follow_thread.h"

#include <thread>

namespace tavrel::testing {
namespace {

struct PlacementCase {
    const char* name;
    Rect client;
    Point position;
    Size size;
    std::optional<Rect> last_game_rect;
    Placement expected;
};

TEST(FollowPlacementTest, KeepsOffsetShrinksAndClamps) {
    const Rect client{100, 100, 800, 500};
    const PlacementCase cases[] = {
        {"inside stays", client, {150, 150}, {300, 200}, client, {{150, 150}, {300, 200}}},
        {"game moved 100 right", {200, 100, 800, 500}, {150, 150}, {300, 200}, client, {{250, 150}, {300, 200}}},
        {"first placement has no shift",
         {200, 100, 800, 500},
         {250, 150},
         {300, 200},
         std::nullopt,
         {{250, 150}, {300, 200}}},
        {"half outside right pushed in", client, {750, 150}, {300, 200}, client, {{600, 150}, {300, 200}}},
        {"half outside bottom pushed in", client, {150, 550}, {300, 200}, client, {{150, 400}, {300, 200}}},
        {"fully left sits at left edge", client, {-900, 150}, {300, 200}, client, {{100, 150}, {300, 200}}},
        {"above the top sits at top edge", client, {150, -5000}, {300, 200}, client, {{150, 100}, {300, 200}}},
        {"taller than client shrunk", client, {150, 150}, {400, 560}, client, {{150, 100}, {400, 500}}},
        {"wider than client shrunk", client, {0, 150}, {2000, 200}, client, {{100, 150}, {800, 200}}},
        {"one pixel client", {10, 10, 1, 1}, {0, 0}, {300, 200}, std::nullopt, {{10, 10}, {1, 1}}},
        {"zero-size overlay raised to 1", client, {150, 150}, {0, 0}, client, {{150, 150}, {1, 1}}},
        {"far coordinates do not overflow",
         {2147483000, 2147483000, 600, 600},
         {-2147483647, 2147483647},
         {4000000000u, 300},
         std::nullopt,
         {{2147483000, 2147483300}, {600, 300}}},
    };
    for (const auto& c : cases) {
        const auto placed = place_in_client_area(c.client, c.position, c.size, c.last_game_rect);
        ASSERT_TRUE(placed.has_value()) << c.name;
        EXPECT_EQ(*placed, c.expected) << c.name;
    }
}

TEST(FollowPlacementTest, NoPlacementForClientAreaBelowOnePixel) {
    for (const Rect client : {Rect{0, 0, 0, 500}, Rect{0, 0, 800, 0}, Rect{0, 0, -4, -4}}) {
        EXPECT_FALSE(place_in_client_area(client, {0, 0}, {300, 200}, std::nullopt).has_value());
    }
}

class FollowTickTest : public OverlayFixture {
protected:
    // A tied overlay shown over its game in front, placed once.
    void follow_shown_game() {
        start_game("g1");
        window.position = {150, 150};
        window.size = {300, 200};
        pin("g1");
        overlay.follow_tick();
        window.moves.clear();
        window.resizes.clear();
        events.events.clear();
    }
};

TEST_F(FollowTickTest, GameMovedHundredPixelsRightMovesOverlayHundredRight) {
    follow_shown_game();
    EXPECT_EQ(runtime.last_game_rect, (Rect{100, 100, 800, 500}));

    windows.windows[GAME_WINDOW].client.x += 100;
    overlay.follow_tick();
    EXPECT_EQ(window.moves, (std::vector<Point>{{250, 150}}));
    EXPECT_TRUE(window.resizes.empty());
    EXPECT_EQ(runtime.last_game_rect, (Rect{200, 100, 800, 500}));
    EXPECT_EQ(store.overlay_rows.count("g1"), 1u);
    EXPECT_EQ(runtime.pending_geometry, (PendingGeometry{"g1", 250, 150, 300, 200})) << "follow moves are remembered";
}

TEST_F(FollowTickTest, StillGameCausesNoMovesButKeepsOnTop) {
    follow_shown_game();
    const int topmost_before = window.topmost_calls;
    overlay.follow_tick();
    overlay.follow_tick();
    EXPECT_TRUE(window.moves.empty());
    EXPECT_TRUE(window.resizes.empty());
    EXPECT_EQ(window.topmost_calls, topmost_before + 2);
    EXPECT_TRUE(events.events.empty());
}

TEST_F(FollowTickTest, AnOverlayTheSystemTellsIsOnTopIsNotRaisedAgain) {
    struct TopCase {
        const char* name;
        WindowHandle top;
        int raises;
    };
    const TopCase cases[] = {
        {"the system does not tell", 0, 1},
        {"the overlay on top", window.handle, 0},
        {"another window on top", GAME_WINDOW, 1},
    };
    follow_shown_game();
    for (const auto& c : cases) {
        windows.top = c.top;
        const int tied_before = window.topmost_calls;
        overlay.follow_tick();
        EXPECT_EQ(window.topmost_calls - tied_before, c.raises) << "tied, " << c.name;
    }
    pin("g1", false);  // free-floating over the same game
    for (const auto& c : cases) {
        windows.top = c.top;
        const int free_before = window.topmost_calls;
        overlay.follow_tick();
        EXPECT_EQ(window.topmost_calls - free_before, c.raises) << "free-floating, " << c.name;
    }
}

TEST_F(FollowTickTest, DraggedOutsideIsPushedBackAndOversizeShrunk) {
    follow_shown_game();
    window.set_position({750, 150});
    overlay.follow_tick();
    EXPECT_EQ(window.position, (Point{600, 150}));

    window.set_position({-900, 150});
    overlay.follow_tick();
    EXPECT_EQ(window.position, (Point{100, 150}));

    window.set_size({400, 560});
    window.resizes.clear();
    overlay.follow_tick();
    EXPECT_EQ(window.resizes, (std::vector<Size>{{400, 500}}));
    EXPECT_EQ(window.position, (Point{100, 100}));
}

TEST_F(FollowTickTest, TinyClientAreaSkipsPlacementAndKeepsTicking) {
    follow_shown_game();
    windows.windows[GAME_WINDOW].client = {300, 300, 0, 0};
    overlay.follow_tick();
    EXPECT_TRUE(window.moves.empty());
    EXPECT_EQ(runtime.last_game_rect, (Rect{100, 100, 800, 500}));

    windows.windows[GAME_WINDOW].client = {300, 300, 800, 500};
    overlay.follow_tick();
    EXPECT_EQ(window.position, (Point{350, 350}));
}

TEST_F(FollowTickTest, GameBehindHidesAndArmsBackInFrontShowsWithoutFocus) {
    follow_shown_game();
    windows.foreground = BROWSER_WINDOW;
    overlay.follow_tick();
    EXPECT_FALSE(window.visible.value());
    EXPECT_TRUE(runtime.wanted);
    EXPECT_EQ(events.count("overlay-status"), 1);
    EXPECT_FALSE(last_status()["visible"].get<bool>());

    overlay.follow_tick();  // still behind: nothing more
    EXPECT_EQ(events.count("overlay-status"), 1);

    windows.foreground = GAME_WINDOW;
    const int shows_before = window.shows;
    overlay.follow_tick();
    EXPECT_EQ(window.shows, shows_before + 1);
    EXPECT_EQ(windows.foreground, GAME_WINDOW);
    EXPECT_FALSE(runtime.wanted);
    EXPECT_EQ(events.count("overlay-status"), 2);
    EXPECT_TRUE(last_status()["visible"].get<bool>());
    EXPECT_TRUE(notifier.posted.empty());
}

TEST_F(FollowTickTest, GameMovedWhileBehindPlacesTheOverlayBeforeItShows) {
    follow_shown_game();
    windows.foreground = BROWSER_WINDOW;
    overlay.follow_tick();
    windows.windows[GAME_WINDOW].client.x += 200;
    windows.foreground = GAME_WINDOW;
    // A window just shown has no place to read yet: the move must come first.
    std::vector<bool> shown_when_moved;
    window.on_moved_or_resized = [this, &shown_when_moved] { shown_when_moved.push_back(*window.visible); };
    overlay.follow_tick();
    EXPECT_EQ(window.moves, (std::vector<Point>{{350, 150}}));
    EXPECT_EQ(shown_when_moved, std::vector<bool>{false});
    EXPECT_TRUE(window.visible.value());
}

TEST_F(FollowTickTest, MinimisedGameHidesAndArms) {
    follow_shown_game();
    windows.windows[GAME_WINDOW].minimised = true;
    overlay.follow_tick();
    EXPECT_FALSE(window.visible.value());
    EXPECT_TRUE(runtime.wanted);
}

TEST_F(FollowTickTest, UserHiddenOverlayStaysHidden) {
    follow_shown_game();
    overlay.set_overlay_visible(false);
    overlay.follow_tick();
    windows.foreground = BROWSER_WINDOW;
    overlay.follow_tick();
    windows.foreground = GAME_WINDOW;
    overlay.follow_tick();
    EXPECT_FALSE(window.visible.value());
}

TEST_F(FollowTickTest, ClosedGameHidesOnceAndDoesNotComeBackByItself) {
    follow_shown_game();
    stop_game();
    overlay.follow_tick();
    EXPECT_FALSE(window.visible.value());
    EXPECT_FALSE(runtime.last_game_rect.has_value());
    EXPECT_FALSE(runtime.wanted);
    EXPECT_EQ(events.count("overlay-status"), 1);

    start_game("g1", 0x1009);
    overlay.follow_tick();
    overlay.follow_tick();
    EXPECT_FALSE(window.visible.value());
    EXPECT_EQ(events.count("overlay-status"), 1);
}

TEST_F(FollowTickTest, ArmedOverlayWhoseGameWentAwayIsDisarmed) {
    start_game("g1");
    windows.foreground = BROWSER_WINDOW;
    pin("g1");
    ASSERT_TRUE(runtime.wanted);
    stop_game();
    overlay.follow_tick();
    EXPECT_FALSE(runtime.wanted);
    EXPECT_EQ(window.hides, 0);
}

TEST_F(FollowTickTest, FreeFloatingOverlayStaysWhereItIsOnTop) {
    window.set_position({1500, 900});
    overlay.set_overlay_visible(true);
    window.moves.clear();
    overlay.follow_tick();
    EXPECT_TRUE(window.moves.empty());
    EXPECT_EQ(window.topmost_calls, 1);

    pin("g2", false);  // an untied pin is free-floating too, even over its running game
    start_game("g2");
    window.moves.clear();
    overlay.follow_tick();
    EXPECT_TRUE(window.moves.empty());
    EXPECT_EQ(window.topmost_calls, 2);
}

TEST_F(FollowTickTest, ExclusiveFullscreenHidesArmsNotifiesOnceThenShowsWhenCleared) {
    follow_shown_game();
    runtime.exclusive_fullscreen = true;
    overlay.follow_tick();
    overlay.follow_tick();
    EXPECT_FALSE(window.visible.value());
    EXPECT_TRUE(runtime.wanted);
    EXPECT_EQ(notifier.posted.size(), 1u);

    runtime.exclusive_fullscreen = false;
    overlay.follow_tick();
    EXPECT_TRUE(window.visible.value());
    EXPECT_EQ(notifier.posted.size(), 1u);
}

TEST_F(FollowTickTest, MissingOverlayWindowDoesNothing) {
    follow_shown_game();
    window.present = false;
    windows.foreground = BROWSER_WINDOW;
    overlay.follow_tick();
    EXPECT_FALSE(runtime.wanted);
    EXPECT_TRUE(events.events.empty());
}

TEST_F(FollowTickTest, LoopTicksEveryPeriodUntilStopped) {
    fakes::ManualClock clock;
    std::stop_source stop;
    clock.on_sleep = [&] {
        windows.windows[GAME_WINDOW].client.x += 10;
        if (clock.sleeps.size() == 3) stop.request_stop();
    };
    follow_shown_game();

    run_follow_loop(overlay, clock, stop.get_token());
    EXPECT_EQ(clock.sleeps, (std::vector<std::chrono::milliseconds>(3, FOLLOW_TICK_PERIOD)));
    EXPECT_EQ(window.position, (Point{170, 150})) << "three ticks, the last two saw the game move";
}

TEST_F(FollowTickTest, TickSaysWhetherTheNextCouldDoAnything) {
    // A tick with nothing more to do also tells the window system that following has ended.
    const auto tick = [&] {
        const int ends_before = windows.follow_ends;
        const bool more = overlay.follow_tick();
        EXPECT_EQ(windows.follow_ends - ends_before, more ? 0 : 1);
        return more;
    };
    EXPECT_FALSE(tick()) << "no game, overlay hidden";

    overlay.set_overlay_visible(true);
    EXPECT_TRUE(tick()) << "a free-floating overlay is kept on top";
    overlay.set_overlay_visible(false);

    start_game("g1");
    windows.foreground = BROWSER_WINDOW;
    pin("g1");
    EXPECT_TRUE(tick()) << "armed for its tied game";
    overlay.set_overlay_visible(false);
    EXPECT_TRUE(tick()) << "a tied game runs";

    windows.foreground = GAME_WINDOW;
    overlay.set_overlay_visible(true);
    tick();
    stop_game();
    EXPECT_FALSE(tick()) << "the game went away: hidden once, nothing left to follow";
    EXPECT_FALSE(window.visible.value());
}

// Waits (a bounded while) for the follow loop on another thread to fall asleep.
bool falls_asleep(FollowWake& wake) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!wake.asleep() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    return wake.asleep();
}

TEST_F(FollowTickTest, LoopSleepsWithNothingToFollowUntilTheOverlayIsShown) {
    fakes::ManualClock clock;
    std::stop_source stop;
    clock.on_sleep = [&] { stop.request_stop(); };
    std::jthread loop([&] { run_follow_loop(overlay, clock, stop.get_token()); });
    ASSERT_TRUE(falls_asleep(overlay.follow_wake()));
    EXPECT_TRUE(clock.sleeps.empty()) << "no tick period while nothing can happen";

    overlay.set_overlay_visible(true);  // wakes the loop last of all
    loop.join();
    EXPECT_EQ(clock.sleeps.size(), 1u);
    EXPECT_EQ(window.topmost_calls, 1) << "the woken tick keeps the shown overlay on top";
}

TEST_F(FollowTickTest, SleepingLoopEndsWhenStopped) {
    fakes::ManualClock clock;
    std::jthread loop([&](std::stop_token stop) { run_follow_loop(overlay, clock, stop); });
    ASSERT_TRUE(falls_asleep(overlay.follow_wake()));
    loop.request_stop();
    loop.join();
    EXPECT_TRUE(clock.sleeps.empty());
}

}  // namespace
}  // namespace tavrel::testing
