/*
 * Checks how a raw process list becomes the sorted names a picker offers. The table tests call
 * list_process_names directly with processes and a set of extra pids. The command tests go through
 * a CommandRegistry instead: they register list_processes with a factory for fake process sources,
 * dispatch it as a page would, and compare the JSON array that comes back.
 */
#include <gtest/gtest.h>

#include "fakes/fake_process_source.h"
#include "processes/process_commands.h"

namespace tavrel {
namespace {

using fakes::FakeProcessSource;

struct ListCase {
    const char* name;
    std::vector<ProcessEntry> processes;
    std::unordered_set<uint32_t> extra;
    std::vector<std::string> expected;
};

// gtest finds this by argument-dependent lookup and prints the case name in place of the struct's
// raw bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ListProcessNamesTest : public testing::TestWithParam<ListCase> {};

// Names sort by their lower-cased form, and neighbours that differ just in ASCII case shrink to
// one. Equal names must keep their reported order through the sort, or the first spelling would
// not be the one that survives: A.EXE from pid 1 wins over a.exe from pid 3.
TEST_P(ListProcessNamesTest, FiltersSortsAndReducesRuns) {
    EXPECT_EQ(list_process_names(GetParam().processes, GetParam().extra), GetParam().expected);
}

// The lambda at the end turns each case name into part of a test name, so gtest needs the names to
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListProcessNamesTest,
    testing::Values(
        ListCase{
            "first_reported_spelling_wins_upper", {{1, "A.EXE"}, {2, "b.exe"}, {3, "a.exe"}}, {}, {"A.EXE", "b.exe"}},
        ListCase{
            "first_reported_spelling_wins_lower", {{1, "a.exe"}, {2, "b.exe"}, {3, "A.EXE"}}, {}, {"a.exe", "b.exe"}},
        ListCase{"only_exe_names", {{1, "bash"}, {2, "game.Exe"}, {3, "x.exe.txt"}}, {}, {"game.Exe"}},
        ListCase{"shorter_prefix_first", {{1, "a.exe.exe"}, {2, "a.exe"}, {3, "a.exe"}}, {}, {"a.exe", "a.exe.exe"}},
        ListCase{"byte_order_of_lower_cased_forms",
                 {{1, "\u00c9t\u00e9.exe"}, {2, "Zed.exe"}, {3, "_x.exe"}},
                 {},
                 {"_x.exe", "Zed.exe", "\u00c9t\u00e9.exe"}},  // "zed" sorts after "_"
        // Non-ASCII case differences are not reduced: the runs ignore ASCII case only.
        ListCase{
            "only_ascii_case_is_ignored", {{1, "\u00c9.exe"}, {2, "\u00e9.exe"}}, {}, {"\u00c9.exe", "\u00e9.exe"}},
        ListCase{"invalid_bytes_replaced", {{1, "g\xff.exe"}}, {}, {"g\ufffd.exe"}},
        ListCase{"extra_processes_listed_whatever_their_name",
                 {{1, "hollow_knight"}, {2, "bash"}, {3, "cs2.exe"}},
                 {1},
                 {"cs2.exe", "hollow_knight"}}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// The picker's command as a page calls it.
class ListProcessesCommandTest : public testing::Test {
protected:
    // Each call builds its own registry, so nothing registered by one call reaches the next.
    Result<Json> call(ProcessSourceFactory factory, ExtraProcessIds extra_ids = {}) {
        CommandRegistry commands;
        register_process_commands(commands, std::move(factory), std::move(extra_ids));
        return commands.dispatch("list_processes", Json::object());
    }
};

TEST_F(ListProcessesCommandTest, UsesAFreshSourcePerCall) {
    int created = 0;
    CommandRegistry commands;
    register_process_commands(commands, [&]() -> Result<std::unique_ptr<ProcessSource>> {
        // Counts factory runs: two dispatches must give two sources, so a list is never served
        // from an earlier call's source.
        ++created;
        auto source = std::make_unique<FakeProcessSource>();
        source->next = {{1, "b.exe"}, {2, "a.exe"}, {3, "native_game"}};
        return std::unique_ptr<ProcessSource>(std::move(source));
    });
    auto first = commands.dispatch("list_processes", Json::object());
    auto second = commands.dispatch("list_processes", Json::object());
    ASSERT_TRUE(first.ok());
    // native_game is missing because no extra ids were registered and its name has no .exe ending.
    EXPECT_EQ(*first, Json::parse(R"(["a.exe","b.exe"])"));
    EXPECT_EQ(created, 2);
}

TEST_F(ListProcessesCommandTest, ExtraProcessIdsAreAsked) {
    const auto listed = call(
        [] {
            auto source = std::make_unique<FakeProcessSource>();
            source->next = {{1, "b.exe"}, {2, "native_game"}, {3, "bash"}};
            return Result<std::unique_ptr<ProcessSource>>(std::unique_ptr<ProcessSource>(std::move(source)));
        },
        [] { return std::unordered_set<uint32_t>{2}; });
    // Pid 2 is in the extra set and is listed; bash, pid 3, is neither extra nor an .exe and is
    // dropped.
    EXPECT_EQ(*listed, Json::parse(R"(["b.exe","native_game"])"));
}

TEST_F(ListProcessesCommandTest, EmptyArrayWhenNoSourceCanBeCreated) {
    auto result = call([] { return Result<std::unique_ptr<ProcessSource>>(make_error("no /proc")); });
    // The factory's error does not reach the page: the command succeeds with an empty array.
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, Json::array());
}

}  // namespace
}  // namespace tavrel
