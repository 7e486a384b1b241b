#pragma once
// Installing a verified update: the Windows installer, the Debian package or
// the AppImage, whichever way this copy of Tavrel was installed.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tavrel {

// How this copy of Tavrel was installed, which decides both the package it
// updates from and how that package is installed.
enum class InstallKind {
    windows_setup,   // by the Windows installer
    debian_package,  // by the system's package manager, from the .deb
    app_image,       // an AppImage the player keeps somewhere
    unmanaged,       // built and run from a source tree
};

// The release manifest's platform key for each kind: the .deb is the Linux
// package ("linux-x86_64"), so a build from source looks there too.
std::string_view platform_key(InstallKind kind);

// The operating-system side of an update: the files, the processes and the
// package manager. Tests substitute a fake.
class InstallSystem {
public:
    virtual ~InstallSystem() = default;
    virtual InstallKind install_kind() = 0;
    // The AppImage the program runs from ($APPIMAGE), if any.
    virtual std::optional<std::filesystem::path> running_app_image() = 0;
    // The executable this process was started from.
    virtual std::filesystem::path running_executable() = 0;
    virtual std::filesystem::path temp_directory() = 0;
    // The Windows system directory (System32), where msiexec.exe lives.
    virtual std::filesystem::path system_directory() = 0;
    // Reads `file` from start to end, handing each piece to `chunk`.
    virtual Status read_file(const std::filesystem::path& file,
                             const std::function<void(std::span<const uint8_t>)>& chunk) = 0;
    // Renames `from` to `to`, which must not exist yet.
    virtual Status move_file(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Replaces `target` with a copy of `source`: a new file beside `target`
    // with its mode, flushed to disk, then renamed over it.
    virtual Status replace_file(const std::filesystem::path& target, const std::filesystem::path& source) = 0;
    virtual void remove_file(const std::filesystem::path& file) = 0;
    // Installs a Debian package with the system's package installer (as root
    // directly, otherwise through pkexec) and waits for it to finish.
    virtual Status install_package(const std::filesystem::path& package) = 0;
    // Starts a program that outlives this process.
    virtual Status launch_detached(const std::filesystem::path& program, const std::vector<std::string>& args) = 0;
    // Starts `program` once this process has ended (the single-instance
    // facility would otherwise hand the new start back to us).
    virtual Status relaunch_after_exit(const std::filesystem::path& program) = 0;
};

// What a downloaded file is, told from its first bytes.
enum class PackageFormat { windows_executable, windows_installer_package, debian_package, elf, unknown };
PackageFormat package_format(std::span<const uint8_t> first_bytes);
// Enough first bytes to tell every format apart.
inline constexpr size_t PACKAGE_MAGIC_BYTES = 8;

// The command that runs a written Windows installer in passive mode;
// msiexec is named by its full path in the system directory, never found
// through the search path (which starts with the application's directory).
struct InstallerLaunch {
    std::filesystem::path program;
    std::vector<std::string> args;
};
InstallerLaunch passive_installer_launch(PackageFormat format, const std::filesystem::path& file,
                                         const std::filesystem::path& system_directory);

// Installs the verified package in `file` the way this copy was installed,
// then arranges the restart; the caller ends the process. `file` is consumed:
// moved, installed or removed. Windows: the installer gets its ".exe" or
// ".msi" name and runs passive (it starts the new version itself). Debian
// package: installed by the package manager, then the executable is started
// again. AppImage: the image is replaced and started again. A build from
// source cannot update itself.
Status install_update(const std::filesystem::path& file, PackageFormat format, InstallSystem& system);

}  // namespace tavrel
