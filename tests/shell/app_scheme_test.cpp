#include "web/app_scheme.h"

#include <gtest/gtest.h>

#include <set>

namespace tavrel::shell {
namespace {

const std::set<QString> BUNDLE{"index.html", "app/index.html", "app/settings/index.html", "overlay/index.html",
                               "assets/app-1a2b.js", "404.html"};

bool in_bundle(const QString& file) { return BUNDLE.count(file) > 0; }

struct ResolveCase {
    const char* path;
    const char* file;  // nullptr: not found
};

class ResolveBundleFile : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveBundleFile, AnswersLikeAStaticSite) {
    const std::optional<QString> file = resolve_bundle_file(GetParam().path, in_bundle);
    if (GetParam().file == nullptr) {
        EXPECT_FALSE(file.has_value()) << file->toStdString();
    } else {
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->toStdString(), GetParam().file);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ResolveBundleFile,
                         testing::Values(ResolveCase{"/", "index.html"}, ResolveCase{"", "index.html"},
                                         ResolveCase{"/app/", "app/index.html"}, ResolveCase{"/app", "app/index.html"},
                                         ResolveCase{"/app/settings/", "app/settings/index.html"},
                                         ResolveCase{"/overlay/", "overlay/index.html"},
                                         ResolveCase{"/assets/app-1a2b.js", "assets/app-1a2b.js"},
                                         ResolveCase{"/assets/gone.js", nullptr}, ResolveCase{"/nope/", nullptr},
                                         ResolveCase{"/app/../../etc/passwd", nullptr}));

TEST(NotFoundPage, PrefersTheBundlesOwnPage) {
    EXPECT_EQ(not_found_page(in_bundle).toStdString(), "404.html");
    EXPECT_EQ(not_found_page([](const QString& file) { return file == "index.html"; }).toStdString(), "index.html");
}

TEST(AppOrigin, IsOnlyTheAppHostOnTheAppScheme) {
    EXPECT_TRUE(is_app_origin(app_url("app/")));
    EXPECT_EQ(app_url("overlay/").toString().toStdString(), "tavrel://app/overlay/");
    EXPECT_FALSE(is_app_origin(QUrl("tavrel://other/app/")));
    EXPECT_FALSE(is_app_origin(QUrl("tavrel://app:8080/")));
    EXPECT_FALSE(is_app_origin(QUrl("https://app/")));
}

}  // namespace
}  // namespace tavrel::shell
