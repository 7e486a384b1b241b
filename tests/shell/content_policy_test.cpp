#include "web/content_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel::shell {
namespace {

TEST(ContentPolicy, AllowsOnlyTheAppAndTheCloudHostToBeReached) {
    const QString policy = content_security_policy("https://abc.supabase.co", {"'sha256-AAAA'", "'sha256-BBBB'"});
    EXPECT_EQ(policy.toStdString(),
              "default-src 'self'; script-src 'self' 'sha256-AAAA' 'sha256-BBBB'; style-src 'self' 'unsafe-inline'; "
              "img-src 'self' data: blob: https://static-cdn.jtvnw.net; font-src 'self' data:; "
              "connect-src 'self' https://abc.supabase.co https://*.abc.supabase.co wss://abc.supabase.co "
              "wss://*.abc.supabase.co; base-uri 'self'; form-action 'self'");
}

struct CloudCase {
    const char* cloud_url;
    const char* connect_src;
};

class ConnectSources : public testing::TestWithParam<CloudCase> {};

TEST_P(ConnectSources, FollowTheCloudSetting) {
    const std::string policy = content_security_policy(GetParam().cloud_url).toStdString();
    EXPECT_NE(policy.find(std::string("connect-src ") + GetParam().connect_src + ";"), std::string::npos) << policy;
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectSources,
                         testing::Values(CloudCase{"", "'self'"}, CloudCase{"not a url", "'self'"},
                                         CloudCase{"http://127.0.0.1:54321",
                                                   "'self' http://127.0.0.1:54321 ws://127.0.0.1:54321"},
                                         CloudCase{"ftp://files.example.com", "'self'"}));

struct ScriptCase {
    const char* html;
    std::vector<std::string> hashes;
};

class InlineScripts : public testing::TestWithParam<ScriptCase> {};

TEST_P(InlineScripts, AreNamedByTheHashOfTheirText) {
    std::vector<std::string> hashes;
    for (const QString& hash : inline_script_hashes(GetParam().html)) hashes.push_back(hash.toStdString());
    EXPECT_EQ(hashes, GetParam().hashes);
}

// The digests are those of "a()", "\nb()\n" and "x\ny" (sha256, base64).
INSTANTIATE_TEST_SUITE_P(
    Cases, InlineScripts,
    testing::Values(ScriptCase{"<head><title>none</title></head><script src=\"/a.js\"></script>", {}},
                    ScriptCase{"<head><script>a()</script><SCRIPT type=\"module\">\nb()\n</script ></head>",
                               {"'sha256-qVpDBgj7bpq5hMAcGp3AOc79J3Y1Z4HvySTwKrWDoy4='",
                                "'sha256-NlXKTQe8YfLmZqnEm5aXK1Lb/1wWgkKgNs+lNRY6yOo='"}},
                    ScriptCase{"<script type=\"module\" src=\"/m.js\"></script><script>x\r\ny</script>",
                               {"'sha256-mrneJXaKwXIjXhGbdjYuzdrTOHj+mneSzd2+RyNvmoc='"}}));

struct MetaCase {
    const char* html;
    const char* expected;
};

class PolicyMeta : public testing::TestWithParam<MetaCase> {};

TEST_P(PolicyMeta, GoesFirstInTheHead) {
    EXPECT_EQ(with_policy_meta(GetParam().html, "default-src 'self'").toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PolicyMeta,
    testing::Values(
        MetaCase{"<html><head><script src=\"/a.js\"></script></head></html>",
                 "<html><head><meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'\">"
                 "<script src=\"/a.js\"></script></head></html>"},
        MetaCase{"<HEAD lang=\"en\"><title>x</title>",
                 "<HEAD lang=\"en\"><meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'\">"
                 "<title>x</title>"},
        MetaCase{
            "<header>no head</header>",
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'\"><header>no head</header>"}));

TEST(PolicyMeta, EscapesTheContentAttribute) {
    const QByteArray html = with_policy_meta("<head>", "a \"b\" <c>");
    EXPECT_EQ(html.toStdString(),
              "<head><meta http-equiv=\"Content-Security-Policy\" content=\"a &quot;b&quot; &lt;c&gt;\">");
}

}  // namespace
}  // namespace tavrel::shell
