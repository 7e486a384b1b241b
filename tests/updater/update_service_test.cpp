// The shell's update service as the shell wires it: commands through the
// registry, the task on its own thread, a loopback release server.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/updater/minisign_tool.h"
#include "fakes/fake_app_control.h"
#include "fakes/fake_event_sink.h"
#include "fakes/fake_notifier.h"
#include "update_service.h"
#include "updater/update_test_support.h"

namespace tavrel::testing {
namespace {

// Runs the update service against a loopback server offering a signed release, and talks to it by
// command name through the registry. Each test puts the release on offer, builds the service,
// registers its commands, then starts it and stops it. What was found comes back by two ways, the
// event sink and the pending command. Downloads land in the fixture's temporary directory, so
// whether it is empty shows if a package is being kept.
class UpdateServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("APPIMAGE");
        // The emptiness checks on temp_ mean something only while temporary files are directed
        // there. setenv copies the string, so the pointer need not outlive the call.
        setenv("TMPDIR", temp_.path().c_str(), 1);
    }
    void TearDown() override { unsetenv("TMPDIR"); }

    // As the build carries it: the platform is the install's to say.
    UpdateConfig config() { return {server_.url(MANIFEST_PATH), key_.public_key_base64(), "0.2.1", ""}; }

    Result<Json> call(const std::string& name) { return commands_.dispatch(name, Json::object()); }

    MinisignKey key_;
    fakes::TempDir temp_;
    LoopbackServer server_;
    const std::vector<uint8_t> installer_ = bytes_of("!<arch>\nTavrel 0.3.0");
    fakes::FakeEventSink events_;
    fakes::FakeNotifier notifier_;
    fakes::FakeAppControl app_;
    // Divides each wait by 1000, so a minute becomes 60 ms; a wait under one second rounds down to
    // zero.
    QuickClock clock_;
    CommandRegistry commands_;
};

TEST_F(UpdateServiceTest, AnnouncedUpdateIsPendingAndABuildFromSourceCannotInstallIt) {
    offer_release(server_, "0.3.0", installer_, key_.sign_release(installer_, "0.3.0"));
    UpdateService service(config(), events_, notifier_, app_, &clock_);
    register_update_commands(commands_, service.command_context());
    // Nothing has been looked for before start(), and that is a successful null, not an error.
    EXPECT_EQ(*call("update_pending"), Json(nullptr));

    service.start();
    auto received = events_.wait_for_first();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].first, "update-ready");
    EXPECT_EQ(*call("update_pending"), Json("0.3.0"));

    // The client names itself with the running version.
    EXPECT_EQ(server_.requests()[0].user_agent, "Tavrel/0.2.1");

    // The refused install also uses up the offer: pending returns to null, the package is deleted
    // and no exit is requested.
    auto installed = call("update_install");
    ASSERT_FALSE(installed.ok());
    EXPECT_EQ(installed.error(),
              "This copy of Tavrel was not installed from a package and cannot update itself. "
              "Please install the new version from the download page.");
    EXPECT_EQ(*call("update_pending"), Json(nullptr));
    EXPECT_TRUE(app_.exit_codes.empty());
    EXPECT_TRUE(std::filesystem::is_empty(temp_.path()));
    service.stop();
}

TEST_F(UpdateServiceTest, ADownloadNobodyInstalledGoesWithTheRun) {
    offer_release(server_, "0.3.0", installer_, key_.sign_release(installer_, "0.3.0"));
    UpdateService service(config(), events_, notifier_, app_, &clock_);
    register_update_commands(commands_, service.command_context());
    service.start();
    ASSERT_EQ(events_.wait_for_first().size(), 1u);
    EXPECT_FALSE(std::filesystem::is_empty(temp_.path()));
    // The package is there up to this call; stopping removes it and forgets the pending version.
    service.stop();
    EXPECT_TRUE(std::filesystem::is_empty(temp_.path()));
    EXPECT_EQ(*call("update_pending"), Json(nullptr));
}

TEST_F(UpdateServiceTest, WithoutAnEndpointNoTaskRuns) {
    offer_release(server_, "0.3.0", installer_, key_.sign_release(installer_, "0.3.0"));
    // With no configuration start() must send no request, although a release is being served.
    UpdateService service(std::nullopt, events_, notifier_, app_, &clock_);
    register_update_commands(commands_, service.command_context());
    service.start();
    clock_.stop();  // would end any wait at once
    service.stop();
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_EQ(*call("update_pending"), Json(nullptr));
    EXPECT_EQ(call("update_install").error(), "No update is ready");
}

}  // namespace
}  // namespace tavrel::testing
