#pragma once
// Installing a verified update: the Windows installer or the Linux AppImage.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"

namespace tavrel {

// The operating-system side of an install: the files, the processes and
// which install this build does. Tests substitute a fake.
class InstallSystem {
public:
    virtual ~InstallSystem() = default;
    // This build installs updates with the Windows installer; otherwise it
    // swaps its AppImage.
    virtual bool installs_with_windows_installer() = 0;
    // The AppImage the program runs from ($APPIMAGE), if any.
    virtual std::optional<std::filesystem::path> running_app_image() = 0;
    virtual std::filesystem::path temp_directory() = 0;
    // Creates `path` exclusively (never through an existing file or link)
    // and writes `bytes`; on failure nothing is left behind.
    virtual Status create_file(const std::filesystem::path& path, std::span<const uint8_t> bytes) = 0;
    // Replaces `target` atomically: a temporary file beside it with the same
    // mode, renamed over it; on failure `target` is unchanged.
    virtual Status replace_file(const std::filesystem::path& target, std::span<const uint8_t> bytes) = 0;
    virtual void remove_file(const std::filesystem::path& path) = 0;
    // Starts a program that outlives this process.
    virtual Status launch_detached(const std::filesystem::path& program, const std::vector<std::string>& args) = 0;
    // Starts `program` once this process has ended (the single-instance
    // facility would otherwise hand the new start back to us).
    virtual Status relaunch_after_exit(const std::filesystem::path& program) = 0;
};

enum class InstallerKind { executable, windows_installer_package };

// Told from the first bytes: "MZ" or the compound-file signature of an .msi.
Result<InstallerKind> detect_installer_kind(std::span<const uint8_t> bytes);

// The command that runs the written installer in passive mode.
struct InstallerLaunch {
    std::filesystem::path program;
    std::vector<std::string> args;
};
InstallerLaunch passive_installer_launch(InstallerKind kind, const std::filesystem::path& file);

// Writes the installer to a fresh temporary ".exe" or ".msi" and launches it
// in passive mode. The caller then ends the process.
Status install_windows_update(std::span<const uint8_t> bytes, InstallSystem& system);

// Replaces the running AppImage (InstallSystem::replace_file) and relaunches
// it. Outside an AppImage this fails: the package manager owns the
// installation.
Status install_app_image_update(std::span<const uint8_t> bytes, InstallSystem& system);

// The install this build does (InstallSystem::installs_with_windows_installer).
Status install_update(std::span<const uint8_t> bytes, InstallSystem& system);

}  // namespace tavrel
