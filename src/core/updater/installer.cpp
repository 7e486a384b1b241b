/*
 * Installs a downloaded update in the way that suits how this copy was installed. The caller
 * classifies the file by its first bytes and passes that format to install_update, which picks the
 * Windows, Debian or AppImage route by install kind. Each route checks the format before touching
 * the file, then acts through InstallSystem. Windows hands over to a separate installer process,
 * while the Linux routes finish the installation first and then ask for a relaunch.
 */
#include "updater/installer.h"

#include <sodium.h>

#include <algorithm>
#include <array>

namespace tavrel {
namespace fs = std::filesystem;
namespace {

constexpr std::array<uint8_t, 2> EXECUTABLE_MAGIC = {'M', 'Z'};
constexpr std::array<uint8_t, 8> COMPOUND_FILE_MAGIC = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::array<uint8_t, 8> ARCHIVE_MAGIC = {'!', '<', 'a', 'r', 'c', 'h', '>', '\n'};
constexpr std::array<uint8_t, 4> ELF_MAGIC = {0x7F, 'E', 'L', 'F'};

// The size test comes first, so input shorter than the magic is simply no match and is not read
// past its end.
template <size_t N>
bool starts_with(std::span<const uint8_t> bytes, const std::array<uint8_t, N>& magic) {
    return bytes.size() >= N && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// An unguessable name, so nobody can prepare a file or link in its place.
std::string random_suffix() {
    std::array<uint8_t, 8> random{};
    randombytes_buf(random.data(), random.size());
    // Eight random bytes give 16 hex digits; the 17th character is room for the terminator that
    // sodium writes, and it is dropped below.
    std::string hex(random.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
    hex.pop_back();
    return hex;
}

// Installers are told apart by their file names: the download gets a new,
// unguessable one ending in `extension`.
Result<fs::path> named_for_installer(const fs::path& file, const char* extension, InstallSystem& system) {
    // After the move the caller's old path no longer names the download, so whoever gets the new
    // path must also clean it up.
    fs::path named = system.temp_directory() / ("tavrel-update-" + random_suffix() + extension);
    if (auto moved = system.move_file(file, named); !moved) return make_error(moved.error());
    return named;
}

Status install_windows_setup(const fs::path& file, PackageFormat format, InstallSystem& system) {
    if (format != PackageFormat::windows_executable && format != PackageFormat::windows_installer_package) {
        return make_error("The update is neither an executable nor a Windows Installer package");
    }
    auto installer = named_for_installer(file, format == PackageFormat::windows_executable ? ".exe" : ".msi", system);
    if (!installer) return make_error(installer.error());
    // The format check above matters here, because the launch treats whatever is not an installer
    // package as a program to run.
    InstallerLaunch launch = passive_installer_launch(format, *installer, system.system_directory());
    if (auto started = system.launch_detached(launch.program, launch.args); !started) {
        // install_update knows only the old path, so the renamed file has to be removed here.
        // After a successful start it stays, because the installer is running from it.
        system.remove_file(*installer);
        return started;
    }
    return {};
}

// By now the new version is in place, so the message says so and a failed relaunch is not mistaken
// for a failed installation.
Status restart(const fs::path& program, InstallSystem& system) {
    if (auto relaunched = system.relaunch_after_exit(program); !relaunched) {
        return make_error("The update is installed but Tavrel could not restart: " + relaunched.error());
    }
    return {};
}

Status install_debian_package(const fs::path& file, PackageFormat format, InstallSystem& system) {
    if (format != PackageFormat::debian_package) return make_error("The update is not a Debian package");
    auto package = named_for_installer(file, ".deb", system);
    if (!package) return make_error(package.error());
    Status installed = system.install_package(*package);
    // Removed before the result is looked at, so the package is cleaned up whether or not it
    // installed.
    system.remove_file(*package);
    if (!installed) return installed;
    return restart(system.running_executable(), system);
}

Status replace_app_image(const fs::path& file, PackageFormat format, InstallSystem& system) {
    auto app_image = system.running_app_image();
    if (!app_image) return make_error("Tavrel is no longer running from an AppImage");
    if (format != PackageFormat::elf) return make_error("The update is not a Linux AppImage");
    // The running AppImage is the target and the download its replacement; the relaunch then uses
    // that same path, which now holds the new version.
    if (auto replaced = system.replace_file(*app_image, file); !replaced) return replaced;
    return restart(*app_image, system);
}

Status install_in_place(const fs::path& file, PackageFormat format, InstallSystem& system) {
    switch (system.install_kind()) {
        case InstallKind::debian_package: return install_debian_package(file, format, system);
        case InstallKind::app_image: return replace_app_image(file, format, system);
        case InstallKind::unmanaged:
        // windows_setup does not get here through install_update, which handles it earlier; it is
        // listed so that the switch names the kind, and it shares the refusal below.
        case InstallKind::windows_setup: break;
    }
    return make_error(
        "This copy of Tavrel was not installed from a package and cannot update itself. "
        "Please install the new version from the download page.");
}

}  // namespace

// Debian and unmanaged copies share the plain Linux key, so an unmanaged copy still has a key
// although install_in_place refuses to update it.
std::string_view platform_key(InstallKind kind) {
    switch (kind) {
        case InstallKind::windows_setup: return "windows-x86_64";
        case InstallKind::app_image: return "linux-x86_64-appimage";
        case InstallKind::debian_package:
        case InstallKind::unmanaged: break;
    }
    return "linux-x86_64";
}

// Pass at least the first eight bytes, the length of the longest magic; with fewer, a real package
// can come out as unknown. The magics differ in their first byte, so at most one matches and the
// order of the tests does not matter.
PackageFormat package_format(std::span<const uint8_t> first_bytes) {
    if (starts_with(first_bytes, EXECUTABLE_MAGIC)) return PackageFormat::windows_executable;
    if (starts_with(first_bytes, COMPOUND_FILE_MAGIC)) return PackageFormat::windows_installer_package;
    if (starts_with(first_bytes, ARCHIVE_MAGIC)) return PackageFormat::debian_package;
    if (starts_with(first_bytes, ELF_MAGIC)) return PackageFormat::elf;
    return PackageFormat::unknown;
}

InstallerLaunch passive_installer_launch(PackageFormat format, const fs::path& file, const fs::path& system_directory) {
    if (format == PackageFormat::windows_installer_package) {
        // The program is named by its full path in the given directory, so no search path decides
        // which msiexec runs. /passive shows progress without questions and /norestart keeps it
        // from rebooting the machine.
        return {system_directory / "msiexec.exe", {"/i", file.string(), "/passive", "/norestart"}};
    }
    // The setup program's switch for showing progress without asking anything.
    return {file, {"/P"}};
}

// Takes over the downloaded file: the caller should not use the path afterwards, whatever the
// result.
Status install_update(const fs::path& file, PackageFormat format, InstallSystem& system) {
    // The Windows installer runs from the file and outlives us.
    if (system.install_kind() == InstallKind::windows_setup) {
        Status installed = install_windows_setup(file, format, system);
        // Covers failures that happen before the rename, such as a refused format, when the
        // download is still at its first path.
        if (!installed) system.remove_file(file);
        return installed;
    }
    Status installed = install_in_place(file, format, system);
    // Nothing needs the download once the in-place routes return, so it goes on success as well as
    // on failure.
    system.remove_file(file);
    return installed;
}

}  // namespace tavrel
