#include "updater/installer.h"

#include <sodium.h>

#include <algorithm>
#include <array>

namespace tavrel {
namespace fs = std::filesystem;
namespace {

constexpr std::array<uint8_t, 2> EXECUTABLE_MAGIC = {'M', 'Z'};
constexpr std::array<uint8_t, 8> COMPOUND_FILE_MAGIC = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::array<uint8_t, 4> ELF_MAGIC = {0x7F, 'E', 'L', 'F'};

template <size_t N>
bool starts_with(std::span<const uint8_t> bytes, const std::array<uint8_t, N>& magic) {
    return bytes.size() >= N && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// An unguessable name, so nobody can prepare a file or link in its place.
std::string random_suffix() {
    std::array<uint8_t, 8> random{};
    randombytes_buf(random.data(), random.size());
    std::string hex(random.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
    hex.pop_back();
    return hex;
}

}  // namespace

Result<InstallerKind> detect_installer_kind(std::span<const uint8_t> bytes) {
    if (starts_with(bytes, EXECUTABLE_MAGIC)) return InstallerKind::executable;
    if (starts_with(bytes, COMPOUND_FILE_MAGIC)) return InstallerKind::windows_installer_package;
    return make_error("The update is neither an executable nor a Windows Installer package");
}

InstallerLaunch passive_installer_launch(InstallerKind kind, const fs::path& file) {
    if (kind == InstallerKind::windows_installer_package) {
        return {"msiexec.exe", {"/i", file.string(), "/passive", "/norestart"}};
    }
    // The setup program's switch for showing progress without asking anything.
    return {file, {"/P"}};
}

Status install_windows_update(std::span<const uint8_t> bytes, InstallSystem& system) {
    auto kind = detect_installer_kind(bytes);
    if (!kind) return make_error(kind.error());
    const char* extension = *kind == InstallerKind::executable ? ".exe" : ".msi";
    fs::path file = system.temp_directory() / ("tavrel-update-" + random_suffix() + extension);
    if (auto written = system.create_file(file, bytes); !written) return written;
    InstallerLaunch launch = passive_installer_launch(*kind, file);
    if (auto started = system.launch_detached(launch.program, launch.args); !started) {
        system.remove_file(file);
        return started;
    }
    return {};
}

Status install_app_image_update(std::span<const uint8_t> bytes, InstallSystem& system) {
    auto app_image = system.running_app_image();
    if (!app_image) {
        return make_error(
            "This copy of Tavrel was installed by a package manager and cannot update itself. "
            "Please update Tavrel through your package manager.");
    }
    if (!starts_with(bytes, ELF_MAGIC)) return make_error("The update is not a Linux AppImage");
    if (auto replaced = system.replace_file(*app_image, bytes); !replaced) return replaced;
    if (auto relaunched = system.relaunch_after_exit(*app_image); !relaunched) {
        return make_error("The update is installed but Tavrel could not restart: " + relaunched.error());
    }
    return {};
}

Status install_update(std::span<const uint8_t> bytes, InstallSystem& system) {
    if (system.installs_with_windows_installer()) return install_windows_update(bytes, system);
    return install_app_image_update(bytes, system);
}

}  // namespace tavrel
