/*
 * Runs whole update cycles, and the loop around them, against fake HTTP, events, notifications and
 * clock, with real minisign signatures. A test offers a manifest and a package, runs a cycle, then
 * looks at its outcome, the requests made, the pending update, the announcements and the error
 * text. The fixture's members carry state from one cycle to the next within a test, so an update
 * left pending affects the cycles after it. Cases that share a test therefore have to end with
 * nothing kept.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "core/updater/minisign_tool.h"
#include "fakes/fake_event_sink.h"
#include "fakes/fake_http_client.h"
#include "fakes/fake_install_system.h"
#include "fakes/fake_notifier.h"
#include "fakes/manual_clock.h"
#include "updater/update_task.h"

namespace tavrel::testing {
namespace {

// Both URLs use HTTPS because the updater refuses anything else; they also serve as the route
// names in the fake client.
constexpr const char* ENDPOINT = "https://updates.test/downloads/latest.json";
constexpr const char* INSTALLER_URL = "https://updates.test/downloads/tavrel_0.3.0_amd64.deb";

class UpdateCycle : public ::testing::Test {
protected:
    // Making a key runs the minisign tool, so one key serves the whole suite.
    static void SetUpTestSuite() { key_ = new MinisignKey(); }
    static void TearDownTestSuite() { delete key_; }

    void SetUp() override {
        // The running build is 0.2.1 on linux-x86_64; the versions in the tests are older or newer
        // relative to that.
        config_ = UpdateConfig{ENDPOINT, key_->public_key_base64(), "0.2.1", "linux-x86_64"};
        // Downloads go to the fixture's own directory, which lets expect_nothing_kept() notice a
        // leftover file.
        system_.temp = temp_.path();
    }

    // Signed as the release script signs version `version` for Linux.
    std::string signed_as(const std::string& version, const std::vector<uint8_t>& bytes = {}) {
        // Empty `bytes` stands for installer_, so this helper cannot sign empty content.
        return key_->sign_release(bytes.empty() ? installer_ : bytes, version);
    }

    // The version, the served bytes and the signature are independent arguments, so a test can
    // make any one of them disagree with the others.
    void offer(const std::string& version, const std::vector<uint8_t>& served, const std::string& signature) {
        Json manifest = {{"version", version},
                         {"pub_date", "2026-12-01T10:00:00Z"},
                         {"platforms", {{"linux-x86_64", {{"url", INSTALLER_URL}, {"signature", signature}}}}}};
        http_.serve(ENDPOINT, bytes_of(manifest.dump()));
        http_.serve(INSTALLER_URL, served);
    }

    CycleOutcome cycle() {
        // The context is built anew for each call, so a change a test makes to config_ takes
        // effect in the next cycle.
        UpdateTaskContext context{config_, state_, http_, events_, notifier_, system_, errors_};
        return run_update_cycle(context);
    }

    // A refused update must leave no pending entry, no event, no notification and no file, not
    // even a partial or rejected download.
    void expect_nothing_kept() {
        EXPECT_FALSE(state_.has_pending());
        EXPECT_TRUE(events_.events.empty());
        EXPECT_TRUE(notifier_.posted.empty());
        EXPECT_TRUE(std::filesystem::is_empty(temp_.path()));
    }

    static MinisignKey* key_;
    const std::vector<uint8_t> installer_ = bytes_of("!<arch>\ndebian-binary the new release");
    fakes::TempDir temp_;
    fakes::FakeInstallSystem system_;
    UpdateConfig config_;
    UpdateState state_;
    fakes::FakeHttpClient http_;
    fakes::FakeEventSink events_;
    fakes::FakeNotifier notifier_;
    std::ostringstream errors_;
};
MinisignKey* UpdateCycle::key_ = nullptr;

TEST_F(UpdateCycle, NewerReleaseIsDownloadedVerifiedStoredAndAnnounced) {
    offer("0.3.0", installer_, signed_as("0.3.0"));
    EXPECT_EQ(cycle(), CycleOutcome::announced);

    // The manifest comes first, then the package.
    ASSERT_EQ(http_.requests.size(), 2u);
    EXPECT_EQ(http_.requests[1].url, INSTALLER_URL);
    EXPECT_EQ(http_.requests[1].accept, "application/octet-stream");
    // take() hands over the pending update and empties the slot.
    auto pending = state_.take();
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(pending->release.version, "0.3.0");
    EXPECT_EQ(read_file(pending->file), installer_);
    EXPECT_EQ(pending->file.parent_path(), temp_.path());
    ASSERT_EQ(events_.events.size(), 1u);
    EXPECT_EQ(events_.events[0].first, "update-ready");
    EXPECT_EQ(events_.events[0].second, Json("0.3.0"));
    ASSERT_EQ(notifier_.posted.size(), 1u);
    EXPECT_EQ(notifier_.posted[0].title, "Tavrel update ready");
    EXPECT_EQ(notifier_.posted[0].body,
              "Version 0.3.0 is downloaded. Click the green arrow in Tavrel to restart and update.");
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(UpdateCycle, SameOrOlderVersionIsNotOffered) {
    // Against the running 0.2.1, "0.2.1-rc.1" is older because a pre-release sorts before its
    // release, and "v0.2.1" is equal because the leading v is ignored.
    for (const char* version : {"0.2.1", "0.2.0", "0.1.9", "0.2.1-rc.1", "v0.2.1"}) {
        SCOPED_TRACE(version);
        // Requests pile up across the loop, so they are cleared to make the count below apply to
        // this version alone.
        http_.requests.clear();
        // The signature names 0.3.0 on purpose: the manifest's version alone has to stop the cycle
        // before any download.
        offer(version, installer_, signed_as("0.3.0"));
        EXPECT_EQ(cycle(), CycleOutcome::up_to_date);
        ASSERT_EQ(http_.requests.size(), 1u);  // the manifest only, no download
        expect_nothing_kept();
    }
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(UpdateCycle, BadDownloadsAreReportedAndNeverKept) {
    MinisignKey other_key;
    auto tampered = installer_;
    // Turns the 'h' of "!<arch>" into 'H' and keeps the length.
    tampered[5] ^= 0x20;
    // The signature and the digest both fit installer_, so only the version or platform named in
    // the comment can be wrong.
    const auto comment_for = [&](const std::string& version, const std::string& platform) {
        return key_->sign(installer_, SignatureAlgorithm::prehashed, release_comment(version, platform, installer_));
    };
    struct Case {
        const char* name;
        std::function<void()> serve;
        const char* error;
    };
    // Where the signed version is 0.2.0 and the manifest says 0.3.0, two checks could object. The
    // expected text shows that the comparison with the running version comes before the one with
    // the manifest. This keeps an old, genuinely signed package from being offered under a higher
    // number.
    const Case cases[] = {
        {"tampered bytes", [&] { offer("0.3.0", tampered, signed_as("0.3.0")); },
         "The update's signature does not match its content"},
        {"a signature by another key", [&] { offer("0.3.0", installer_, other_key.sign_release(installer_, "0.3.0")); },
         "The update was signed with a different key than the one this build trusts"},
        {"signed as an older version", [&] { offer("0.3.0", installer_, signed_as("0.2.0")); },
         "The update's signed version 0.2.0 is not newer than 0.2.1"},
        {"signed as the running version", [&] { offer("0.3.0", installer_, signed_as("0.2.1")); },
         "The update's signed version 0.2.1 is not newer than 0.2.1"},
        {"manifest edited after signing", [&] { offer("0.4.0", installer_, signed_as("0.3.0")); },
         "The release manifest announces 0.4.0 but the update is signed as 0.3.0"},
        {"signed for another platform", [&] { offer("0.3.0", installer_, comment_for("0.3.0", "windows-x86_64")); },
         "The update is signed for windows-x86_64, not for linux-x86_64"},
        {"signed for another file",
         [&] {
             // The signature over installer_ is genuine; only the digest in the trusted comment
             // belongs to other bytes.
             auto other = bytes_of("!<arch>\nanother package");
             offer("0.3.0", installer_,
                   key_->sign(installer_, SignatureAlgorithm::prehashed,
                              release_comment("0.3.0", "linux-x86_64", other)));
         },
         "The update's signed digest does not match its content"},
        {"signed without claims", [&] { offer("0.3.0", installer_, key_->sign(installer_)); },
         "The update's signature does not name its version, platform and digest"},
        {"missing installer",
         [&] {
             offer("0.3.0", installer_, signed_as("0.3.0"));
             // The manifest still points at the package, but with its route gone the fake client
             // answers 404.
             http_.routes.erase(INSTALLER_URL);
         },
         "Download request failed with status: 404"},
        {"server error",
         [&] {
             offer("0.3.0", installer_, signed_as("0.3.0"));
             http_.serve(INSTALLER_URL, {}, 503);
         },
         "Download request failed with status: 503"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the text lets the comparison below demand exactly one error line for this case.
        errors_.str("");
        c.serve();
        EXPECT_EQ(cycle(), CycleOutcome::failed);
        EXPECT_EQ(errors_.str(), std::string("Tavrel: update check failed: ") + c.error + "\n");
        // This also guards the next case: an update left pending would block its cycle.
        expect_nothing_kept();
    }
}

TEST_F(UpdateCycle, ManifestProblemsAreReported) {
    struct Case {
        const char* name;
        const char* endpoint;
        int status;
        const char* body;
        const char* error;
    };
    // These manifests put url and signature at the top level instead of under "platforms". The
    // "\n" in the raw string is a JSON escape, so pub_date really holds a line break; the message
    // shows a space in its place and stays on one line.
    const Case cases[] = {
        {"unreachable manifest", ENDPOINT, 500, "", "Update check request failed with status: 500"},
        {"invalid manifest", ENDPOINT, 200, "{", "The release manifest is not a valid JSON object"},
        {"invalid version", ENDPOINT, 200, R"({"version":"next","url":"u","signature":"s"})",
         "Invalid version: \"next\""},
        {"text over two lines", ENDPOINT, 200, R"({"version":"0.3.0","pub_date":"a\nb","url":"u","signature":"s"})",
         "The release's pub_date is not an RFC 3339 date-time: a b"},
        {"plain HTTP endpoint", "http://updates.test/latest.json", 200, "{}",
         "Update URLs must use HTTPS: http://updates.test/latest.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors_.str("");
        config_.endpoint = c.endpoint;
        // The plain HTTP endpoint is served with status 200 too, so its failure can only come from
        // the rule on URLs, not from a missing route.
        http_.serve(c.endpoint, bytes_of(c.body), c.status);
        EXPECT_EQ(cycle(), CycleOutcome::failed);
        EXPECT_EQ(errors_.str(), std::string("Tavrel: update check failed: ") + c.error + "\n");
        expect_nothing_kept();
    }
}

TEST_F(UpdateCycle, InstallerOverPlainHttpIsRefused) {
    Json manifest = {{"version", "0.3.0"}, {"url", "http://mirror.test/x.AppImage"}, {"signature", signed_as("0.3.0")}};
    http_.serve(ENDPOINT, bytes_of(manifest.dump()));
    // The package is available at this address, so the refusal cannot be mistaken for a failed
    // download.
    http_.serve("http://mirror.test/x.AppImage", installer_);
    EXPECT_EQ(cycle(), CycleOutcome::failed);
    // Only the manifest was fetched; the package URL is refused before any request goes to it.
    EXPECT_EQ(http_.requests.size(), 1u);
    expect_nothing_kept();
}

TEST_F(UpdateCycle, PendingUpdateBlocksFurtherChecks) {
    offer("0.3.0", installer_, signed_as("0.3.0"));
    ASSERT_EQ(cycle(), CycleOutcome::announced);
    http_.requests.clear();
    // A newer release is now on offer, yet the cycles below must not notice it while 0.3.0 is
    // pending.
    offer("0.4.0", installer_, signed_as("0.4.0"));

    EXPECT_EQ(cycle(), CycleOutcome::still_pending);
    EXPECT_EQ(cycle(), CycleOutcome::still_pending);
    // Not even the manifest is requested while an update is pending.
    EXPECT_TRUE(http_.requests.empty());
    EXPECT_EQ(state_.pending_version(), "0.3.0");
    EXPECT_EQ(events_.events.size(), 1u);

    system_.remove_file(state_.take()->file);  // a failed install empties the slot
    // With the slot empty, the next cycle checks again and picks up 0.4.0.
    EXPECT_EQ(cycle(), CycleOutcome::announced);
    EXPECT_EQ(state_.pending_version(), "0.4.0");
}

TEST_F(UpdateCycle, LoopWaitsFifteenSecondsThenSixHours) {
    offer("0.3.0", installer_, signed_as("0.3.0"));
    fakes::ManualClock clock;
    int rounds = 0;
    UpdateTaskContext context{config_, state_, http_, events_, notifier_, system_, errors_};
    // The predicate is asked after each wait. It answers true for rounds 0, 1 and 2 and false at
    // the fourth call, which gives three cycles and four waits: 15 seconds, then three times 21600
    // seconds, or 6 hours.
    run_update_loop(context, clock, [&] { return rounds++ < 3; });

    using std::chrono::milliseconds;
    EXPECT_EQ(clock.sleeps, (std::vector<milliseconds>{std::chrono::seconds(15), std::chrono::seconds(21600),
                                                       std::chrono::seconds(21600), std::chrono::seconds(21600)}));
    EXPECT_EQ(http_.requests.size(), 2u);  // one check and download; then the update waits
    // The second and third cycles find the update still pending and announce nothing more.
    EXPECT_EQ(events_.events.size(), 1u);
}

TEST_F(UpdateCycle, LoopStoppedDuringTheFirstWaitChecksNothing) {
    fakes::ManualClock clock;
    UpdateTaskContext context{config_, state_, http_, events_, notifier_, system_, errors_};
    // The first wait comes before the predicate is asked, so one sleep is recorded even though no
    // cycle runs.
    run_update_loop(context, clock, [] { return false; });
    EXPECT_EQ(clock.sleeps.size(), 1u);
    EXPECT_TRUE(http_.requests.empty());
}

}  // namespace
}  // namespace tavrel::testing
