// The overlay's state machine against fakes: pin, show, arm, lock, close.
#include "core/overlay_fixture.h"

namespace tavrel::testing {
namespace {

using OverlayStateTest = OverlayFixture;

SavedOverlayState geometry_row(std::optional<int32_t> x, std::optional<int32_t> y, std::optional<uint32_t> w,
                               std::optional<uint32_t> h) {
    SavedOverlayState row;
    row.x = x;
    row.y = y;
    row.w = w;
    row.h = h;
    return row;
}

TEST_F(OverlayStateTest, StatusRightAfterStartCarriesTheStoredPin) {
    store.settings["pin"] = R"({"gameId":"g1","folderId":"f1","noteId":"n1"})";

    const Json status = to_json(overlay.build_overlay_status());
    EXPECT_EQ(status.dump(),
              R"({"visible":false,"locked":false,"gameId":"g1","detected":null,"running":[],)"
              R"("pin":{"gameId":"g1","folderId":"f1","noteId":"n1","tied":true},"exclusiveFullscreen":false})");

    (void)overlay.build_overlay_status();
    EXPECT_EQ(store.setting_reads, 1) << "the stored pin is read once per run";
}

TEST_F(OverlayStateTest, StoredPinBringsBackItsGamePlaceOnce) {
    store.settings["pin"] = R"({"gameId":"g1","folderId":"f1","noteId":"n1","tied":true})";
    store.overlay_rows["g1"] = geometry_row(10, 20, 300u, 400u);

    (void)overlay.build_overlay_status();
    (void)overlay.build_overlay_status();
    EXPECT_EQ(window.moves, (std::vector<Point>{{10, 20}}));
    EXPECT_EQ(window.resizes, (std::vector<Size>{{300, 400}}));
}

TEST_F(OverlayStateTest, FollowTickDuringRestoreNeverPlacesTheOverlayFromItsDefaultPlace) {
    store.settings["pin"] = R"({"gameId":"g1","folderId":"f1","noteId":"n1","tied":true})";
    store.overlay_rows["g1"] = geometry_row(300, 200, 400u, 300u);
    start_game("g1");
    window.visible = true;
    // The follow thread ticks while the starting thread reads the remembered place.
    store.on_overlay_state_read = [this] {
        store.on_overlay_state_read = nullptr;
        (void)overlay.follow_tick();
    };

    (void)overlay.build_overlay_status();
    (void)overlay.follow_tick();
    EXPECT_EQ(window.moves, (std::vector<Point>{{300, 200}}));
    EXPECT_EQ(window.position, (Point{300, 200}));
}

TEST_F(OverlayStateTest, UnreadableStoredPinMeansNoPin) {
    for (const char* text : {R"({"gameId":"g1","folderId":"f1"})",
                             R"({"gameId":"g1","folderId":"f1","noteId":"n1","tied":"yes"})", "not json", "[]"}) {
        runtime = OverlayRuntime{};
        store.settings["pin"] = text;
        EXPECT_FALSE(overlay.build_overlay_status().pin.has_value()) << text;
    }
    runtime = OverlayRuntime{};
    store.fail_reads = true;
    EXPECT_FALSE(overlay.build_overlay_status().pin.has_value());
    EXPECT_TRUE(runtime.pin_loaded);
}

TEST_F(OverlayStateTest, TiedPinWithoutItsGameRunningShowsFreeFloating) {
    pin("g1");

    EXPECT_EQ(window.shows, 1);
    EXPECT_FALSE(runtime.wanted);
    EXPECT_TRUE(notifier.posted.empty());
    EXPECT_EQ(store.settings.at("pin"), R"({"gameId":"g1","folderId":"folder-g1","noteId":"note-g1","tied":true})");
    EXPECT_EQ(store.overlay_rows.at("g1").note_id, "note-g1") << "the pin is the game's remembered selection";
    EXPECT_TRUE(last_status()["visible"].get<bool>());
}

TEST_F(OverlayStateTest, TiedPinOverExclusiveFullscreenArmsAndNotifiesOncePerWindow) {
    start_game("g1");
    runtime.exclusive_fullscreen = true;

    pin("g1");
    EXPECT_EQ(window.shows, 0);
    EXPECT_TRUE(runtime.wanted);
    ASSERT_EQ(notifier.posted.size(), 1u);
    EXPECT_EQ(notifier.posted[0].title, "Tavrel overlay is waiting");
    EXPECT_EQ(notifier.posted[0].body,
              "Your game is in exclusive fullscreen, so the overlay can't be shown over it. "
              "Switch the game to Borderless and it appears.");

    pin("g1");
    EXPECT_EQ(notifier.posted.size(), 1u) << "same game window: no second notification";

    stop_game();
    start_game("g1", 0x1005);  // the game restarted: a new window is told again
    pin("g1");
    EXPECT_EQ(notifier.posted.size(), 2u);
}

TEST_F(OverlayStateTest, FailedNotificationIsIgnoredAndStillCountsAsPosted) {
    notifier.fail = true;
    overlay.notify_overlay_waiting(GAME_WINDOW);
    overlay.notify_overlay_waiting(GAME_WINDOW);
    EXPECT_EQ(notifier.posted.size(), 1u);
}

TEST_F(OverlayStateTest, TiedPinWithGameBehindArmsWithoutNotifying) {
    start_game("g1");
    windows.foreground = BROWSER_WINDOW;

    pin("g1");
    EXPECT_EQ(window.shows, 0);
    EXPECT_TRUE(runtime.wanted);
    EXPECT_TRUE(notifier.posted.empty());
}

TEST_F(OverlayStateTest, ToggleOnArmedHiddenOverlayDisarmsAndShowsNothing) {
    runtime.wanted = true;

    overlay.toggle_overlay_visible();
    EXPECT_FALSE(runtime.wanted);
    EXPECT_EQ(window.shows, 0);
    EXPECT_EQ(events.count("overlay-status"), 1);

    overlay.toggle_overlay_visible();  // hidden and not armed: shown
    EXPECT_EQ(window.shows, 1);
    overlay.toggle_overlay_visible();  // visible: hidden
    EXPECT_FALSE(window.visible.value());
    EXPECT_EQ(window.shows, 1);
}

TEST_F(OverlayStateTest, ToggleTreatsAFailedVisibilityQueryAsHidden) {
    window.visible = std::nullopt;
    overlay.toggle_overlay_visible();
    EXPECT_EQ(window.shows, 1);
}

TEST_F(OverlayStateTest, PinForSameGameKeepsGeometryAnotherGameAppliesItsOwn) {
    store.overlay_rows["g1"] = geometry_row(10, 20, 300u, 400u);
    store.overlay_rows["g2"] = geometry_row(500, 600, 320u, 240u);

    pin("g1");
    EXPECT_EQ(window.position, (Point{10, 20}));
    window.moves.clear();
    window.resizes.clear();

    ASSERT_TRUE(overlay.overlay_pin(Pin{"g1", "f", "another-note", true}).ok());
    EXPECT_TRUE(window.moves.empty());
    EXPECT_TRUE(window.resizes.empty());

    pin("g2");
    EXPECT_EQ(window.moves, (std::vector<Point>{{500, 600}}));
    EXPECT_EQ(window.resizes, (std::vector<Size>{{320, 240}}));
}

struct SavedGeometryCase {
    const char* name;
    SavedOverlayState row;
    std::vector<Point> moves;
    std::vector<Size> resizes;
};

TEST_F(OverlayStateTest, AppliesSavedGeometryWithMinimumSize) {
    const SavedGeometryCase cases[] = {
        {"small size raised", geometry_row(5, 6, 150u, 80u), {{5, 6}}, {{200, 100}}},
        {"x without y", geometry_row(5, std::nullopt, 640u, 480u), {}, {{640, 480}}},
        {"w without h", geometry_row(5, 6, 640u, std::nullopt), {{5, 6}}, {}},
        {"opacity only", geometry_row(std::nullopt, std::nullopt, std::nullopt, std::nullopt), {}, {}},
        {"width only too small", geometry_row(-30, 7, 90u, 300u), {{-30, 7}}, {{200, 300}}},
    };
    for (const auto& c : cases) {
        window.moves.clear();
        window.resizes.clear();
        store.overlay_rows["g"] = c.row;
        overlay.apply_saved_geometry("g");
        EXPECT_EQ(window.moves, c.moves) << c.name;
        EXPECT_EQ(window.resizes, c.resizes) << c.name;
    }
    window.moves.clear();
    overlay.apply_saved_geometry("never-seen");
    store.fail_reads = true;
    overlay.apply_saved_geometry("g");
    EXPECT_TRUE(window.moves.empty());
}

TEST_F(OverlayStateTest, MovesWithoutCurrentGameRecordNothing) {
    window.set_position({300, 300});
    overlay.flush_pending_geometry();
    EXPECT_FALSE(runtime.pending_geometry.has_value());
    EXPECT_TRUE(store.geometry_writes.empty());
}

TEST_F(OverlayStateTest, TwoMovesInOneCycleMakeOneWriteWithTheLastValues) {
    overlay.overlay_select_game("g1");
    window.set_position({300, 310});
    window.set_size({420, 500});
    window.set_position({330, 340});

    overlay.flush_pending_geometry();
    overlay.flush_pending_geometry();
    EXPECT_EQ(store.geometry_writes, (std::vector<fakes::GeometryWrite>{{"g1", 330, 340, 420, 500}}));
}

TEST_F(OverlayStateTest, UnreadableGeometryRecordsNothing) {
    overlay.overlay_select_game("g1");
    window.geometry_readable = false;
    overlay.record_pending_geometry();
    EXPECT_FALSE(runtime.pending_geometry.has_value());
}

TEST_F(OverlayStateTest, CloseThenStatusFallsBackToSelectedThenDetected) {
    runtime.detected = RunningGame{"g3", "g3", "Game g3", std::nullopt, 0};
    pin("g1");
    runtime.selected = "g2";  // selected after the pin, e.g. by the control page

    overlay.overlay_close();
    Json status = to_json(overlay.build_overlay_status());
    EXPECT_TRUE(status["pin"].is_null());
    EXPECT_FALSE(status["visible"].get<bool>());
    EXPECT_EQ(status["gameId"], "g2");
    EXPECT_FALSE(store.settings.contains("pin"));

    overlay.overlay_select_game(std::nullopt);
    EXPECT_EQ(to_json(overlay.build_overlay_status())["gameId"], "g3");
}

TEST_F(OverlayStateTest, FailedPinSaveFailsTheCommandAndChangesNothing) {
    store.fail_writes = true;
    const Status result = overlay.overlay_pin(Pin{"g1", "f", "n", true});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "attempt to write a readonly database");
    EXPECT_FALSE(runtime.pin.has_value());
    EXPECT_EQ(window.shows, 0);
    EXPECT_TRUE(events.events.empty());
}

TEST_F(OverlayStateTest, UntiedPinClearsFollowStateAndSelection) {
    runtime.wanted = true;
    runtime.last_game_rect = Rect{1, 2, 3, 4};
    runtime.selected = "g9";
    start_game("g1");
    windows.foreground = BROWSER_WINDOW;  // a tied pin would only arm now

    pin("g1", false);
    EXPECT_FALSE(runtime.last_game_rect.has_value());
    EXPECT_FALSE(runtime.selected.has_value());
    EXPECT_EQ(window.shows, 1);
    EXPECT_FALSE(runtime.wanted);
}

TEST_F(OverlayStateTest, LockSetsClickThroughAndToggles) {
    overlay.set_overlay_locked(true);
    EXPECT_TRUE(window.click_through);
    EXPECT_TRUE(last_status()["locked"].get<bool>());

    overlay.toggle_overlay_locked();
    EXPECT_FALSE(window.click_through);
    EXPECT_FALSE(last_status()["locked"].get<bool>());
}

TEST_F(OverlayStateTest, TheShownListenerHearsEveryShowAndHide) {
    std::vector<bool> heard;
    overlay.set_shown_listener([&](bool shown) { heard.push_back(shown); });
    overlay.toggle_overlay_visible();
    overlay.set_overlay_locked(true);
    overlay.toggle_overlay_visible();
    pin("g1", /*tied=*/false);
    overlay.overlay_close();
    EXPECT_EQ(heard, (std::vector<bool>{true, true, false, true, true, false}));
}

TEST_F(OverlayStateTest, AHandsFreeActionReachesThePageOnlyWhileShown) {
    overlay.hands_free(HandsFreeAction::tick_next);
    EXPECT_TRUE(events.events.empty()) << "a press that raced a hide acts on nothing";
    overlay.toggle_overlay_visible();
    overlay.hands_free(HandsFreeAction::counter_up);
    EXPECT_EQ(events.events.back(), (fakes::FakeEventSink::Event{"hands-free", Json{{"action", "counterUp"}}}));
    EXPECT_EQ(events.count("hands-free"), 1);
}

TEST_F(OverlayStateTest, MissingOverlayWindowStillChangesStateAndEmits) {
    window.present = false;
    overlay.set_overlay_locked(true);
    pin("g1");
    overlay.overlay_close();

    EXPECT_TRUE(runtime.locked);
    EXPECT_FALSE(window.click_through);
    EXPECT_EQ(window.shows + window.hides, 0);
    EXPECT_EQ(events.count("overlay-status"), 4);  // lock, pin (shown + pinned), close
    EXPECT_FALSE(last_status()["visible"].get<bool>());
}

TEST_F(OverlayStateTest, TiedGameWindowIsTheFirstEntryOfThePinnedGame) {
    runtime.pin = Pin{"g1", "f", "n", true};
    runtime.running = {RunningGame{"g1", "g1", "A", std::nullopt, 0},
                       RunningGame{"g1b", "g1", "B", std::nullopt, 0x77}};
    windows.windows[0x77] = {1, {0, 0, 10, 10}};
    EXPECT_EQ(overlay.tied_game_window(), 0u) << "the first entry has no window";

    runtime.running.erase(runtime.running.begin());
    EXPECT_EQ(overlay.tied_game_window(), 0x77u);
    windows.windows.erase(0x77);
    EXPECT_EQ(overlay.tied_game_window(), 0u) << "a window that no longer exists";
    runtime.pin->tied = false;
    windows.windows[0x77] = {1, {0, 0, 10, 10}};
    EXPECT_EQ(overlay.tied_game_window(), 0u) << "an untied pin has no game window";
}

TEST_F(OverlayStateTest, GameCountsAsActiveForItsProcessAndForTheOverlay) {
    start_game("g1");
    windows.windows[0x3003] = {GAME_PID, {0, 0, 300, 200}};  // the game's launcher
    windows.windows[window.handle] = {1, {0, 0, 400, 560}};

    const std::pair<WindowHandle, bool> cases[] = {
        {GAME_WINDOW, true}, {0x3003, true}, {window.handle, true}, {BROWSER_WINDOW, false}, {0, false}};
    for (const auto& [front, active] : cases) {
        windows.foreground = front;
        EXPECT_EQ(overlay.game_window_active(GAME_WINDOW), active) << front;
    }
    window.present = false;
    windows.foreground = window.handle;
    EXPECT_FALSE(overlay.game_window_active(GAME_WINDOW)) << "no overlay window, no handle to compare";
}

}  // namespace
}  // namespace tavrel::testing
