/*
 * Follows a downloaded update from recognising its format to installing it and restarting the app.
 * The lower tests call `install_update` on a file in a temporary directory, with a fake system
 * that records launches, package installs and relaunches instead of performing them. The upper
 * ones dispatch `update_pending` and `update_install` over a signed package held in an
 * `UpdateState`. Nearly all of them also look at what is left in the download directory, since a
 * finished or refused install must not leave the package behind.
 */
#include <gtest/gtest.h>

#include "core/updater/minisign_tool.h"
#include "fakes/fake_app_control.h"
#include "fakes/fake_install_system.h"
#include "updater/installer.h"
#include "updater/update_commands.h"

namespace tavrel::testing {
namespace {
namespace fs = std::filesystem;

const std::vector<uint8_t> MSI_START = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0x00, 0x00};
const std::vector<uint8_t> DEB_START = bytes_of("!<arch>\ndebian-binary   ");

TEST(PackageFormat, ToldFromTheFirstBytes) {
    struct Case {
        std::vector<uint8_t> bytes;
        PackageFormat format;
    };
    // The short inputs mark the limits: `M` alone is not enough for an executable, and `!<arch>`
    // without the `debian-binary` member is not taken for a Debian package. The ELF literal is
    // split after `\x7f` because `E` would be read as another hex digit.
    const Case cases[] = {
        {bytes_of("MZ\x90\x00"), PackageFormat::windows_executable},
        {MSI_START, PackageFormat::windows_installer_package},
        {DEB_START, PackageFormat::debian_package},
        {bytes_of("\x7f"
                  "ELF\x02"),
         PackageFormat::elf},
        {bytes_of(""), PackageFormat::unknown},
        {bytes_of("M"), PackageFormat::unknown},
        {bytes_of("!<arch>"), PackageFormat::unknown},
        {bytes_of("PK\x03\x04"), PackageFormat::unknown},
    };
    for (const auto& [bytes, format] : cases) EXPECT_EQ(package_format(bytes), format);
}

TEST(PlatformKey, FollowsTheWayThisCopyWasInstalled) {
    EXPECT_EQ(platform_key(InstallKind::windows_setup), "windows-x86_64");
    EXPECT_EQ(platform_key(InstallKind::debian_package), "linux-x86_64");
    // A copy that was not installed from a package shares the key of the Debian one;
    // `install_update` is what turns it away later.
    EXPECT_EQ(platform_key(InstallKind::unmanaged), "linux-x86_64");
    EXPECT_EQ(platform_key(InstallKind::app_image), "linux-x86_64-appimage");
}

TEST(PassiveInstallerLaunch, MsiexecComesFromTheSystemDirectory) {
    // A Windows Installer package is not a program itself, so `msiexec.exe` is started with it as
    // an argument. It is named by its full path in the given directory, so the search path plays
    // no part. A setup program is started directly.
    auto msi = passive_installer_launch(PackageFormat::windows_installer_package, "C:/t/u.msi", "C:/Windows/System32");
    EXPECT_EQ(msi.program, fs::path("C:/Windows/System32") / "msiexec.exe");
    EXPECT_EQ(msi.args, (std::vector<std::string>{"/i", fs::path("C:/t/u.msi").string(), "/passive", "/norestart"}));
    auto exe = passive_installer_launch(PackageFormat::windows_executable, "C:/t/u.exe", "C:/Windows/System32");
    EXPECT_EQ(exe.program, "C:/t/u.exe");
    EXPECT_EQ(exe.args, std::vector<std::string>{"/P"});
}

// Lists one directory level, which is enough to see whether an install left something behind.
std::vector<fs::path> files_in(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
    return files;
}

// A downloaded package waiting in the temp directory.
class Install : public ::testing::Test {
protected:
    // Points the fake system at the fixture's own directory, where the tests count files
    // afterwards.
    void SetUp() override { system_.temp = temp_.path(); }

    // Uses the same name on each call, with an extension that says nothing about the format; the
    // installer has to give the file a fitting one.
    fs::path downloaded(const std::vector<uint8_t>& bytes) {
        fs::path file = temp_.path() / "tavrel-update-1.download";
        write_file(file, bytes);
        return file;
    }

    fakes::TempDir temp_;
    fakes::FakeInstallSystem system_;
};

TEST_F(Install, WindowsSetupGetsItsNameAndRunsPassively) {
    system_.kind = InstallKind::windows_setup;
    struct Case {
        std::vector<uint8_t> bytes;
        const char* extension;
    };
    const Case cases[] = {{bytes_of("MZ setup program"), ".exe"}, {MSI_START, ".msi"}};
    for (const auto& [bytes, extension] : cases) {
        SCOPED_TRACE(extension);
        // The fake collects launches across calls, so the first case's entry would spoil the count
        // in the second.
        system_.launched.clear();
        auto format = package_format(bytes);
        ASSERT_TRUE(install_update(downloaded(bytes), format, system_).ok());

        auto files = files_in(temp_.path());
        // One file means the download was renamed rather than copied. It has to remain here, as
        // the installer that was started still reads it.
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].extension(), extension);
        EXPECT_EQ(read_file(files[0]), bytes);
        ASSERT_EQ(system_.launched.size(), 1u);
        // Built from the path actually found, because the new file name is the installer's choice
        // and only its extension is fixed.
        auto expected = passive_installer_launch(format, files[0], system_.system_dir);
        EXPECT_EQ(system_.launched[0].first, expected.program);
        EXPECT_EQ(system_.launched[0].second, expected.args);
        // The next case expects a single file in the directory as well.
        fs::remove(files[0]);
    }
}

TEST_F(Install, FailedWindowsLaunchLeavesNoFileBehind) {
    system_.kind = InstallKind::windows_setup;
    // With no installer running, nothing needs the renamed file any more, so it must be removed
    // here, unlike after a successful launch.
    system_.launch_fails = true;
    EXPECT_FALSE(install_update(downloaded(bytes_of("MZ x")), PackageFormat::windows_executable, system_).ok());
    EXPECT_TRUE(files_in(temp_.path()).empty());
}

TEST_F(Install, DebianPackageGoesThroughThePackageManagerThenRestarts) {
    system_.kind = InstallKind::debian_package;
    ASSERT_TRUE(install_update(downloaded(DEB_START), PackageFormat::debian_package, system_).ok());
    ASSERT_EQ(system_.installed_packages.size(), 1u);
    // The file is renamed before the package manager sees it, and its bytes are recorded at that
    // moment, since the file itself is gone by the end.
    EXPECT_EQ(system_.installed_packages[0].first.extension(), ".deb");
    EXPECT_EQ(system_.installed_packages[0].second, DEB_START);
    EXPECT_EQ(system_.relaunched, std::vector<fs::path>{"/usr/bin/tavrel"});
    EXPECT_TRUE(files_in(temp_.path()).empty());
}

TEST_F(Install, RefusalsLeaveNothingInstalledOrBehind) {
    struct Case {
        const char* name;
        InstallKind kind;
        std::vector<uint8_t> bytes;
        // The text the fake package manager fails with; empty lets it succeed.
        std::optional<std::string> package_error;
        const char* error;
    };
    // Each kind of install accepts its own formats only. The package manager's text must come
    // through unchanged, which is why it appears twice in that row. The AppImage row has matching
    // ELF bytes but this fixture sets no image path, so there is nothing to replace.
    const Case cases[] = {
        {"windows package on a Debian install", InstallKind::debian_package, bytes_of("MZ x"), std::nullopt,
         "The update is not a Debian package"},
        {"package manager refuses", InstallKind::debian_package, DEB_START,
         "The update was not installed: permission to install it was not given",
         "The update was not installed: permission to install it was not given"},
        {"build from source", InstallKind::unmanaged, DEB_START, std::nullopt,
         "This copy of Tavrel was not installed from a package and cannot update itself. "
         "Please install the new version from the download page."},
        {"AppImage gone", InstallKind::app_image,
         bytes_of("\x7f"
                  "ELF"),
         std::nullopt, "Tavrel is no longer running from an AppImage"},
        {"not an installer for Windows", InstallKind::windows_setup, DEB_START, std::nullopt,
         "The update is neither an executable nor a Windows Installer package"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        system_.kind = c.kind;
        system_.package_install_error = c.package_error;
        // The format is worked out from the bytes, as in real use, so each row is refused for its
        // content or install kind and not for a mismatched argument.
        auto status = install_update(downloaded(c.bytes), package_format(c.bytes), system_);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error(), c.error);
        EXPECT_TRUE(system_.relaunched.empty());
        EXPECT_TRUE(system_.launched.empty());
        EXPECT_TRUE(files_in(temp_.path()).empty());
    }
}

// Adds an installed image for the update to replace.
class AppImageInstall : public Install {
protected:
    void SetUp() override {
        Install::SetUp();
        image_ = dir_.path() / "Tavrel.AppImage";
        write_file(image_, bytes_of("\x7f"
                                    "ELF old release"));
        system_.kind = InstallKind::app_image;
        system_.app_image = image_;
    }
    // Kept apart from `temp_`, so that counting leftover downloads does not count the image.
    fakes::TempDir dir_;
    fs::path image_;
};

TEST_F(AppImageInstall, ReplacesTheImageAndRelaunches) {
    auto update = bytes_of(
        "\x7f"
        "ELF new release, rather longer than the old one");
    ASSERT_TRUE(install_update(downloaded(update), PackageFormat::elf, system_).ok());
    // Compares the whole content, so an image cut to the old length or only partly written would
    // fail.
    EXPECT_EQ(read_file(image_), update);
    EXPECT_EQ(system_.relaunched, std::vector<fs::path>{image_});
    EXPECT_TRUE(files_in(temp_.path()).empty());
}

TEST_F(AppImageInstall, RefusesBytesThatAreNoAppImage) {
    auto status = install_update(downloaded(bytes_of("MZ windows setup")), PackageFormat::windows_executable, system_);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "The update is not a Linux AppImage");
    // The old image must survive a refusal, so the format has to be checked before the file is
    // replaced.
    EXPECT_EQ(read_file(image_), bytes_of("\x7f"
                                          "ELF old release"));
    EXPECT_TRUE(system_.relaunched.empty());
}

// The commands over a package the update task verified and kept on disk.
class UpdateCommands : public AppImageInstall {
protected:
    // One key pair serves the whole suite. It must exist before a fixture is constructed, because
    // the initialiser of `context_` reads its public key.
    static void SetUpTestSuite() { key_ = new MinisignKey(); }
    static void TearDownTestSuite() { delete key_; }

    Result<Json> call(const std::string& name) {
        // A new registry for each call shows that the pending update lives in `state_`, not in the
        // registered commands.
        CommandRegistry commands;
        register_update_commands(commands, context_);
        return commands.dispatch(name, Json::object());
    }

    // Puts a package in the state as if it had been downloaded. The signature is not checked here,
    // so tests can pair it with whatever bytes they like.
    fs::path keep(const std::vector<uint8_t>& bytes, const std::string& signature) {
        fs::path file = downloaded(bytes);
        state_.store(PendingUpdate{Release{"0.3.0", std::nullopt, std::nullopt, "https://u", signature}, file});
        return file;
    }

    static MinisignKey* key_;
    UpdateState state_;
    fakes::FakeAppControl app_;
    // Declared after `state_` and `app_`, which it is built from. Its platform text is the one the
    // tests pass to `sign_release`.
    UpdateCommandContext context_{
        state_, UpdateConfig{"https://e", key_->public_key_base64(), "0.2.1", "linux-x86_64-appimage"}, system_, app_};
    const std::vector<uint8_t> update_ = bytes_of(
        "\x7f"
        "ELF 0.3.0");
};
MinisignKey* UpdateCommands::key_ = nullptr;

TEST_F(UpdateCommands, PendingAnswersTheVersionOrNull) {
    EXPECT_EQ(*call("update_pending"), Json(nullptr));
    keep(update_, key_->sign_release(update_, "0.3.0", "linux-x86_64-appimage"));
    EXPECT_EQ(*call("update_pending"), Json("0.3.0"));
    // Asked twice because reading the version must not use up the pending update.
    EXPECT_EQ(*call("update_pending"), Json("0.3.0"));
}

TEST_F(UpdateCommands, InstallWithNothingPending) {
    auto result = call("update_install");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "No update is ready");
    EXPECT_TRUE(app_.exit_codes.empty());
}

TEST_F(UpdateCommands, InstallReplacesTheImageAndExits) {
    // Signed with the legacy algorithm, while the other tests use the default, so both forms are
    // covered by this suite.
    keep(update_, key_->sign_release(update_, "0.3.0", "linux-x86_64-appimage", SignatureAlgorithm::legacy));
    ASSERT_TRUE(call("update_install").ok());
    EXPECT_EQ(read_file(image_), update_);
    EXPECT_EQ(system_.relaunched, std::vector<fs::path>{image_});
    // The app exits once, with code 0, after the relaunch was requested; the failing installs
    // below must leave this list empty.
    EXPECT_EQ(app_.exit_codes, std::vector<int>{0});
    EXPECT_FALSE(state_.has_pending());
}

TEST_F(UpdateCommands, InstallVerifiesTheFileAgainAndEmptiesTheSlotOnFailure) {
    fs::path file = keep(update_, key_->sign_release(update_, "0.3.0", "linux-x86_64-appimage"));
    auto altered = update_;
    // Flips the lowest bit of the last byte, so `0.3.0` becomes `0.3.1`. The length is unchanged,
    // and only a check of the content can notice.
    altered.back() ^= 0x01;
    write_file(file, altered);  // changed on disk after the download was verified
    auto result = call("update_install");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "The update's signature does not match its content");
    EXPECT_EQ(read_file(image_), bytes_of("\x7f"
                                          "ELF old release"));
    EXPECT_TRUE(system_.relaunched.empty());
    EXPECT_TRUE(app_.exit_codes.empty());
    EXPECT_TRUE(files_in(temp_.path()).empty());
    // A failed check also drops the pending update and its file, so a second attempt finds nothing
    // to install instead of failing the same way again.
    EXPECT_EQ(*call("update_pending"), Json(nullptr));
    EXPECT_EQ(call("update_install").error(), "No update is ready");
}

TEST_F(UpdateCommands, FailedInstallReportsTheTextAndEmptiesTheSlot) {
    // Takes away the image path that `SetUp` stored. The signature is valid, so the command gets
    // past verification and fails in the install step.
    system_.app_image.reset();
    keep(update_, key_->sign_release(update_, "0.3.0", "linux-x86_64-appimage"));
    auto result = call("update_install");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Tavrel is no longer running from an AppImage");
    // The slot is emptied for this kind of failure too, and the app keeps running because no exit
    // was requested.
    EXPECT_FALSE(state_.has_pending());
    EXPECT_TRUE(app_.exit_codes.empty());
    EXPECT_TRUE(files_in(temp_.path()).empty());
}

}  // namespace
}  // namespace tavrel::testing
