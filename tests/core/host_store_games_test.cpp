#include <gtest/gtest.h>

#include "store_fixture.h"

namespace tavrel {
namespace {

using fakes::StoreTest;
using GamesStoreTest = StoreTest;

std::vector<std::string> game_ids(fakes::SqlitePeer& peer) {
    std::vector<std::string> ids;
    for (const auto& id : peer.column("select game_id from games order by game_id")) ids.push_back(id.value_or("NULL"));
    return ids;
}

TEST_F(GamesStoreTest, ProcessesComeFromTheDefaultListOrTheBinding) {
    ASSERT_TRUE(store
                    ->replace_games(
                        {{"g1", "Alpha", {"a.exe", "", "b.exe", ""}}, {"g2", "Beta", {}}, {"g3", "Gamma", {"c.exe"}}})
                    .ok());
    EXPECT_EQ(peer->value("select default_process from games where game_id = 'g1'"), "a.exe||b.exe|");
    ASSERT_TRUE(store->set_binding("g3", "d.exe").ok());
    const std::vector<GameBinding> expected{
        {"g1", "Alpha", {"a.exe", "b.exe"}, false}, {"g2", "Beta", {}, false}, {"g3", "Gamma", {"d.exe"}, true}};
    EXPECT_EQ(store->list_game_bindings().value(), expected);
}

TEST_F(GamesStoreTest, BindingsOrderByteWiseByName) {
    ASSERT_TRUE(store->replace_games({{"1", "alpha", {}}, {"2", "Zulu", {}}, {"3", "\xc3\x89lan", {}}}).ok());
    const auto bindings = store->list_game_bindings().value();
    std::vector<std::string> names;
    for (const auto& binding : bindings) names.push_back(binding.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Zulu", "alpha", "\xc3\x89lan"}));
}

struct BindingCase {
    const char* name;
    std::optional<std::string> process;
    std::optional<std::string> stored;
};

void PrintTo(const BindingCase& c, std::ostream* os) { *os << c.name; }

class SetBindingTest : public StoreTest, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(SetBindingTest, TrimsUnicodeWhiteSpaceAndRemovesOnBlank) {
    ASSERT_TRUE(store->set_binding("g", "old.exe").ok());
    ASSERT_TRUE(store->set_binding("g", GetParam().process).ok());
    EXPECT_EQ(peer->value("select process from bindings where game_id = 'g'"), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetBindingTest,
                         ::testing::Values(BindingCase{"Plain", "game.exe", "game.exe"},
                                           BindingCase{"Blanks", "  game.exe\t ", "game.exe"},
                                           BindingCase{"UnicodeBlanks", "\u3000\u00a0game.exe\u2003", "game.exe"},
                                           BindingCase{"InnerSpaceKept", " my game.exe ", "my game.exe"},
                                           BindingCase{"OnlyBlanks", " \u3000\t", std::nullopt},
                                           BindingCase{"Empty", "", std::nullopt},
                                           BindingCase{"Null", std::nullopt, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GamesStoreTest, RemovingAnAbsentBindingIsNotAnError) {
    EXPECT_TRUE(store->set_binding("never-bound", std::nullopt).ok());
}

TEST_F(GamesStoreTest, AnEmptyListEmptiesGamesButKeepsBindings) {
    ASSERT_TRUE(store->replace_games({{"g1", "Alpha", {"a.exe"}}}).ok());
    ASSERT_TRUE(store->set_binding("g1", "c.exe").ok());
    ASSERT_TRUE(store->replace_games({}).ok());
    EXPECT_EQ(peer->value("select count(*) from games"), "0");
    EXPECT_EQ(peer->value("select process from bindings where game_id = 'g1'"), "c.exe");
    EXPECT_TRUE(store->list_game_bindings().value().empty());
}

TEST_F(GamesStoreTest, TheLaterOfTwoEqualIdsIsStored) {
    ASSERT_TRUE(store->replace_games({{"g1", "First", {"a.exe"}}, {"g1", "Second", {"b.exe"}}}).ok());
    const std::vector<GameBinding> expected{{"g1", "Second", {"b.exe"}, false}};
    EXPECT_EQ(store->list_game_bindings().value(), expected);
}

TEST_F(GamesStoreTest, AFailureHalfWayRollsBackToThePreviousGames) {
    ASSERT_TRUE(store->replace_games({{"old1", "Old one", {}}, {"old2", "Old two", {}}}).ok());
    peer->exec(
        "create trigger fail_on_bad before insert on games when new.game_id = 'bad' "
        "begin select raise(abort, 'injected failure'); end");
    const auto replaced = store->replace_games({{"new1", "New", {}}, {"bad", "Bad", {}}, {"new2", "Newer", {}}});
    ASSERT_FALSE(replaced.ok());
    EXPECT_EQ(replaced.error(), "injected failure");
    EXPECT_EQ(game_ids(*peer), (std::vector<std::string>{"old1", "old2"}));
    // The connection is usable again after the rollback.
    ASSERT_TRUE(store->replace_games({{"new1", "New", {}}}).ok());
    EXPECT_EQ(game_ids(*peer), (std::vector<std::string>{"new1"}));
}

TEST_F(GamesStoreTest, AMovedGameKeepsItsNameBindingPlaceAndOpacityUnderItsNewId) {
    ASSERT_TRUE(store->replace_games({{"local", "Hades", {"Hades.exe"}}, {"other", "Other", {}}}).ok());
    ASSERT_TRUE(store->set_binding("local", "hades-custom.exe").ok());
    ASSERT_TRUE(store->set_binding("other", "other.exe").ok());
    ASSERT_TRUE(store->save_overlay_geometry("local", 10, 20, 300, 400).ok());
    ASSERT_TRUE(store->save_overlay_opacity("local", 0.4).ok());
    ASSERT_TRUE(store->store_overlay_selection("local", std::string("f"), std::string("n")).ok());
    ASSERT_TRUE(store->save_overlay_opacity("cloud", 0.9).ok());  // left from an earlier account
    ASSERT_TRUE(store->write_setting("pin", R"({"gameId":"local","folderId":"f","noteId":"n","tied":true})").ok());

    ASSERT_TRUE(store->move_game_data("local", "cloud").ok());

    EXPECT_EQ(store->list_game_bindings().value(),
              (std::vector<GameBinding>{{"cloud", "Hades", {"hades-custom.exe"}, true},
                                        {"other", "Other", {"other.exe"}, true}}));
    EXPECT_EQ(store->load_overlay_state("cloud").value(),
              (SavedOverlayState{"cloud", 10, 20, 300u, 400u, 0.4, "f", "n"}));
    EXPECT_EQ(peer->value("select count(*) from overlay_state where game_id = 'local'"), "0");
    EXPECT_EQ(store->read_setting("pin").value(), R"({"gameId":"cloud","folderId":"f","noteId":"n","tied":true})");
}

TEST_F(GamesStoreTest, AMoveThatFailsHalfWayLeavesEverythingWhereItWas) {
    ASSERT_TRUE(store->replace_games({{"local", "Hades", {}}}).ok());
    ASSERT_TRUE(store->set_binding("local", "h.exe").ok());
    ASSERT_TRUE(store->write_setting("pin", R"({"gameId":"local","folderId":"f","noteId":"n"})").ok());
    peer->exec("create trigger refuse before update on overlay_state begin select raise(abort, 'refused'); end");
    ASSERT_TRUE(store->save_overlay_opacity("local", 0.5).ok());
    EXPECT_FALSE(store->move_game_data("local", "cloud").ok());
    EXPECT_EQ(game_ids(*peer), std::vector<std::string>{"local"});
    EXPECT_EQ(peer->value("select game_id from bindings"), "local");
    EXPECT_EQ(peer->value("select json_extract(value, '$.gameId') from settings where key = 'pin'"), "local");
}

}  // namespace
}  // namespace tavrel
