/*
 * Checks the updater's text handling: version order, RFC 3339 times, the release manifest and
 * which URLs may be used. The tests are mostly tables, one row per rule, with the row's input or
 * name attached to a failure so that the broken rule can be told from the output. Parsers report
 * bad input through their return value, so each parse is checked for success before its value is
 * used, except in the equality test, whose inputs are all valid.
 */
#include <gtest/gtest.h>

#include "updater/http_client.h"
#include "updater/manifest.h"
#include "updater/semver.h"

namespace tavrel {
namespace {

struct VersionOrder {
    const char* lower;
    const char* higher;
};

TEST(SemVer, PrecedenceFollowsTheRules) {
    // Each row isolates one rule. 0.2.9 sorts below 0.2.10 because the parts compare as numbers,
    // where text order would put 9 after 1; beta.2 and beta.11 show the same inside a pre-release.
    // A pre-release sorts below its own release but above the previous one, so 0.2.1 < 0.2.2-rc.1
    // < 0.2.2.
    const VersionOrder cases[] = {
        {"0.2.1", "0.2.2"},
        {"0.2.1", "0.3.0"},
        {"0.2.1", "1.0.0"},
        {"0.2.9", "0.2.10"},
        {"1.0.0-alpha", "1.0.0"},
        {"1.0.0-alpha", "1.0.0-alpha.1"},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta"},
        {"1.0.0-alpha.beta", "1.0.0-beta"},
        {"1.0.0-beta", "1.0.0-beta.2"},
        {"1.0.0-beta.2", "1.0.0-beta.11"},
        {"1.0.0-beta.11", "1.0.0-rc.1"},
        {"1.0.0-rc.1", "1.0.0"},
        {"0.2.1", "0.2.2-rc.1"},
        {"0.2.1-rc.9", "0.2.1"},
    };
    for (const auto& [lower, higher] : cases) {
        auto a = parse_semver(lower);
        auto b = parse_semver(higher);
        // The comparisons dereference both results, so a failed parse has to end the test here.
        ASSERT_TRUE(a.ok() && b.ok()) << lower << " / " << higher;
        EXPECT_LT(compare_semver(*a, *b), 0) << lower << " < " << higher;
        // The swapped order is checked too, since a comparison that always answered "less" would
        // pass the first check alone.
        EXPECT_GT(compare_semver(*b, *a), 0) << higher << " > " << lower;
    }
}

TEST(SemVer, EqualPrecedenceIgnoresBuildAndPrefix) {
    // A leading v and anything after a plus sign have no say in the order, even when both sides
    // carry different build text. The fields lower and higher serve only as a left and a right
    // side here.
    const VersionOrder cases[] = {
        {"0.2.1", "0.2.1"}, {"0.2.1", "v0.2.1"}, {"0.2.1+build.7", "0.2.1"}, {"1.0.0-rc.1+a", "1.0.0-rc.1+b"}};
    for (const auto& [left, right] : cases) {
        EXPECT_EQ(compare_semver(*parse_semver(left), *parse_semver(right)), 0) << left << " = " << right;
    }
}

TEST(SemVer, RejectsMalformedText) {
    // Exactly three numeric parts are needed, with no leading zeros and no empty pre-release or
    // build part. The twenty-digit major number is above 18446744073709551615, the largest 64-bit
    // value, so overflow has to be reported and not wrapped.
    for (const char* text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.3-", "1.2.3-01", "1.2.3-a..b",
                             "1.2.3+", "1.2.3-a b", "a.b.c", "1.2.-3", " 1.2.3", "99999999999999999999.0.0"}) {
        auto parsed = parse_semver(text);
        ASSERT_FALSE(parsed.ok()) << text;
        // The message quotes the input unchanged, so a stray space stays visible in it.
        EXPECT_EQ(parsed.error(), std::string("Invalid version: \"") + text + "\"");
    }
}

TEST(Rfc3339, AcceptsDateTimesWithZonesAndFractions) {
    struct Case {
        const char* text;
        int64_t epoch_seconds;
    };
    // The rows ending in 1797225406 all name one instant. 07:16:46+02:00 loses two hours and
    // 23:16:46-06:00 gains six, which carries it into the next day; both give 05:16:46Z. Fractions
    // are dropped, and lower-case t and z or a space in place of T are accepted.
    const Case cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2026-12-14T05:16:46Z", 1797225406},
        {"2026-12-14T07:16:46+02:00", 1797225406},
        {"2026-12-14t05:16:46.123456z", 1797225406},
        {"2026-12-13T23:16:46-06:00", 1797225406},
        {"2024-02-29T00:00:00Z", 1709164800},
        {"2026-12-14 05:16:46Z", 1797225406},
    };
    for (const auto& [text, expected] : cases) {
        auto parsed = parse_rfc3339(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(*parsed, expected) << text;
    }
}

TEST(Rfc3339, RejectsOtherForms) {
    // Dates are checked against the calendar: 2025 has no 29 February and April has no 31st. A
    // zone is required, its offset needs the colon, a fraction needs at least one digit, and text
    // after the zone is refused.
    for (const char* text :
         {"", "2026-12-14", "2026-12-14T05:16:46", "2026-13-01T00:00:00Z", "2025-02-29T00:00:00Z",
          "2026-04-31T00:00:00Z", "2026-12-14T24:00:00Z", "2026-12-14T05:60:00Z", "2026-12-14T05:16:46.Z",
          "2026-12-14T05:16:46+0200", "2026-12-14T05:16:46Z trailing", "14/12/2026 05:16", "2026-1-14T05:16:46Z"}) {
        EXPECT_FALSE(parse_rfc3339(text).has_value()) << text;
    }
}

struct ManifestCase {
    const char* name;
    const char* json;
    const char* version;  // nullptr: an error is expected
    const char* url;      // or the expected error text
    const char* signature;
};

TEST(Manifest, ReadsTheReleaseForThisPlatform) {
    // The rows show the order of choice: the entry for the platform asked for, then the top-level
    // url and signature, then an error. A name stands in for a missing version, and its leading v
    // is kept in the result.
    const ManifestCase cases[] = {
        {"platform entry wins",
         R"({"version":"0.3.0","notes":"n","pub_date":"2026-12-01T10:00:00Z","url":"https://top","signature":"TOP",
             "platforms":{"linux-x86_64":{"url":"https://lin","signature":"LIN"},
                          "windows-x86_64":{"url":"https://win","signature":"WIN"}}})",
         "0.3.0", "https://lin", "LIN"},
        {"top level when no platforms", R"({"version":"0.3.0","url":"https://top","signature":"TOP"})", "0.3.0",
         "https://top", "TOP"},
        {"top level when this platform is missing",
         R"({"version":"0.3.0","url":"https://top","signature":"TOP",
             "platforms":{"windows-x86_64":{"url":"https://win","signature":"WIN"}}})",
         "0.3.0", "https://top", "TOP"},
        {"name instead of version", R"({"name":"v0.4.0-beta.1","url":"https://top","signature":"S"})", "v0.4.0-beta.1",
         "https://top", "S"},
        {"other members ignored", R"({"version":"1.0.0","url":"u","signature":"s","extra":[1,2]})", "1.0.0", "u", "s"},
        {"no entry at all",
         R"({"version":"0.3.0","platforms":{"windows-x86_64":{"url":"https://win","signature":"WIN"}}})", nullptr,
         "The release has no download for platform linux-x86_64", nullptr},
        {"entry without signature", R"({"version":"0.3.0","platforms":{"linux-x86_64":{"url":"https://lin"}}})",
         nullptr, "The release's entry for linux-x86_64 lacks a url or signature", nullptr},
        {"bad pub_date", R"({"version":"0.3.0","pub_date":"yesterday","url":"u","signature":"s"})", nullptr,
         "The release's pub_date is not an RFC 3339 date-time: yesterday", nullptr},
        {"pub_date of the wrong type", R"({"version":"0.3.0","pub_date":20261201,"url":"u","signature":"s"})", nullptr,
         "The release manifest's pub_date is not a string", nullptr},
        {"no version", R"({"url":"u","signature":"s"})", nullptr, "The release manifest has no version", nullptr},
        {"not JSON", "<html>", nullptr, "The release manifest is not a valid JSON object", nullptr},
        {"not an object", "[1]", nullptr, "The release manifest is not a valid JSON object", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto release = parse_manifest(c.json, "linux-x86_64");
        // Error rows stop here, as a failed release has no fields to compare; their signature is
        // never read.
        if (c.version == nullptr) {
            ASSERT_FALSE(release.ok());
            EXPECT_EQ(release.error(), c.url);
            continue;
        }
        ASSERT_TRUE(release.ok()) << release.error();
        EXPECT_EQ(release->version, c.version);
        EXPECT_EQ(release->url, c.url);
        EXPECT_EQ(release->signature, c.signature);
    }
}

// Notes and date come back as written: the date is checked for form, but its fraction and offset
// are not converted.
TEST(Manifest, KeepsNotesAndDate) {
    auto release = parse_manifest(
        R"({"version":"0.3.0","notes":"Faster overlay","pub_date":"2026-12-01T10:00:00.5+01:00","url":"u","signature":"s"})",
        "windows-x86_64");
    ASSERT_TRUE(release.ok());
    EXPECT_EQ(release->notes, "Faster overlay");
    EXPECT_EQ(release->pub_date, "2026-12-01T10:00:00.5+01:00");
}

TEST(UpdateUrl, HttpsEverywherePlainHttpOnlyToLoopback) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://downloads.example.org/downloads/latest.json", true},
        {"HTTPS://downloads.example.org/x", true},
        {"http://127.0.0.1:8080/latest.json", true},
        {"http://127.1.2.3/latest.json", true},
        {"http://localhost:9/x", true},
        {"http://LOCALHOST/x", true},
        {"http://[::1]:8080/x", true},
        {"http://example.org/latest.json", false},
        {"http://127.0.0.1.evil.example/x", false},
        {"http://localhost.evil.example/x", false},
        {"http://127.0.0.1@evil.example/x", false},
        {"http://evil.example@127.0.0.1/x", true},
        {"http://10.0.0.1/x", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///tmp/x", false},
        {"https://", false},
        {"", false},
    };
    for (const auto& [url, allowed] : cases) EXPECT_EQ(update_url_allowed(url), allowed) << url;
}

}  // namespace
}  // namespace tavrel
