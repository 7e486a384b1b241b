/*
 * Checks the chain that turns processes and window titles into running games.
 * build_process_snapshot indexes processes by lower-cased name and by pid, best_window_per_process
 * picks one window for a process, and match_running_games joins these with user bindings, a
 * catalogue and a Twitch directory. Game names are compared after fold_name, which drops spaces
 * and punctuation, while executable names keep their extension and punctuation.
 */
#include <gtest/gtest.h>

#include "processes/fold_name.h"
#include "processes/ignored_executables.h"
#include "processes/match.h"
#include "processes/process_snapshot.h"

namespace tavrel {
namespace {

// Passed to the matcher as the host's own process; windows with this pid are not matched by title.
constexpr uint32_t OWN_PID = 4242;

struct FoldCase {
    const char* input;
    const char* expected;
};

class FoldNameTest : public testing::TestWithParam<FoldCase> {};

TEST_P(FoldNameTest, KeepsLettersAndNumbersLowerCased) { EXPECT_EQ(fold_name(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, FoldNameTest,
    testing::Values(FoldCase{"Counter-Strike 2", "counterstrike2"}, FoldCase{"Baldur's Gate 3", "baldursgate3"},
                    FoldCase{"Minecraft 1.20.4", "minecraft1204"}, FoldCase{"  -_- ", ""}, FoldCase{"", ""},
                    FoldCase{"\u00c9LDEN\u2122", "\u00e9lden"},              // trade mark sign is a symbol
                    FoldCase{"Final Fantasy \u216b", "finalfantasy\u217b"},  // roman numeral twelve (Nl)
                    FoldCase{"\u00bd-Life", "\u00bdlife"},                   // vulgar fraction (No)
                    FoldCase{"\u0663\u0664", "\u0663\u0664"},                // Arabic-Indic digits (Nd)
                    FoldCase{"\u03a3\u0391\u03a3", "\u03c3\u03b1\u03c3"},    // per character: no final sigma
                    FoldCase{"\u0130stanbul", "i\u0307stanbul"},             // full mapping: two code points
                    FoldCase{"\u6771\u65b9 Project", "\u6771\u65b9project"}, FoldCase{"bad\xff", "bad"}));

TEST(ProcessSnapshotTest, LowerCasesNamesAndKeepsVisitOrder) {
    const auto snapshot =
        build_process_snapshot({{7, "Game.EXE"}, {3, "\u00c9LDEN.exe"}, {9, "game.exe"}, {5, "bad\xff.exe"}});
    // Pids stay in the order the processes were visited, which matters later: the window search
    // goes through them in this order.
    EXPECT_EQ(snapshot.by_name.at("game.exe"), (std::vector<uint32_t>{7, 9}));
    EXPECT_EQ(snapshot.by_process.at(3), "\u00e9lden.exe");
    // Here an invalid byte becomes U+FFFD, whereas fold_name drops it, so an executable name keeps
    // a mark where the byte stood.
    EXPECT_EQ(snapshot.by_process.at(5), "bad\ufffd.exe");
    // Four processes give three keys, because Game.EXE and game.exe share one.
    EXPECT_EQ(snapshot.by_name.size(), 3u);
}

TEST(BestWindowTest, LargestWindowOfTheFirstProcessThatHasOne) {
    const auto snapshot = build_process_snapshot({{1, "game.exe"}, {2, "game.exe"}, {3, "game.exe"}});
    // Entries read title, handle, area, pid. For pid 2 the area 90000 of handle 21 replaces 40000;
    // handle 22 has the same area and does not replace it.
    const auto best =
        best_window_per_process({{"a", 20, 40000, 2}, {"b", 21, 90000, 2}, {"c", 22, 90000, 2}, {"d", 30, 999999, 3}});
    EXPECT_EQ(best.at(2).handle, 21u);                             // larger replaces, equal area keeps the earlier
    EXPECT_EQ(find_game_window(snapshot, best, "game.exe"), 21u);  // pid 1 has none, pid 2 comes before 3
    // A handle of 0 means that no window was found.
    EXPECT_EQ(find_game_window(snapshot, best, "other.exe"), 0u);
}

TEST(IgnoredExecutablesTest, ComparedExactly) {
    // Adding or removing a name in the list means changing this number too.
    EXPECT_EQ(IGNORED_EXECUTABLES.size(), 26u);
    EXPECT_TRUE(is_ignored_executable("chrome.exe"));
    EXPECT_TRUE(is_ignored_executable("searchhost.exe"));
    // The lookup does not change case, so callers must pass a name that is already lower-cased,
    // such as one from the process snapshot.
    EXPECT_FALSE(is_ignored_executable("Chrome.exe"));
    EXPECT_FALSE(is_ignored_executable("chrome"));
}

// The inputs and result of one match. Windows read title, handle, area, pid. An expected entry
// reads key, user game id if there is one, shown name, catalogue id if there is one, and window
// handle, with 0 for a game that has no window.
struct MatchCase {
    const char* name;
    std::vector<ProcessEntry> processes;
    std::vector<WindowInfo> windows;
    std::vector<GameBinding> bindings;
    std::vector<CatalogEntry> catalog;
    std::vector<TwitchEntry> twitch;
    std::vector<RunningGame> expected;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

// Bindings are matched first, by executable. A binding's own order decides which process counts:
// with missing.exe, a.exe, b.exe the running a.exe wins over b.exe, although b.exe was reported
// earlier, so window 7 of pid 11 is used. Two user games whose names fold alike are both listed
// when each has its own running executable. The extension counts: a binding to Game does not match
// GAME.EXE, but Hollow_Knight matches hollow_knight.
class MatchRunningGamesTest : public testing::TestWithParam<MatchCase> {};

// The catalogue comes next, also by executable. When a user game has the same folded name, the
// entry takes that game's id as its key but the catalogue's name and id: u1 with cs2.exe becomes
// "Counter Strike 2" with catalogue id cs2. If that user game was already matched through its
// binding, the catalogue adds nothing. With no such user game the key is catalog: plus the
// catalogue id, and the user game id stays empty.
TEST_P(MatchRunningGamesTest, ListsRunningGamesInStepOrder) {
    const auto& c = GetParam();
    const auto result =
        match_running_games(build_process_snapshot(c.processes), c.windows, c.bindings, c.catalog, c.twitch, OWN_PID);
    // Must stop the test on a mismatch, since the loop indexes expected with positions taken from
    // result.
    ASSERT_EQ(result.size(), c.expected.size());
    for (size_t i = 0; i < result.size(); ++i) {
        EXPECT_EQ(to_json(result[i]), to_json(c.expected[i])) << "entry " << i;
        // The handle is compared apart from the JSON, so a wrong window is caught even if the JSON
        // does not carry it.
        EXPECT_EQ(result[i].window, c.expected[i].window) << "entry " << i;
    }
}

// Fills both optional places of an expected entry: no user game id, or no catalogue id.
const std::optional<std::string> NONE;
std::optional<std::string> id(const char* text) { return std::string(text); }

// The directory comes last and goes by window title. The folded title must equal a folded
// directory name or add just ASCII digits: "Minecraft 1.20.4" is minecraft plus 1204, while
// "Minecraft Launcher" fails. The longest name wins, so "Halo 2" gives h2 and not h1; of equal
// folded names the later entry wins. Names of two bytes, such as Ys, are skipped. Titles from
// ignored executables or the own pid do not count, which leaves handle 4 in that case. A name
// already matched by a binding is not listed again.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, MatchRunningGamesTest,
    testing::Values(
        MatchCase{"exe_case_insensitive",
                  {{10, "GAME.EXE"}},
                  {{"Game", 100, 500000, 10}},
                  {{"g1", "Game", {"Game.exe"}, false}},
                  {},
                  {},
                  {{"g1", id("g1"), "Game", NONE, 100}}},
        MatchCase{
            "extension_is_part_of_the_name", {{10, "GAME.EXE"}}, {}, {{"g1", "Game", {"Game"}, true}}, {}, {}, {}},
        MatchCase{"no_extension_matches_no_extension",
                  {{10, "hollow_knight"}},
                  {},
                  {{"g1", "Hollow Knight", {"Hollow_Knight"}, true}},
                  {},
                  {},
                  {{"g1", id("g1"), "Hollow Knight", NONE, 0}}},
        MatchCase{"first_running_process_of_a_binding",
                  {{10, "b.exe"}, {11, "a.exe"}},
                  {{"w", 7, 40000, 11}},
                  {{"g1", "Game", {"missing.exe", "a.exe", "b.exe"}, false}},
                  {},
                  {},
                  {{"g1", id("g1"), "Game", NONE, 7}}},
        MatchCase{"unicode_executable_names",
                  {{10, "\u00c9LDEN.EXE"}},
                  {},
                  {{"g1", "Elden", {"\u00e9lden.exe"}, true}},
                  {},
                  {},
                  {{"g1", id("g1"), "Elden", NONE, 0}}},
        MatchCase{"catalogue_takes_over_a_user_game",
                  {{10, "cs2.exe"}},
                  {{"Counter-Strike 2", 300, 2000000, 10}},
                  {{"u1", "Counter-Strike 2", {"old.exe"}, false}},
                  {{"cs2", "Counter Strike 2", {"cs2.exe"}}},
                  {},
                  {{"u1", id("u1"), "Counter Strike 2", id("cs2"), 300}}},
        MatchCase{"catalogue_without_user_game",
                  {{10, "cs2.exe"}},
                  {},
                  {},
                  {{"cs2", "Counter-Strike 2", {"CS2.exe"}}},
                  {},
                  {{"catalog:cs2", NONE, "Counter-Strike 2", id("cs2"), 0}}},
        MatchCase{"catalogue_skips_a_matched_user_game",
                  {{10, "cs2.exe"}},
                  {},
                  {{"u1", "Counter-Strike 2", {"cs2.exe"}, false}},
                  {{"cs2", "COUNTER STRIKE 2", {"cs2.exe"}}},
                  {},
                  {{"u1", id("u1"), "Counter-Strike 2", NONE, 0}}},
        MatchCase{"two_user_games_with_one_folded_name",
                  {{10, "a.exe"}, {11, "b.exe"}},
                  {},
                  {{"u1", "Doom", {"a.exe"}, false}, {"u2", "DOOM", {"b.exe"}, false}},
                  {},
                  {},
                  {{"u1", id("u1"), "Doom", NONE, 0}, {"u2", id("u2"), "DOOM", NONE, 0}}},
        MatchCase{"two_byte_directory_names_never_match",
                  {},
                  {{"Ys", 1, 90000, 20}, {"Ys Origin", 2, 90000, 21}},
                  {},
                  {},
                  {{"t1", "Ys"}, {"t2", "Ys Origin"}},
                  {{"twitch:t2", NONE, "Ys Origin", NONE, 2}}},
        MatchCase{"longest_directory_name_with_a_digit_tail",
                  {},
                  {{"Halo 2", 1, 90000, 20}},
                  {},
                  {},
                  {{"h1", "Halo"}, {"h2", "Halo 2"}},
                  {{"twitch:h2", NONE, "Halo 2", NONE, 1}}},
        MatchCase{"version_digits_after_the_name",
                  {},
                  {{"Minecraft Launcher", 1, 90000, 20}, {"Minecraft 1.20.4", 2, 90000, 21}},
                  {},
                  {},
                  {{"m", "Minecraft"}},
                  {{"twitch:m", NONE, "Minecraft", NONE, 2}}},
        MatchCase{"letters_after_the_name_do_not_match",
                  {},
                  {{"Hades II", 1, 90000, 20}},
                  {},
                  {},
                  {{"h1", "Hades"}, {"h2", "Hades II"}},
                  {{"twitch:h2", NONE, "Hades II", NONE, 1}}},
        MatchCase{"only_ascii_digits_form_a_tail", {}, {{"Halo \u0662", 1, 90000, 20}}, {}, {}, {{"h1", "Halo"}}, {}},
        MatchCase{"equal_folded_names_last_in_directory_wins",
                  {},
                  {{"HADES", 1, 90000, 20}},
                  {},
                  {},
                  {{"a", "Hades"}, {"b", "hades!"}},
                  {{"twitch:b", NONE, "hades!", NONE, 1}}},
        MatchCase{"directory_match_links_to_user_game",
                  {{20, "hades2"}},
                  {{"Hades II", 5, 90000, 20}},
                  {{"u9", "HADES II", {}, false}},
                  {},
                  {{"t", "Hades II"}},
                  {{"u9", id("u9"), "Hades II", NONE, 5}}},
        MatchCase{"a_directory_name_is_matched_once",
                  {{20, "a"}, {21, "hades.exe"}},
                  {{"Hades", 5, 90000, 20}, {"Hades", 6, 90000, 21}},
                  {{"u1", "Hades", {"hades.exe"}, false}},
                  {},
                  {{"t", "Hades"}, {"t2", "Hades 2"}},
                  {{"u1", id("u1"), "Hades", NONE, 6}}},
        MatchCase{"ignored_executables_and_own_windows",
                  {{20, "Chrome.exe"}, {21, "discord.exe"}, {OWN_PID, "game.exe"}, {22, "x.exe"}},
                  {{"Hades - YouTube", 1, 900000, 20},
                   {"Hades", 2, 900000, 21},
                   {"Hades", 3, 900000, OWN_PID},
                   {"Hades 2", 4, 900000, 22}},
                  {},
                  {},
                  {{"t", "Hades"}},
                  {{"twitch:t", NONE, "Hades", NONE, 4}}},
        MatchCase{"window_of_an_unknown_process_still_matches_titles",
                  {},
                  {{"", 1, 90000, 0}, {"Hades", 2, 90000, 0}},
                  {},
                  {},
                  {{"t", "Hades"}},
                  {{"twitch:t", NONE, "Hades", NONE, 2}}}),
    [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrel
