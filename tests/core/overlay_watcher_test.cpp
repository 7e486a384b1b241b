// The watcher cycle driving the real overlay controller over a real store
// file: auto-show of a tied pin, arming behind, the follow tick taking over,
// and the cycle's geometry write.
#include <memory>

#include "core/overlay_fixture.h"
#include "core/store_fixture.h"
#include "fakes/fake_process_source.h"
#include "fakes/fake_window_system.h"
#include "fakes/manual_clock.h"
#include "processes/watcher.h"

namespace tavrel::testing {
namespace {

// Differs from GAME_PID, so the game's window is not taken for one of the host's own.
constexpr uint32_t OWN_PID = 1;

class OverlayWatcherTest : public fakes::StoreTest {
protected:
    void SetUp() override {
        // Must run first, because the lines below use store. The ports, controller and context are
        // built here and not as plain members for the same reason.
        StoreTest::SetUp();
        ASSERT_TRUE(store->replace_games({GameIn{"A", "Game A", {"a.exe"}}}).ok());
        ASSERT_TRUE(store->save_settings(Settings{"Alt+N", "Alt+L", true}).ok());
        store_port = std::make_unique<OverlayStoreOver<HostStore>>(*store);
        detection_store = std::make_unique<HostStoreDetection>(*store);
        overlay = std::make_unique<OverlayController>(lock, runtime, *store_port,
                                                      OverlayPorts{window, windows, events, notifier});
        context = std::make_unique<WatcherContext>(WatcherContext{*detection_store, windows, clock, OWN_PID});
        window.on_moved_or_resized = [this] { overlay->record_pending_geometry(); };
    }

    // One watcher cycle, applied as the app applies it.
    void cycle() { overlay->apply_scan(run_watcher_cycle(*context, source)); }

    void game_a_runs(bool in_front) {
        windows.windows[GAME_WINDOW] = {GAME_PID, {100, 100, 800, 500}};
        // The pid ties this window to the process entry below, and a.exe ties that process to the
        // stored game A.
        windows.listed = {WindowInfo{"Game A", GAME_WINDOW, 800 * 500, GAME_PID}};
        windows.foreground = in_front ? GAME_WINDOW : BROWSER_WINDOW;
        // The browser window exists in both cases, so the foreground handle refers to a known
        // window when the game is behind.
        windows.windows[BROWSER_WINDOW] = {BROWSER_PID, {0, 0, 1920, 1080}};
        source.next = {{GAME_PID, "a.exe"}};
    }

    std::unique_ptr<OverlayStoreOver<HostStore>> store_port;
    std::unique_ptr<HostStoreDetection> detection_store;
    std::mutex lock;
    OverlayRuntime runtime;
    fakes::FakeOverlayWindow window;
    fakes::FakeWindowSystem windows;
    fakes::FakeEventSink events;
    fakes::FakeNotifier notifier;
    fakes::FakeProcessSource source;
    fakes::ManualClock clock;
    // The controller and the context come after the ports and fakes they are built from, so they
    // are destroyed before them.
    std::unique_ptr<OverlayController> overlay;
    std::unique_ptr<WatcherContext> context;
};

TEST_F(OverlayWatcherTest, TiedPinnedGameStartingInFrontIsShownAndFollowed) {
    // Written straight to the store and not through overlay_pin, so the controller has to pick up
    // the pin from there when the cycle runs.
    ASSERT_TRUE(store->write_setting("pin", R"({"gameId":"A","folderId":"f","noteId":"n","tied":true})").ok());
    game_a_runs(true);

    cycle();
    EXPECT_EQ(window.shows, 1);
    EXPECT_EQ(events.count("overlay-status"), 2) << "auto-show emits, then the cycle";
    EXPECT_EQ(events.events.back().second["detected"]["gameId"], "A");

    overlay->follow_tick();
    EXPECT_EQ(window.position, (Point{100, 100})) << "pushed inside the game's client area";
    // The height is cut to the client's 500, and an overlay that high fits at y 100 alone, which
    // explains the position above.
    EXPECT_EQ(window.size, (Size{400, 500}));
}

TEST_F(OverlayWatcherTest, TiedPinnedGameStartingBehindIsArmedUntilInFront) {
    // The JSON has no tied key, and the pin still behaves as tied: it is armed rather than left
    // floating.
    ASSERT_TRUE(store->write_setting("pin", R"({"gameId":"A","folderId":"f","noteId":"n"})").ok());
    game_a_runs(false);

    cycle();
    EXPECT_EQ(window.shows, 0);
    EXPECT_TRUE(runtime.wanted);

    windows.foreground = GAME_WINDOW;
    // A tick is enough to show the armed overlay; no second cycle runs in between.
    overlay->follow_tick();
    EXPECT_EQ(window.shows, 1);
    EXPECT_FALSE(runtime.wanted);
}

TEST_F(OverlayWatcherTest, TheCycleWritesTheLastMoveOfTheDetectedGame) {
    game_a_runs(true);
    cycle();
    window.set_position({700, 300});
    // The second move replaces the first as the pending geometry, so a single row with 710, 320 is
    // written.
    window.set_position({710, 320});

    // No flush is called here: the cycle alone writes what is pending for the detected game,
    // although nothing is pinned.
    cycle();
    const auto row = store->load_overlay_state("A");
    ASSERT_TRUE(row.ok() && row.value());
    EXPECT_EQ(row.value()->x, 710);
    EXPECT_EQ(row.value()->y, 320);
    // The row holds the size too, even though the test only moved the window.
    EXPECT_EQ(row.value()->w, 400u);
}

}  // namespace
}  // namespace tavrel::testing
