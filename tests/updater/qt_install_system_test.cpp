// The shell's install system on real files.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "core/updater/minisign_tool.h"
#include "qt_install_system.h"

namespace tavrel::testing {
namespace {
namespace fs = std::filesystem;

class ReplaceFile : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(target_, bytes_of("\x7f"
                                     "ELF old image"));
        fs::permissions(target_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        write_file(source_, bytes_of("\x7f"
                                     "ELF new image, longer than the old one"));
    }
    fakes::TempDir dir_;
    fs::path target_ = dir_.path() / "Tavrel.AppImage";
    fs::path source_ = dir_.path() / "tavrel-update-1.download";
};

TEST_F(ReplaceFile, TakesTheNewContentAndKeepsTheMode) {
    ASSERT_TRUE(QtInstallSystem().replace_file(target_, source_).ok());
    EXPECT_EQ(read_file(target_), read_file(source_));
    EXPECT_EQ(fs::status(target_).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 2);  // no temporary left
}

TEST_F(ReplaceFile, ReplacingAMissingFileFailsAndCreatesNothing) {
    const fs::path gone = dir_.path() / "Gone.AppImage";
    EXPECT_FALSE(QtInstallSystem().replace_file(gone, source_).ok());
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 2);
}

// The download is moved to its installer name, never through a file or link
// someone prepared in its place.
TEST_F(ReplaceFile, MovingNeverReplacesAnExistingFileOrLink) {
    const fs::path existing = dir_.path() / "planted.exe";
    write_file(existing, bytes_of("planted"));
    const fs::path link = dir_.path() / "link.exe";
    fs::create_symlink(dir_.path() / "target.exe", link);
    for (const fs::path& path : {existing, link}) {
        SCOPED_TRACE(path.string());
        EXPECT_FALSE(QtInstallSystem().move_file(source_, path).ok());
    }
    EXPECT_EQ(read_file(existing), bytes_of("planted"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(dir_.path() / "target.exe"));
    EXPECT_TRUE(fs::exists(source_));
}

// A power loss right after the rename must find the new image on disk, not
// an empty file: the new file is flushed before it takes the name. Watched
// on this test program's own system calls, replacing once under strace.
TEST_F(ReplaceFile, FlushesTheNewImageBeforeItTakesThePlace) {
    if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    const fs::path trace = dir_.path() / "trace";
    const std::string program = QCoreApplication::applicationFilePath().toStdString();
    const std::string command = "strace -f -qq -y -e trace=fsync,fdatasync,rename,renameat,renameat2 -o '" +
                                trace.string() + "' '" + program + "' --replace-file '" + target_.string() + "' '" +
                                source_.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(read_file(target_), read_file(source_));

    // The new content may be written through an unnamed file that gets a name
    // only before the rename: what counts is a flush of a file in the
    // target's folder before the rename onto the target.
    const std::regex flush(R"re((?:fsync|fdatasync)\(\d+<([^>]+)>(?:\(deleted\))?\) = 0)re");
    const std::string onto_target = ", \"" + target_.string() + "\"";
    const std::string folder = target_.parent_path().string() + "/";
    bool flushed = false;
    bool renamed_after_flush = false;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (std::regex_search(line, match, flush) && match[1].str().starts_with(folder)) flushed = true;
        if (line.find("rename") != std::string::npos && line.find(onto_target) != std::string::npos) {
            renamed_after_flush = flushed;
        }
    }
    std::stringstream whole;
    whole << std::ifstream(trace).rdbuf();
    EXPECT_TRUE(renamed_after_flush) << whole.str();
}

}  // namespace
}  // namespace tavrel::testing
