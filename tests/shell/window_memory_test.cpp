/*
 * Checks that a remembered window survives being written to JSON and read back, and that unusable
 * text gives no window instead of a partial one.
 */
#include "windows/window_memory.h"

#include <gtest/gtest.h>

namespace tavrel::shell {
namespace {

// The negative y matters: a window can lie above the origin on a desktop with several screens.
TEST(RememberedWindow, RoundTripsThroughItsFile) {
    const RememberedWindow state{QRect(10, -20, 900, 700), true, false};
    EXPECT_EQ(remembered_window_from_json(to_json_text(state)), state);
}

class UnreadableMemory : public testing::TestWithParam<const char*> {};

TEST_P(UnreadableMemory, IsIgnored) { EXPECT_FALSE(remembered_window_from_json(GetParam()).has_value()); }

// Besides broken JSON this covers a missing height, a width of zero and a number given as a
// string.
INSTANTIATE_TEST_SUITE_P(Cases, UnreadableMemory,
                         testing::Values("", "not json", "[1,2]", R"({"x":1,"y":2,"width":3})",
                                         R"({"x":1,"y":2,"width":0,"height":10})",
                                         R"({"x":"1","y":2,"width":3,"height":4})"));

}  // namespace
}  // namespace tavrel::shell
