// The update task against a real HTTP server on the loopback interface,
// through the shell's Qt network client.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <sstream>

#include "core/updater/minisign_tool.h"
#include "qt_http_client.h"
#include "update_runtime.h"
#include "updater/loopback_server.h"
#include "updater/update_test_support.h"
#include "fakes/fake_event_sink.h"
#include "fakes/fake_notifier.h"

namespace tavrel::testing {
namespace {

class UpdateOverHttp : public TwoKeySuite {
protected:

    void SetUp() override {
        config_ = UpdateConfig{server_.url(MANIFEST_PATH), key_->public_key_base64(), "0.2.1", "linux-x86_64"};
    }

    void offer(const std::string& version, const std::vector<uint8_t>& served, const std::string& signature) {
        offer_release(server_, version, served, signature);
    }

    CycleOutcome cycle() {
        UpdateTaskContext context{config_, state_, http_, events_, notifier_, errors_};
        return run_update_cycle(context);
    }

    std::string error_line() const { return errors_.str(); }

    const std::vector<uint8_t> installer_ = bytes_of("\x7f" "ELF Tavrel 0.3.0 \x00\x01\x02\xff");
    LoopbackServer server_;
    UpdateConfig config_;
    UpdateState state_;
    QtHttpClient http_;
    fakes::FakeEventSink events_;
    fakes::FakeNotifier notifier_;
    std::ostringstream errors_;
};

TEST_P(UpdateOverHttp, NewerReleaseIsDownloadedVerifiedStoredAndAnnounced) {
    offer("0.3.0", installer_, key_->sign(installer_, GetParam()));
    ASSERT_EQ(cycle(), CycleOutcome::announced) << error_line();

    auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, MANIFEST_PATH);
    EXPECT_EQ(requests[1].path, INSTALLER_PATH);
    EXPECT_EQ(requests[1].accept, "application/octet-stream");
    auto pending = state_.take();
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(pending->bytes, installer_);
    EXPECT_EQ(pending->release.notes, "Faster overlay");
    ASSERT_EQ(events_.events.size(), 1u);
    EXPECT_EQ(events_.events[0].first, "update-ready");
    EXPECT_EQ(events_.events[0].second, Json("0.3.0"));
    ASSERT_EQ(notifier_.posted.size(), 1u);
    EXPECT_EQ(notifier_.posted[0].body,
              "Version 0.3.0 is downloaded. Click the green arrow in Tavrel to restart and update.");
}

TEST_P(UpdateOverHttp, RejectedDownloadsAreNeverStoredOrAnnounced) {
    auto tampered = installer_;
    tampered[7] ^= 0x01;
    std::string good = key_->sign(installer_, GetParam());
    struct Case {
        const char* name;
        std::vector<uint8_t> served;
        std::string signature;
        const char* error;
    };
    const Case cases[] = {
        {"tampered bytes", tampered, good, "The update's signature does not match its content"},
        {"another key", installer_, other_key_->sign(installer_, GetParam()),
         "The update was signed with a different key than the one this build trusts"},
        {"forged trusted comment", installer_, with_forged_trusted_comment(good),
         "The update signature's trusted comment has been altered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors_.str("");
        offer("0.3.0", c.served, c.signature);
        EXPECT_EQ(cycle(), CycleOutcome::failed);
        EXPECT_EQ(error_line(), std::string("Tavrel: update check failed: ") + c.error + "\n");
        EXPECT_FALSE(state_.has_pending());
        EXPECT_TRUE(events_.events.empty());
        EXPECT_TRUE(notifier_.posted.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(BothAlgorithms, UpdateOverHttp,
                         ::testing::Values(SignatureAlgorithm::prehashed, SignatureAlgorithm::legacy),
                         [](const auto& info) {
                             return info.param == SignatureAlgorithm::prehashed ? "Prehashed" : "Legacy";
                         });

TEST_F(UpdateOverHttp, MissingInstallerGivesTheStatusText) {
    offer("0.3.0", installer_, key_->sign(installer_));
    server_.serve(INSTALLER_PATH, {404, bytes_of("not here"), ""});
    EXPECT_EQ(cycle(), CycleOutcome::failed);
    EXPECT_EQ(error_line(), "Tavrel: update check failed: Download request failed with status: 404\n");
    EXPECT_FALSE(state_.has_pending());
}

TEST_F(UpdateOverHttp, SameOrOlderReleaseIsNotDownloaded) {
    for (const char* version : {"0.2.1", "0.2.0"}) {
        offer(version, installer_, key_->sign(installer_));
        EXPECT_EQ(cycle(), CycleOutcome::up_to_date);
    }
    for (const auto& request : server_.requests()) EXPECT_EQ(request.path, MANIFEST_PATH);
    EXPECT_EQ(error_line(), "");
}

TEST_F(UpdateOverHttp, RedirectsMustKeepToTheHttpsRule) {
    offer("0.3.0", installer_, key_->sign(installer_));
    server_.serve(INSTALLER_PATH, {302, {}, "http://mirror.invalid/Tavrel.AppImage"});
    EXPECT_EQ(cycle(), CycleOutcome::failed);
    EXPECT_EQ(error_line(), "Tavrel: update check failed: Update URLs must use HTTPS: http://mirror.invalid/Tavrel.AppImage\n");

    errors_.str("");
    server_.serve(INSTALLER_PATH, {302, {}, server_.url("/mirror/Tavrel.AppImage")});
    server_.serve("/mirror/Tavrel.AppImage", {200, installer_, ""});
    EXPECT_EQ(cycle(), CycleOutcome::announced) << error_line();
}

TEST_F(UpdateOverHttp, UnreachableServerIsReported) {
    config_.endpoint = "http://127.0.0.1:1/downloads/latest.json";
    EXPECT_EQ(cycle(), CycleOutcome::failed);
    std::string line = error_line();
    EXPECT_TRUE(line.starts_with("Tavrel: update check failed: ")) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_TRUE(line.ends_with("\n"));
}

TEST_F(UpdateOverHttp, RuntimeThreadAnnouncesAndStopsPromptly) {
    offer("0.3.0", installer_, key_->sign(installer_));
    fakes::FakeEventSink events;
    QuickClock clock;
    UpdateRuntime runtime(config_, state_, http_, events, notifier_, &clock);
    runtime.start();
    auto received = events.wait_for_first();
    runtime.stop();  // returns although the next wait is six hours (here 21.6 s) long

    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].second, Json("0.3.0"));
    EXPECT_EQ(state_.pending_version(), "0.3.0");
    EXPECT_EQ(server_.requests().size(), 2u);
}

}  // namespace
}  // namespace tavrel::testing

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
