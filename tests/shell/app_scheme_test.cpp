/*
 * Checks how request paths on the app scheme become file names in the web bundle, which page
 * answers for a missing file and which URLs count as the app's origin. The resolver gets the
 * bundle as a predicate, so these tests need no real resources: one predicate looks names up in a
 * fixed set, another imitates a resource lookup that resolves dot segments. A path without a file
 * must give nullopt.
 */
#include "web/app_scheme.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QUrl>

#include <set>

namespace tavrel::shell {
namespace {

const std::set<QString> BUNDLE{"index.html",         "app/index.html",     "app/settings/index.html",
                               "overlay/index.html", "assets/app-1a2b.js", "404.html"};

bool in_bundle(const QString& file) { return BUNDLE.count(file) > 0; }

// A request path and the bundle file that should answer it.
struct ResolveCase {
    const char* path;
    const char* file;  // nullptr: not found
};

class ResolveBundleFile : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveBundleFile, AnswersLikeAStaticSite) {
    const std::optional<QString> file = resolve_bundle_file(GetParam().path, in_bundle);
    if (GetParam().file == nullptr) {
        // The streamed text is evaluated only when the expectation fails, so the empty optional is
        // not read in a passing case.
        EXPECT_FALSE(file.has_value()) << file->toStdString();
    } else {
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->toStdString(), GetParam().file);
    }
}

// Directories resolve to their index.html with or without the final slash, and an empty path
// counts as the root. A missing asset stays missing instead of falling back to a page.
INSTANTIATE_TEST_SUITE_P(Cases, ResolveBundleFile,
                         testing::Values(ResolveCase{"/", "index.html"}, ResolveCase{"", "index.html"},
                                         ResolveCase{"/app/", "app/index.html"}, ResolveCase{"/app", "app/index.html"},
                                         ResolveCase{"/app/settings/", "app/settings/index.html"},
                                         ResolveCase{"/overlay/", "overlay/index.html"},
                                         ResolveCase{"/assets/app-1a2b.js", "assets/app-1a2b.js"},
                                         ResolveCase{"/assets/gone.js", nullptr}, ResolveCase{"/nope/", nullptr},
                                         ResolveCase{"/app/../../etc/passwd", nullptr}));

// The resource engine as it behaves on Windows: backslashes are separators
// and dot segments are resolved, so a name can climb out of ":/web" to the
// shell's own resources.
bool in_resources_seen_from_windows(const QString& file) {
    // For "..\shell/internals.js" the joined name ":/web/../shell/internals.js" is cleaned to
    // ":/shell/internals.js", which lies outside the bundle yet exists for this predicate.
    const QString resolved = QDir::cleanPath(QStringLiteral(":/web/") + QString(file).replace('\\', '/'));
    return resolved == QLatin1String(":/web/index.html") || resolved == QLatin1String(":/shell/internals.js");
}

TEST(ResolveBundleFile, RefusesNamesThatCouldClimbOutOfTheBundle) {
    // Shows first that the predicate accepts an ordinary name, so the refusals below do not come
    // from a predicate that rejects everything.
    ASSERT_EQ(resolve_bundle_file("/index.html", in_resources_seen_from_windows), QStringLiteral("index.html"));
    // The first two would reach internals.js if passed to the predicate as they are; the third
    // would climb only if its percent signs were decoded once more.
    const char* climbing[] = {
        "/..\\shell/internals.js",  // tavrel://app/..%5Cshell/internals.js
        "/app\\..\\..\\shell\\internals.js",
        "/%2e%2e/shell/internals.js",  // tavrel://app/%252e%252e/… decoded once
    };
    for (const char* path : climbing) {
        EXPECT_EQ(resolve_bundle_file(path, in_resources_seen_from_windows), std::nullopt) << path;
    }
    // QUrl::path() decodes %5C to a backslash, so the resolver sees the same text as in the first
    // case above.
    const QUrl encoded(QStringLiteral("tavrel://app/..%5Cshell/internals.js"));
    EXPECT_EQ(resolve_bundle_file(encoded.path(), in_resources_seen_from_windows), std::nullopt);
}

TEST(NotFoundPage, PrefersTheBundlesOwnPage) {
    EXPECT_EQ(not_found_page(in_bundle).toStdString(), "404.html");
    // A bundle without 404.html falls back to its index page.
    EXPECT_EQ(not_found_page([](const QString& file) { return file == "index.html"; }).toStdString(), "index.html");
}

// Scheme, host and port all count: another host, an added port or https with the same host name
// each make a different origin.
TEST(AppOrigin, IsOnlyTheAppHostOnTheAppScheme) {
    EXPECT_TRUE(is_app_origin(app_url("app/")));
    EXPECT_EQ(app_url("overlay/").toString().toStdString(), "tavrel://app/overlay/");
    EXPECT_FALSE(is_app_origin(QUrl("tavrel://other/app/")));
    EXPECT_FALSE(is_app_origin(QUrl("tavrel://app:8080/")));
    EXPECT_FALSE(is_app_origin(QUrl("https://app/")));
}

}  // namespace
}  // namespace tavrel::shell
