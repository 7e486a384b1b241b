// The install system's file operations on real files in a temporary folder.
#include <gtest/gtest.h>

#include "core/updater/minisign_tool.h"
#include "qt_install_system.h"

namespace tavrel::testing {
namespace {
namespace fs = std::filesystem;

std::vector<fs::path> files_in(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
    return files;
}

class QtInstallSystemFiles : public ::testing::Test {
protected:
    fakes::TempDir dir_;
    QtInstallSystem system_;
};

TEST_F(QtInstallSystemFiles, CreatesANewFileWithTheBytes) {
    const fs::path file = dir_.path() / "tavrel-update-1.exe";
    ASSERT_TRUE(system_.create_file(file, bytes_of("MZ setup program")).ok());
    EXPECT_EQ(read_file(file), bytes_of("MZ setup program"));
}

TEST_F(QtInstallSystemFiles, NeverWritesThroughAnExistingFileOrLink) {
    const fs::path existing = dir_.path() / "planted.exe";
    write_file(existing, bytes_of("planted"));
    const fs::path link = dir_.path() / "link.exe";
    fs::create_symlink(dir_.path() / "target.exe", link);
    for (const fs::path& path : {existing, link}) {
        SCOPED_TRACE(path.string());
        EXPECT_FALSE(system_.create_file(path, bytes_of("MZ")).ok());
    }
    EXPECT_EQ(read_file(existing), bytes_of("planted"));
    EXPECT_FALSE(fs::exists(dir_.path() / "target.exe"));
}

TEST_F(QtInstallSystemFiles, ReplacesKeepingTheModeAndLeavesNoTemporaryFile) {
    const fs::path image = dir_.path() / "Tavrel.AppImage";
    write_file(image, bytes_of("\x7f" "ELF old release"));
    fs::permissions(image, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    const auto update = bytes_of("\x7f" "ELF new release, rather longer than the old one");
    ASSERT_TRUE(system_.replace_file(image, update).ok());
    EXPECT_EQ(read_file(image), update);
    EXPECT_EQ(fs::status(image).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(files_in(dir_.path()), std::vector<fs::path>{image});
}

TEST_F(QtInstallSystemFiles, ReplacingAMissingFileFailsAndCreatesNothing) {
    EXPECT_FALSE(system_.replace_file(dir_.path() / "Gone.AppImage", bytes_of("\x7f" "ELF new")).ok());
    EXPECT_TRUE(files_in(dir_.path()).empty());
}

TEST_F(QtInstallSystemFiles, ThisBuildSwapsItsAppImage) { EXPECT_FALSE(system_.installs_with_windows_installer()); }

}  // namespace
}  // namespace tavrel::testing
