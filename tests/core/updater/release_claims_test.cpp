/*
 * Checks how the version, platform and digest are read from a tab-separated trusted comment, and
 * how they are then compared with the announced release, the content and the running build.
 * Parsing either yields all three claims or fails with one shared message, while the comparison
 * has a separate message for each kind of mismatch.
 */
#include <gtest/gtest.h>

#include "updater/release_claims.h"

namespace tavrel::testing {
namespace {

TEST(ReleaseClaims, ReadFromTheTrustedComment) {
    auto claims = parse_release_claims(
        "timestamp:1797000000\tfile:tavrel_0.3.0_amd64.deb\tversion:0.3.0\t"
        "platform:linux-x86_64\tsha256:ab12\thashed");
    ASSERT_TRUE(claims.ok()) << claims.error();
    EXPECT_EQ(claims->version, "0.3.0");
    EXPECT_EQ(claims->platform, "linux-x86_64");
    EXPECT_EQ(claims->sha256, "ab12");
}

TEST(ReleaseClaims, AnIncompleteOrAmbiguousCommentIsRefused) {
    // In turn: no claims, no digest, a key that merely starts with "version", a version given
    // twice, and an empty version. A duplicate is refused rather than settled by taking the first
    // or last.
    for (const char* comment : {
             "timestamp:1797000000\tfile:installer.bin\thashed",  // minisign's own comment
             "version:0.3.0\tplatform:linux-x86_64",
             "versions:0.3.0\tplatform:linux-x86_64\tsha256:ab12",
             "version:0.3.0\tversion:9.0.0\tplatform:linux-x86_64\tsha256:ab12",
             "version:\tplatform:linux-x86_64\tsha256:ab12",
         }) {
        auto claims = parse_release_claims(comment);
        ASSERT_FALSE(claims.ok()) << comment;
        EXPECT_EQ(claims.error(), "The update's signature does not name its version, platform and digest");
    }
}

TEST(ReleaseClaims, MustMatchThePackageAndBeNewerThanTheRunningBuild) {
    const ReleaseClaims claims{"0.3.0-rc.2", "linux-x86_64", "ab12"};
    // The fields are the platform, the announced version, the running version and the content's
    // digest.
    const ReleaseExpectation expected{"linux-x86_64", "0.3.0-rc.2", "0.3.0-rc.1", "ab12"};
    EXPECT_TRUE(check_release_claims(claims, expected).ok());
    struct Case {
        ReleaseExpectation expected;
        const char* error;
    };
    // Each case breaks one check. A pre-release sorts before its release, so 0.3.0-rc.2 is not
    // newer than 0.3.0. The last case runs 0.2.1, which leaves the announced version as the only
    // mismatch.
    const Case cases[] = {
        {{"windows-x86_64", "0.3.0-rc.2", "0.3.0-rc.1", "ab12"},
         "The update is signed for linux-x86_64, not for windows-x86_64"},
        {{"linux-x86_64", "0.3.0-rc.2", "0.3.0-rc.1", "cd34"}, "The update's signed digest does not match its content"},
        {{"linux-x86_64", "0.3.0-rc.2", "0.3.0-rc.2", "ab12"},
         "The update's signed version 0.3.0-rc.2 is not newer than 0.3.0-rc.2"},
        {{"linux-x86_64", "0.3.0-rc.2", "0.3.0", "ab12"},
         "The update's signed version 0.3.0-rc.2 is not newer than 0.3.0"},
        {{"linux-x86_64", "0.3.0", "0.2.1", "ab12"},
         "The release manifest announces 0.3.0 but the update is signed as 0.3.0-rc.2"},
    };
    for (const auto& c : cases) EXPECT_EQ(check_release_claims(claims, c.expected).error(), c.error);
}

}  // namespace
}  // namespace tavrel::testing
