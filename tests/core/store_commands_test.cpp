/*
 * Drives the store commands as a page would, by name and JSON arguments through a
 * `CommandRegistry`, against a real store file. Results are checked in three places: the JSON
 * answer, the store's own readers, and the raw rows seen through the `peer` connection. A
 * recording callback stands in for applying hotkeys, so tests can see which settings were applied
 * and in what order. SQLite triggers force write failures in the middle of a command. A last table
 * of cases covers how arguments are decoded before a command runs.
 */
#include "commands/store_commands.h"

#include <gtest/gtest.h>

#include "store_fixture.h"

namespace tavrel {
namespace {

using fakes::StoreTest;

// Every row of every table, for "nothing changed" checks.
std::vector<std::optional<std::string>> snapshot(fakes::SqlitePeer& peer) {
    // In SQLite, joining a null with `||` makes the whole result null, so the nullable overlay
    // columns go through `quote()`, which turns null into text. The leading letter keeps rows of
    // different tables apart, and the sort makes two snapshots comparable whatever order the rows
    // come back in.
    return peer.column(
        "select 'g|' || game_id || '|' || name || '|' || default_process from games "
        "union all select 'b|' || game_id || '|' || process from bindings "
        "union all select 'o|' || game_id || '|' || quote(x) || quote(y) || quote(w) || quote(h) || opacity || "
        "quote(folder_id) || quote(note_id) from overlay_state "
        "union all select 's|' || key || '|' || value from settings order by 1");
}

// Adds a registry with the store commands on top of the open store. The registry belongs to this
// derived class, so it is destroyed before the store its commands work on.
class StoreCommandsTest : public StoreTest {
protected:
    void SetUp() override {
        // Must come first: it opens the store that is dereferenced on the next line.
        StoreTest::SetUp();
        register_store_commands(commands, *store, [this](const Settings& settings) {
            // Recorded before the refusal is decided, so `applied` also holds attempts that were
            // turned down.
            applied.push_back(settings);
            return refuse_hotkey && settings.toggle_hotkey == *refuse_hotkey ? Status(make_error("refused")) : Status();
        });
    }

    Result<Json> call(const std::string& name, const char* args) { return commands.dispatch(name, Json::parse(args)); }

    CommandRegistry commands;
    std::vector<Settings> applied;
    // A toggle hotkey the callback refuses; while it is empty, applying succeeds for whatever
    // settings come in.
    std::optional<std::string> refuse_hotkey;
};

// No action has a hands-free hotkey until the player chooses one.
#define UNASSIGNED_HANDS_FREE                                                                     \
    R"("handsFree":{"scrollDown":"","scrollUp":"","tickNext":"","untickLast":"","counterUp":"",)" \
    R"("counterDown":"","nextNote":"","previousNote":""})"

TEST_F(StoreCommandsTest, GetSettingsOnAFreshProfile) {
    EXPECT_EQ(to_compact(call("get_settings", "{}").value()),
              R"({"toggleHotkey":"Alt+N","lockHotkey":"Alt+L","autoShow":false,)" UNASSIGNED_HANDS_FREE "}");
    // Reading answers with defaults but must not write them, so the table is still empty.
    EXPECT_EQ(peer->value("select count(*) from settings"), "0");
}

TEST_F(StoreCommandsTest, SetSettingsStoresTheDefaultsByteForByte) {
    const auto answer =
        call("set_settings", R"({"settings":{"toggleHotkey":"Alt+N","lockHotkey":"Alt+L","autoShow":false}})");
    // The request leaves out `handsFree`, yet the stored text has it with all eight actions empty:
    // what is stored is the decoded record encoded again, not the text that was sent.
    const char* stored = R"({"toggleHotkey":"Alt+N","lockHotkey":"Alt+L","autoShow":false,)" UNASSIGNED_HANDS_FREE "}";
    EXPECT_EQ(to_compact(answer.value()), stored) << "a page that sends no hands-free hotkeys assigns none";
    EXPECT_EQ(peer->value("select value from settings where key = 'settings'"), stored);
}

TEST_F(StoreCommandsTest, SetSettingsStoresTheHandsFreeHotkeys) {
    const auto answer = call("set_settings", R"({"settings":{"toggleHotkey":"Alt+N","lockHotkey":"Alt+L",)"
                                             R"("autoShow":false,"handsFree":{"tickNext":"Ctrl+T","nextNote":"F9"}}})");
    ASSERT_TRUE(answer.ok()) << answer.error();
    // Only two actions are sent; the others must come out as in the defaults, which shows that a
    // partial `handsFree` object is accepted.
    Settings expected = DEFAULT_SETTINGS;
    expected.hands_free[HandsFreeAction::tick_next] = "Ctrl+T";
    expected.hands_free[HandsFreeAction::next_note] = "F9";
    EXPECT_EQ(applied, (std::vector<Settings>{expected}));
    EXPECT_EQ(store->load_settings(), expected);
}

TEST_F(StoreCommandsTest, AFailedApplyPutsThePreviousHotkeysBackAndStoresNothing) {
    const Settings previous{"Ctrl+K", "F8", true};
    ASSERT_TRUE(store->save_settings(previous).ok());
    // Only this toggle hotkey is refused, so the second call, which restores `Ctrl+K`, can
    // succeed.
    refuse_hotkey = "Alt+Q";
    const auto answer =
        call("set_settings", R"({"settings":{"toggleHotkey":"Alt+Q","lockHotkey":"Alt+W","autoShow":false}})");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "refused");
    // Two calls in this order: the new settings, which are refused, then the stored ones to bring
    // the old hotkeys back. The database is written only after a successful apply, so it still
    // holds `previous`.
    EXPECT_EQ(applied, (std::vector<Settings>{{"Alt+Q", "Alt+W", false}, previous}));
    EXPECT_EQ(store->load_settings(), previous);
}

TEST_F(StoreCommandsTest, AFailedWriteKeepsTheNewHotkeysAndReportsTheDatabaseText) {
    // A fresh profile has no settings row, so saving has to insert one and runs into this trigger.
    // The text given to `raise` is what the command must report.
    peer->exec("create trigger refuse before insert on settings begin select raise(abort, 'read-only disk'); end");
    const auto answer =
        call("set_settings", R"({"settings":{"toggleHotkey":"Alt+Q","lockHotkey":"Alt+W","autoShow":true}})");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "read-only disk");
    // One entry means the new hotkeys were applied before the write and were not rolled back when
    // it failed, unlike after a refused apply.
    EXPECT_EQ(applied, (std::vector<Settings>{{"Alt+Q", "Alt+W", true}}));
}

TEST_F(StoreCommandsTest, BindingsRoundTrip) {
    // The empty name between `a.exe` and `b.exe` is dropped, as the bindings read back below show.
    ASSERT_TRUE(call("sync_games", R"({"games":[{"id":"g1","name":"Alpha","processes":["a.exe","","b.exe"]},
                                               {"id":"g2","name":"Beta","processes":[]}]})")
                    .ok());
    // The spaces around `c.exe` are trimmed before storing. The override also gives `g2` a process
    // although its own list is empty.
    EXPECT_EQ(call("set_binding", R"({"gameId":"g2","process":"  c.exe "})").value(), Json(nullptr));
    EXPECT_EQ(to_compact(call("get_bindings", "{}").value()),
              R"([{"gameId":"g1","name":"Alpha","processes":["a.exe","b.exe"],"isOverride":false},)"
              R"({"gameId":"g2","name":"Beta","processes":["c.exe"],"isOverride":true}])");
    // A call without `process` clears the override: the row is deleted, not kept with an empty
    // value.
    EXPECT_TRUE(call("set_binding", R"({"gameId":"g2"})").ok());
    EXPECT_EQ(peer->value("select count(*) from bindings"), "0");
}

TEST_F(StoreCommandsTest, DetectListsKeepThePreviousTwitchListWhenEmpty) {
    // The unknown member `art` is accepted but does not reach the stored catalog, because the
    // entries are decoded and encoded again.
    ASSERT_TRUE(call("sync_detect_lists", R"({"catalog":[{"slug":"s","name":"S","processes":["s.exe"],"art":1}],
                                             "twitch":[{"id":"7","name":"T"}]})")
                    .ok());
    EXPECT_EQ(store->read_setting("catalog").value(), R"([{"slug":"s","name":"S","processes":["s.exe"]}])");
    EXPECT_EQ(store->read_setting("twitch").value(), R"([{"id":"7","name":"T"}])");
    // The two lists treat empty differently: an empty catalog replaces the stored one, while an
    // empty Twitch list leaves the earlier entries in place.
    ASSERT_TRUE(call("sync_detect_lists", R"({"catalog":[],"twitch":[]})").ok());
    EXPECT_EQ(store->read_setting("catalog").value(), "[]");
    EXPECT_EQ(store->read_setting("twitch").value(), R"([{"id":"7","name":"T"}])");
}

TEST_F(StoreCommandsTest, DetectListsAreStoredTogetherOrNotAtAll) {
    // The empty Twitch list writes no row here, which is why the count at the end can be expected
    // to be 0.
    ASSERT_TRUE(
        call("sync_detect_lists", R"({"catalog":[{"slug":"old","name":"Old","processes":[]}],"twitch":[]})").ok());
    // Refuses only the `twitch` row, so a write of the catalog alone would go through. Finding the
    // old catalog afterwards proves that both writes share one transaction.
    peer->exec(
        "create trigger refuse_twitch before insert on settings when new.key = 'twitch' "
        "begin select raise(abort, 'disk full'); end");
    const auto answer = call("sync_detect_lists", R"({"catalog":[{"slug":"new","name":"New","processes":[]}],
                                                      "twitch":[{"id":"7","name":"T"}]})");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "disk full");
    EXPECT_EQ(peer->value("select value from settings where key = 'catalog'"),
              R"([{"slug":"old","name":"Old","processes":[]}])");
    EXPECT_EQ(peer->value("select count(*) from settings where key = 'twitch'"), "0");
}

TEST_F(StoreCommandsTest, OverlayRowsThroughTheCommands) {
    EXPECT_EQ(call("get_overlay_state", R"({"gameId":"g"})").value(), Json(nullptr));
    // The opacity 3 is above the range and is stored as 1.0. This call also creates the row, so
    // the position and size stay null.
    ASSERT_TRUE(call("save_overlay_opacity", R"({"gameId":"g","opacity":3})").ok());
    // Writes to the row made by the opacity call; the 1.0 read back below shows that saving a
    // selection leaves the opacity alone.
    ASSERT_TRUE(call("save_overlay_selection", R"({"gameId":"g","folderId":"f","noteId":null})").ok());
    EXPECT_EQ(to_compact(call("get_overlay_state", R"({"gameId":"g"})").value()),
              R"({"gameId":"g","x":null,"y":null,"w":null,"h":null,"opacity":1.0,"folderId":"f","noteId":null})");
}

// One command call with raw JSON arguments and the outcome expected of it.
struct DecodeCase {
    const char* name;
    const char* command;
    const char* args;
    const char* error;  // nullptr: accepted
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// Combines the store fixture with a parameter through `WithParamInterface`, since
// `StoreCommandsTest` already brings in `::testing::Test` and `TestWithParam` would bring it in a
// second time.
class ArgumentDecodingTest : public StoreCommandsTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(ArgumentDecodingTest, RejectsBeforeTheBodyAndChangesNothing) {
    // These four writes put a row in each table that `snapshot` reads, so a command that deleted
    // or replaced something before failing would show up as a difference.
    ASSERT_TRUE(store->replace_games({{"g", "Game", {"a.exe"}}}).ok());
    ASSERT_TRUE(store->set_binding("g", "old.exe").ok());
    ASSERT_TRUE(store->save_overlay_geometry("g", 1, 2, 3, 4).ok());
    ASSERT_TRUE(store->write_setting("twitch", "[]").ok());
    const auto before = snapshot(*peer);
    const auto answer = commands.dispatch(GetParam().command, Json::parse(GetParam().args));
    // A refused call must leave both the database and the hotkeys untouched. For accepted calls
    // only success is checked, since their effects are covered by the tests above.
    if (GetParam().error) {
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error(), GetParam().error);
        EXPECT_EQ(snapshot(*peer), before);
        EXPECT_TRUE(applied.empty());
    } else {
        EXPECT_TRUE(answer.ok()) << answer.error();
    }
}

// Optional arguments such as `process` or `folderId` may be absent or null, but a value of the
// wrong type is still an error. Required ones tell an absent key from a null: the first is
// `missing required key`, the second `found null`. Faults inside a list name the item counted from
// 0, then the member. `get_bindings` takes no arguments and accepts null in place of an object.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentDecodingTest,
    ::testing::Values(
        DecodeCase{"BindingWithoutProcessIsAccepted", "set_binding", R"({"gameId":"g"})", nullptr},
        DecodeCase{"NullProcessIsAccepted", "set_binding", R"({"gameId":"g","process":null})", nullptr},
        DecodeCase{"ExtraMembersAreIgnored", "set_binding", R"({"gameId":"g","process":"x.exe","game_id":5})", nullptr},
        DecodeCase{"BindingWithoutGameId", "set_binding", R"({"process":"x.exe"})",
                   "invalid args `gameId` for command `set_binding`: missing required key"},
        DecodeCase{"SnakeCaseKeyIsNotTheKey", "set_binding", R"({"game_id":"g","process":"x.exe"})",
                   "invalid args `gameId` for command `set_binding`: missing required key"},
        DecodeCase{"NumberGameId", "set_binding", R"({"gameId":5})",
                   "invalid args `gameId` for command `set_binding`: expected a string, found number"},
        DecodeCase{"ProcessOfWrongType", "set_binding", R"({"gameId":"g","process":false})",
                   "invalid args `process` for command `set_binding`: expected a string, found boolean"},
        DecodeCase{"ArgumentsNotAnObject", "set_binding", R"(["g"])",
                   "invalid args for command `set_binding`: expected an object, found array"},
        DecodeCase{"GamesMissing", "sync_games", R"({})",
                   "invalid args `games` for command `sync_games`: missing required key"},
        DecodeCase{"GameWithoutProcesses", "sync_games", R"({"games":[{"id":"g2","name":"G"}]})",
                   "invalid args `games` for command `sync_games`: item 0: member `processes`: missing required key"},
        DecodeCase{
            "SecondGameBad", "sync_games",
            R"({"games":[{"id":"g2","name":"G","processes":[]},{"id":"g3","name":1,"processes":[]}]})",
            "invalid args `games` for command `sync_games`: item 1: member `name`: expected a string, found number"},
        DecodeCase{"TwitchMissing", "sync_detect_lists", R"({"catalog":[]})",
                   "invalid args `twitch` for command `sync_detect_lists`: missing required key"},
        DecodeCase{"TwitchEntryBad", "sync_detect_lists", R"({"catalog":[],"twitch":[{"id":7,"name":"T"}]})",
                   "invalid args `twitch` for command `sync_detect_lists`: item 0: member `id`: expected a string, "
                   "found number"},
        DecodeCase{"NullGameIdForState", "get_overlay_state", R"({"gameId":null})",
                   "invalid args `gameId` for command `get_overlay_state`: expected a string, found null"},
        DecodeCase{"SelectionWithoutIds", "save_overlay_selection", R"({"gameId":"g"})", nullptr},
        DecodeCase{"SelectionIdOfWrongType", "save_overlay_selection", R"({"gameId":"g","folderId":{},"noteId":null})",
                   "invalid args `folderId` for command `save_overlay_selection`: expected a string, found object"},
        DecodeCase{"IntegerOpacityIsANumber", "save_overlay_opacity", R"({"gameId":"g","opacity":1})", nullptr},
        DecodeCase{"OpacityAsText", "save_overlay_opacity", R"({"gameId":"g","opacity":"0.5"})",
                   "invalid args `opacity` for command `save_overlay_opacity`: expected a number, found string"},
        DecodeCase{"SettingsWithoutAutoShow", "set_settings",
                   R"({"settings":{"toggleHotkey":"Alt+N","lockHotkey":"Alt+L"}})",
                   "invalid args `settings` for command `set_settings`: member `autoShow`: missing required key"},
        DecodeCase{"SettingsNull", "set_settings", R"({"settings":null})",
                   "invalid args `settings` for command `set_settings`: expected an object, found null"},
        DecodeCase{"NoArgumentsNeeded", "get_bindings", "null", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrel
