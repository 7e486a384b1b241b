/*
 * Checks where the app's data directory lies for a given environment. The variables come from a
 * map through a lookup callback, so the real environment of the test run has no influence.
 */
#include "app/data_dir.h"

#include <gtest/gtest.h>

#include <map>

namespace tavrel::shell {
namespace {

// The variables that are set, and the directory they should lead to.
struct DirCase {
    std::map<std::string, std::string> env;
    const char* expected;  // nullptr: an error
};

class DataDirectory : public testing::TestWithParam<DirCase> {};

TEST_P(DataDirectory, FollowsXdgAndTheAppId) {
    const auto env = GetParam().env;
    // An unset variable reads as an empty string, so the function under test cannot tell unset
    // from empty.
    const auto dir = data_directory("app.tavrel.desktop", [&](const char* name) {
        auto it = env.find(name);
        return it == env.end() ? std::string() : it->second;
    });
    if (GetParam().expected == nullptr) {
        EXPECT_FALSE(dir.ok());
    } else {
        ASSERT_TRUE(dir.ok()) << dir.error();
        EXPECT_EQ(dir->string(), GetParam().expected);
    }
}

// XDG_DATA_HOME wins over HOME when it is absolute; a relative value is ignored in favour of
// HOME/.local/share. With neither variable there is no directory to choose, hence an error.
INSTANTIATE_TEST_SUITE_P(Cases, DataDirectory,
                         testing::Values(DirCase{{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}},
                                                 "/data/app.tavrel.desktop"},
                                         DirCase{{{"HOME", "/home/u"}}, "/home/u/.local/share/app.tavrel.desktop"},
                                         DirCase{{{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/u"}},
                                                 "/home/u/.local/share/app.tavrel.desktop"},
                                         DirCase{{}, nullptr}));

}  // namespace
}  // namespace tavrel::shell
