// The overlay commands as the registry calls them: decoding and results.
#include "overlay/overlay_commands.h"
#include "core/overlay_fixture.h"

namespace tavrel::testing {
namespace {

class OverlayCommandsTest : public OverlayFixture {
protected:
    OverlayCommandsTest() { register_overlay_commands(commands, overlay); }
    Result<Json> call(const std::string& name, const Json& args) { return commands.dispatch(name, args); }

    CommandRegistry commands;
};

TEST_F(OverlayCommandsTest, InstallsTheOverlayCommands) {
    const Json described = commands.describe();
    std::vector<std::string> names;
    for (const auto& [name, arguments] : described.items()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"move_game_data", "overlay_close", "overlay_pin", "overlay_select_game",
                                               "overlay_set_locked", "overlay_set_visible", "overlay_status"}));
    EXPECT_TRUE(call("overlay_close", Json::object()).ok());
}

TEST_F(OverlayCommandsTest, RejectsBadArgumentsBeforeAnythingChanges) {
    const std::pair<const char*, Json> cases[] = {
        {"overlay_set_visible", Json::object()},
        {"overlay_set_visible", Json{{"visible", "yes"}}},
        {"overlay_set_locked", Json{{"visible", true}}},
        {"overlay_select_game", Json{{"gameId", 7}}},
        {"overlay_pin", Json{{"gameId", "g"}, {"folderId", "f"}, {"noteId", "n"}}},
        {"overlay_pin", Json{{"gameId", "g"}, {"folderId", nullptr}, {"noteId", "n"}, {"tied", true}}},
        {"move_game_data", Json{{"fromGameId", "g"}}},
        {"move_game_data", Json{{"fromGameId", "g"}, {"toGameId", nullptr}}},
    };
    for (const auto& [name, args] : cases) {
        const auto result = call(name, args);
        ASSERT_FALSE(result.ok()) << name << " " << args.dump();
        EXPECT_NE(result.error().find(std::string("for command `") + name + "`"), std::string::npos) << result.error();
    }
    EXPECT_EQ(call("overlay_pin", Json{{"gameId", "g"}, {"folderId", "f"}, {"noteId", "n"}}).error(),
              "invalid args `tied` for command `overlay_pin`: missing required key");
    EXPECT_TRUE(events.events.empty());
    EXPECT_FALSE(store.settings.contains("pin"));
}

TEST_F(OverlayCommandsTest, AcceptsNullGameAndIgnoresExtraMembers) {
    runtime.selected = "g1";
    ASSERT_TRUE(call("overlay_select_game", Json{{"gameId", nullptr}}).ok());
    EXPECT_FALSE(runtime.selected.has_value());

    const auto pinned =
        call("overlay_pin", Json{{"gameId", "g"}, {"folderId", "f"}, {"noteId", "n"}, {"tied", false}, {"extra", 1}});
    ASSERT_TRUE(pinned.ok());
    EXPECT_TRUE(pinned.value().is_null());
    EXPECT_EQ(runtime.pin, (Pin{"g", "f", "n", false}));
}

TEST_F(OverlayCommandsTest, StatusVisibleAndLockedRoundTrip) {
    ASSERT_TRUE(call("overlay_set_visible", Json{{"visible", true}}).ok());
    ASSERT_TRUE(call("overlay_set_locked", Json{{"locked", true}}).ok());
    const auto status = call("overlay_status", Json::object());
    ASSERT_TRUE(status.ok());
    EXPECT_TRUE(status.value()["visible"].get<bool>());
    EXPECT_TRUE(status.value()["locked"].get<bool>());

    ASSERT_TRUE(call("overlay_close", Json::object()).ok());
    EXPECT_FALSE(call("overlay_status", Json::object()).value()["visible"].get<bool>());
}

TEST_F(OverlayCommandsTest, AMovedPinnedGameTakesItsPlacePinAndRunningEntryAlong) {
    start_game("local");
    store.overlay_rows["local"] = {"local", 5, 6, 300u, 200u, 0.5, "f", "n"};
    pin("local");
    events.events.clear();
    ASSERT_TRUE(call("move_game_data", Json{{"fromGameId", "local"}, {"toGameId", "cloud"}}).ok());

    EXPECT_EQ(runtime.pin, (Pin{"cloud", "folder-local", "note-local", true}));
    EXPECT_EQ(parse_pin(store.settings.at("pin")), runtime.pin);
    EXPECT_FALSE(store.overlay_rows.contains("local"));
    EXPECT_EQ(store.overlay_rows.at("cloud").opacity, 0.5);
    EXPECT_EQ(runtime.running.at(0).game_id, "cloud");
    EXPECT_EQ(overlay.tied_game_window(), GAME_WINDOW) << "the tied overlay keeps following the game";
    EXPECT_EQ(events.count("overlay-status"), 1);
    EXPECT_EQ(last_status()["gameId"], "cloud");
}

TEST_F(OverlayCommandsTest, MovingAnotherGameLeavesThePinAndSaysNothing) {
    pin("shown");
    runtime.selected = "other";
    events.events.clear();
    ASSERT_TRUE(call("move_game_data", Json{{"fromGameId", "other"}, {"toGameId", "cloud"}}).ok());
    EXPECT_EQ(runtime.pin->game_id, "shown");
    EXPECT_EQ(runtime.selected, "cloud");
    EXPECT_TRUE(events.events.empty());
}

TEST_F(OverlayCommandsTest, AFailedMoveChangesNothingAndSaysWhy) {
    pin("local");
    store.fail_writes = true;
    const auto result = call("move_game_data", Json{{"fromGameId", "local"}, {"toGameId", "cloud"}});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "attempt to write a readonly database");
    EXPECT_EQ(runtime.pin->game_id, "local");
}

TEST_F(OverlayCommandsTest, PinReportsTheStoreError) {
    store.fail_writes = true;
    const auto result = call("overlay_pin", Json{{"gameId", "g"}, {"folderId", "f"}, {"noteId", "n"}, {"tied", true}});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "attempt to write a readonly database");
}

}  // namespace
}  // namespace tavrel::testing
