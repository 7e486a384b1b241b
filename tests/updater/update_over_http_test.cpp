// The update task against a real HTTP server on the loopback interface,
// through the shell's Qt network client.
#include <gtest/gtest.h>

#include <sodium.h>
#include <sys/resource.h>
#include <QCoreApplication>

#include <cstring>
#include <iostream>
#include <sstream>

#include "core/updater/minisign_tool.h"
#include "fakes/fake_event_sink.h"
#include "fakes/fake_notifier.h"
#include "qt_http_client.h"
#include "qt_install_system.h"
#include "update_runtime.h"
#include "updater/loopback_server.h"
#include "updater/update_test_support.h"

namespace tavrel::testing {
namespace {

class UpdateOverHttp : public TwoKeySuite {
protected:
    void SetUp() override {
        config_ = UpdateConfig{server_.url(MANIFEST_PATH), key_->public_key_base64(), "0.2.1", "linux-x86_64"};
        // Downloads go to the system's temp directory: this test's own.
        setenv("TMPDIR", temp_.path().c_str(), 1);
    }
    void TearDown() override { unsetenv("TMPDIR"); }

    void offer(const std::string& version, const std::vector<uint8_t>& served, const std::string& signature) {
        offer_release(server_, version, served, signature);
    }

    CycleOutcome cycle() {
        UpdateTaskContext context{config_, state_, http_, events_, notifier_, system_, errors_};
        return run_update_cycle(context);
    }

    std::vector<std::filesystem::path> temp_files() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(temp_.path())) files.push_back(entry.path());
        return files;
    }

    std::string error_line() const { return errors_.str(); }

    const std::vector<uint8_t> installer_ = bytes_of("!<arch>\nTavrel 0.3.0 \x00\x01\x02\xff");
    fakes::TempDir temp_;
    QtInstallSystem system_;
    LoopbackServer server_;
    UpdateConfig config_;
    UpdateState state_;
    QtHttpClient http_;
    fakes::FakeEventSink events_;
    fakes::FakeNotifier notifier_;
    std::ostringstream errors_;
};

TEST_P(UpdateOverHttp, NewerReleaseIsDownloadedVerifiedStoredAndAnnounced) {
    offer("0.3.0", installer_, key_->sign_release(installer_, "0.3.0", "linux-x86_64", GetParam()));
    ASSERT_EQ(cycle(), CycleOutcome::announced) << error_line();

    auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, MANIFEST_PATH);
    EXPECT_EQ(requests[1].path, INSTALLER_PATH);
    EXPECT_EQ(requests[1].accept, "application/octet-stream");
    auto pending = state_.take();
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(temp_files(), std::vector<std::filesystem::path>{pending->file});
    EXPECT_EQ(read_file(pending->file), installer_);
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
    std::string good = key_->sign_release(installer_, "0.3.0", "linux-x86_64", GetParam());
    struct Case {
        const char* name;
        std::vector<uint8_t> served;
        std::string signature;
        const char* error;
    };
    const Case cases[] = {
        {"tampered bytes", tampered, good, "The update's signature does not match its content"},
        {"another key", installer_, other_key_->sign_release(installer_, "0.3.0", "linux-x86_64", GetParam()),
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
        EXPECT_TRUE(temp_files().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(BothAlgorithms, UpdateOverHttp,
                         ::testing::Values(SignatureAlgorithm::prehashed, SignatureAlgorithm::legacy),
                         [](const auto& info) {
                             return info.param == SignatureAlgorithm::prehashed ? "Prehashed" : "Legacy";
                         });

TEST_F(UpdateOverHttp, MissingInstallerGivesTheStatusText) {
    offer("0.3.0", installer_, key_->sign_release(installer_, "0.3.0"));
    server_.serve(INSTALLER_PATH, {404, bytes_of("not here"), ""});
    EXPECT_EQ(cycle(), CycleOutcome::failed);
    EXPECT_EQ(error_line(), "Tavrel: update check failed: Download request failed with status: 404\n");
    EXPECT_FALSE(state_.has_pending());
    EXPECT_TRUE(temp_files().empty());
}

TEST_F(UpdateOverHttp, SameOrOlderReleaseIsNotDownloaded) {
    for (const char* version : {"0.2.1", "0.2.0"}) {
        offer(version, installer_, key_->sign_release(installer_, "0.3.0"));
        EXPECT_EQ(cycle(), CycleOutcome::up_to_date);
    }
    for (const auto& request : server_.requests()) EXPECT_EQ(request.path, MANIFEST_PATH);
    EXPECT_EQ(error_line(), "");
}

TEST_F(UpdateOverHttp, RedirectsMustKeepToTheHttpsRule) {
    offer("0.3.0", installer_, key_->sign_release(installer_, "0.3.0"));
    server_.serve(INSTALLER_PATH, {302, {}, "http://mirror.invalid/Tavrel.AppImage"});
    EXPECT_EQ(cycle(), CycleOutcome::failed);
    EXPECT_EQ(error_line(),
              "Tavrel: update check failed: Update URLs must use HTTPS: http://mirror.invalid/Tavrel.AppImage\n");

    errors_.str("");
    server_.serve(INSTALLER_PATH, {302, {}, server_.url("/mirror/Tavrel.AppImage")});
    server_.serve("/mirror/Tavrel.AppImage", {200, installer_, ""});
    EXPECT_EQ(cycle(), CycleOutcome::announced) << error_line();
}

// Peak resident memory of this process so far, in MiB.
long peak_memory_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

TEST_F(UpdateOverHttp, ALargePackageIsNeverHeldInMemory) {
    constexpr size_t PACKAGE_MIB = 64;
    std::vector<uint8_t> package(PACKAGE_MIB << 20);
    randombytes_buf(package.data(), package.size());
    std::memcpy(package.data(), "!<arch>\n", 8);
    offer("0.3.0", {}, key_->sign_release(package, "0.3.0"));
    server_.serve(INSTALLER_PATH, {200, std::move(package), ""});  // the server's copy is the only one

    const long before = peak_memory_mib();
    ASSERT_EQ(cycle(), CycleOutcome::announced) << error_line();
    const long growth = peak_memory_mib() - before;
    // Measured and printed; the bound is far from both outcomes: a download
    // held in memory grows the peak by at least the package's size.
    std::cout << "tavrel: downloading and verifying " << PACKAGE_MIB << " MiB raised the peak memory by " << growth
              << " MiB" << std::endl;
    EXPECT_LT(growth, static_cast<long>(PACKAGE_MIB / 4));
    EXPECT_EQ(std::filesystem::file_size(state_.take()->file), PACKAGE_MIB << 20);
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
    offer("0.3.0", installer_, key_->sign_release(installer_, "0.3.0"));
    fakes::FakeEventSink events;
    FirstWaitQuickClock clock;
    UpdateRuntime runtime(config_, state_, http_, events, notifier_, system_, &clock);
    runtime.start();
    auto received = events.wait_for_first();
    runtime.stop();  // returns although the next wait is six real hours long: a stop that waits hangs here

    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].second, Json("0.3.0"));
    EXPECT_EQ(state_.pending_version(), "0.3.0");
    EXPECT_EQ(server_.requests().size(), 2u);
}

}  // namespace
}  // namespace tavrel::testing

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // `--replace-file TARGET SOURCE`: one replacement and nothing else, for a
    // test that watches this process's system calls.
    if (argc == 4 && std::string_view(argv[1]) == "--replace-file") {
        auto replaced = tavrel::QtInstallSystem().replace_file(argv[2], argv[3]);
        if (!replaced) std::cerr << replaced.error() << std::endl;
        return replaced ? 0 : 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
