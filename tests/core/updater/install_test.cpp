#include <gtest/gtest.h>

#include "core/updater/minisign_tool.h"
#include "updater/installer.h"
#include "updater/update_commands.h"
#include "fakes/fake_app_control.h"
#include "fakes/fake_install_system.h"

namespace tavrel::testing {
namespace {
namespace fs = std::filesystem;

const std::vector<uint8_t> MSI_START = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0x00, 0x00};

TEST(InstallerKind, ToldFromTheFirstBytes) {
    EXPECT_EQ(*detect_installer_kind(bytes_of("MZ\x90\x00")), InstallerKind::executable);
    EXPECT_EQ(*detect_installer_kind(MSI_START), InstallerKind::windows_installer_package);
    for (const auto& bytes : {bytes_of(""), bytes_of("M"), bytes_of("\x7f" "ELF"), bytes_of("PK\x03\x04")}) {
        auto kind = detect_installer_kind(bytes);
        ASSERT_FALSE(kind.ok());
        EXPECT_EQ(kind.error(), "The update is neither an executable nor a Windows Installer package");
    }
}

TEST(WindowsInstall, WritesTheInstallerAndLaunchesItPassively) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* extension;
    };
    const Case cases[] = {{bytes_of("MZ setup program"), ".exe"}, {MSI_START, ".msi"}};
    for (const auto& [bytes, extension] : cases) {
        SCOPED_TRACE(extension);
        fakes::FakeInstallSystem system;
        system.temp = "/tmp/updates";
        ASSERT_TRUE(install_windows_update(bytes, system).ok());

        ASSERT_EQ(system.files.size(), 1u);
        const auto& [file, written] = *system.files.begin();
        EXPECT_EQ(file.parent_path(), system.temp);
        EXPECT_EQ(file.extension(), extension);
        EXPECT_EQ(written, bytes);
        ASSERT_EQ(system.launched.size(), 1u);
        auto expected = passive_installer_launch(*detect_installer_kind(bytes), file);
        EXPECT_EQ(system.launched[0].first, expected.program);
        EXPECT_EQ(system.launched[0].second, expected.args);
    }
}

TEST(WindowsInstall, PassiveModeArguments) {
    auto msi = passive_installer_launch(InstallerKind::windows_installer_package, "C:/t/u.msi");
    EXPECT_EQ(msi.program, "msiexec.exe");
    EXPECT_EQ(msi.args, (std::vector<std::string>{"/i", fs::path("C:/t/u.msi").string(), "/passive", "/norestart"}));
    auto exe = passive_installer_launch(InstallerKind::executable, "C:/t/u.exe");
    EXPECT_EQ(exe.program, "C:/t/u.exe");
    EXPECT_EQ(exe.args, std::vector<std::string>{"/P"});
}

TEST(WindowsInstall, FailedLaunchLeavesNoFileBehind) {
    fakes::FakeInstallSystem system;
    system.launch_fails = true;
    EXPECT_FALSE(install_windows_update(bytes_of("MZ x"), system).ok());
    EXPECT_TRUE(system.files.empty());
}

TEST(PlatformInstall, TheSystemSaysWhichInstallThisBuildDoes) {
    fakes::FakeInstallSystem system;
    system.app_image = "/opt/Tavrel.AppImage";
    system.files[*system.app_image] = bytes_of("\x7f" "ELF old");
    system.windows = true;
    ASSERT_TRUE(install_update(bytes_of("MZ setup"), system).ok());
    EXPECT_EQ(system.launched.size(), 1u);
    EXPECT_TRUE(system.relaunched.empty());
    system.windows = false;
    ASSERT_TRUE(install_update(bytes_of("\x7f" "ELF new"), system).ok());
    EXPECT_EQ(system.files[*system.app_image], bytes_of("\x7f" "ELF new"));
    EXPECT_EQ(system.relaunched.size(), 1u);
}

class AppImageInstall : public ::testing::Test {
protected:
    void SetUp() override {
        system_.files[image_] = bytes_of("\x7f" "ELF old release");
        system_.app_image = image_;
    }
    const fs::path image_ = "/home/user/Apps/Tavrel.AppImage";
    fakes::FakeInstallSystem system_;
};

TEST_F(AppImageInstall, ReplacesTheImageAndRelaunches) {
    auto update = bytes_of("\x7f" "ELF new release, rather longer than the old one");
    ASSERT_TRUE(install_app_image_update(update, system_).ok());
    EXPECT_EQ(system_.files[image_], update);
    EXPECT_EQ(system_.files.size(), 1u);
    EXPECT_EQ(system_.relaunched, std::vector<fs::path>{image_});
}

TEST_F(AppImageInstall, RefusesBytesThatAreNoAppImage) {
    auto status = install_app_image_update(bytes_of("MZ windows setup"), system_);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "The update is not a Linux AppImage");
    EXPECT_EQ(system_.files[image_], bytes_of("\x7f" "ELF old release"));
    EXPECT_TRUE(system_.relaunched.empty());
}

TEST_F(AppImageInstall, MissingImageIsAnErrorAndCreatesNothing) {
    system_.app_image = image_.parent_path() / "Gone.AppImage";
    EXPECT_FALSE(install_app_image_update(bytes_of("\x7f" "ELF new"), system_).ok());
    EXPECT_EQ(system_.files.size(), 1u);
    EXPECT_TRUE(system_.relaunched.empty());
}

TEST(PackagedInstall, TellsTheUserToUseThePackageManager) {
    fakes::FakeInstallSystem system;
    auto status = install_app_image_update(bytes_of("\x7f" "ELF new"), system);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(),
              "This copy of Tavrel was installed by a package manager and cannot update itself. "
              "Please update Tavrel through your package manager.");
}

class UpdateCommands : public AppImageInstall {
protected:
    static void SetUpTestSuite() { key_ = new MinisignKey(); }
    static void TearDownTestSuite() { delete key_; }

    Result<Json> call(const std::string& name) {
        CommandRegistry commands;
        register_update_commands(commands, context_);
        return commands.dispatch(name, Json::object());
    }

    void keep(const std::vector<uint8_t>& bytes, const std::string& signature) {
        state_.store(PendingUpdate{Release{"0.3.0", std::nullopt, std::nullopt, "https://u", signature}, bytes});
    }

    static MinisignKey* key_;
    UpdateState state_;
    fakes::FakeAppControl app_;
    UpdateCommandContext context_{state_, key_->public_key_base64(), system_, app_};
    const std::vector<uint8_t> update_ = bytes_of("\x7f" "ELF 0.3.0");
};
MinisignKey* UpdateCommands::key_ = nullptr;

TEST_F(UpdateCommands, PendingAnswersTheVersionOrNull) {
    EXPECT_EQ(*call("update_pending"), Json(nullptr));
    keep(update_, key_->sign(update_));
    EXPECT_EQ(*call("update_pending"), Json("0.3.0"));
    EXPECT_EQ(*call("update_pending"), Json("0.3.0"));
}

TEST_F(UpdateCommands, InstallWithNothingPending) {
    auto result = call("update_install");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "No update is ready");
    EXPECT_TRUE(app_.exit_codes.empty());
}

TEST_F(UpdateCommands, InstallReplacesTheImageAndExits) {
    keep(update_, key_->sign(update_, SignatureAlgorithm::legacy));
    ASSERT_TRUE(call("update_install").ok());
    EXPECT_EQ(system_.files[image_], update_);
    EXPECT_EQ(system_.relaunched, std::vector<fs::path>{image_});
    EXPECT_EQ(app_.exit_codes, std::vector<int>{0});
    EXPECT_FALSE(state_.has_pending());
}

TEST_F(UpdateCommands, InstallVerifiesAgainAndEmptiesTheSlotOnFailure) {
    auto altered = update_;
    altered.back() ^= 0x01;  // changed in memory after the download was verified
    keep(altered, key_->sign(update_));
    auto result = call("update_install");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "The update's signature does not match its content");
    EXPECT_EQ(system_.files[image_], bytes_of("\x7f" "ELF old release"));
    EXPECT_TRUE(system_.relaunched.empty());
    EXPECT_TRUE(app_.exit_codes.empty());
    EXPECT_EQ(*call("update_pending"), Json(nullptr));
    EXPECT_EQ(call("update_install").error(), "No update is ready");
}

TEST_F(UpdateCommands, FailedInstallReportsTheTextAndEmptiesTheSlot) {
    system_.app_image.reset();
    keep(update_, key_->sign(update_));
    auto result = call("update_install");
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().find("package manager"), std::string::npos);
    EXPECT_FALSE(state_.has_pending());
    EXPECT_TRUE(app_.exit_codes.empty());
}

}  // namespace
}  // namespace tavrel::testing
