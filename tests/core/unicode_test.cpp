/*
 * Checks the Unicode text helpers on white space, case and malformed bytes that plain ASCII
 * handling would get wrong.
 */
#include "common/unicode.h"

#include <gtest/gtest.h>

namespace tavrel {
namespace {

struct TrimCase {
    const char* input;
    const char* expected;
};

class TrimUnicodeTest : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimUnicodeTest, RemovesUnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(trim_unicode(GetParam().input), GetParam().expected);
}

// Only the ends are trimmed, so the space within `a b` stays. Input made of white space alone
// becomes empty.
INSTANTIATE_TEST_SUITE_P(Cases, TrimUnicodeTest,
                         testing::Values(TrimCase{"  game.exe  ", "game.exe"}, TrimCase{"\t\n", ""},
                                         TrimCase{"\u3000game.exe\u00a0",
                                                  "game.exe"},                // ideographic and no-break space
                                         TrimCase{"\u2003a b\u2028", "a b"},  // em space, line separator
                                         TrimCase{"", ""}, TrimCase{"x", "x"}));

TEST(UnicodeTest, LowerCasingUsesTheFullMapping) {
    EXPECT_EQ(to_lower_unicode("GAME.EXE"), "game.exe");
    EXPECT_EQ(to_lower_unicode("\u00c9LDEN"), "\u00e9lden");
    // The result is longer than one character, so lower-casing cannot be done one code point for
    // one.
    EXPECT_EQ(to_lower_unicode("\u0130"), "i\u0307");  // dotted capital I lowers to two code points
}

TEST(UnicodeTest, InvalidSequencesBecomeReplacementCharacters) {
    // The literal is split because `b` is a hex digit and would be read as part of `\xff`. The one
    // bad byte becomes U+FFFD, three bytes in UTF-8, and its neighbours stay.
    EXPECT_EQ(sanitize_utf8(std::string("a\xff"
                                        "b")),
              "a\xef\xbf\xbd"
              "b");
}

}  // namespace
}  // namespace tavrel
