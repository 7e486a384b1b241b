// The shell's update service as the shell wires it: commands through the
// registry, the task on its own thread, a loopback release server.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/updater/minisign_tool.h"
#include "update_service.h"
#include "updater/update_test_support.h"
#include "fakes/fake_app_control.h"
#include "fakes/fake_event_sink.h"
#include "fakes/fake_notifier.h"

namespace tavrel::testing {
namespace {

class UpdateServiceTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("APPIMAGE"); }

    UpdateConfig config() { return {server_.url(MANIFEST_PATH), key_.public_key_base64(), "0.2.1", "linux-x86_64"}; }

    Result<Json> call(const std::string& name) { return commands_.dispatch(name, Json::object()); }

    MinisignKey key_;
    LoopbackServer server_;
    const std::vector<uint8_t> installer_ = bytes_of("\x7f" "ELF Tavrel 0.3.0");
    fakes::FakeEventSink events_;
    fakes::FakeNotifier notifier_;
    fakes::FakeAppControl app_;
    QuickClock clock_;
    CommandRegistry commands_;
};

TEST_F(UpdateServiceTest, AnnouncedUpdateIsPendingAndInstallOutsideAnAppImageFails) {
    offer_release(server_, "0.3.0", installer_, key_.sign(installer_));
    UpdateService service(config(), events_, notifier_, app_, &clock_);
    register_update_commands(commands_, service.command_context());
    EXPECT_EQ(*call("update_pending"), Json(nullptr));

    service.start();
    auto received = events_.wait_for_first();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].first, "update-ready");
    EXPECT_EQ(*call("update_pending"), Json("0.3.0"));

    auto installed = call("update_install");
    ASSERT_FALSE(installed.ok());
    EXPECT_NE(installed.error().find("update Tavrel through your package manager"), std::string::npos);
    EXPECT_EQ(*call("update_pending"), Json(nullptr));
    EXPECT_TRUE(app_.exit_codes.empty());
    service.stop();
}

TEST_F(UpdateServiceTest, WithoutAnEndpointNoTaskRuns) {
    offer_release(server_, "0.3.0", installer_, key_.sign(installer_));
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
