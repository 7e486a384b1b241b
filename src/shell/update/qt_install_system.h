#pragma once
// Installs through Qt's file, process and environment facilities; the parts
// that differ by platform are in install_system_linux.cpp and
// install_system_win.cpp, one of which CMake builds.
#include <mutex>
#include <optional>

#include "updater/installer.h"

namespace tavrel {

class QtInstallSystem : public InstallSystem {
public:
    // The Debian package this application is installed by.
    static constexpr const char* DEBIAN_PACKAGE = "tavrel";
    // How long the package installer waits for another one to finish.
    static constexpr int PACKAGE_LOCK_WAIT_SECONDS = 120;

    QtInstallSystem();

    InstallKind install_kind() override;
    std::optional<std::filesystem::path> running_app_image() override;
    std::filesystem::path running_executable() override { return executable_; }
    std::filesystem::path temp_directory() override;
    std::filesystem::path system_directory() override;
    Status read_file(const std::filesystem::path& file,
                     const std::function<void(std::span<const uint8_t>)>& chunk) override;
    Status move_file(const std::filesystem::path& from, const std::filesystem::path& to) override;
    Status replace_file(const std::filesystem::path& target, const std::filesystem::path& source) override;
    void remove_file(const std::filesystem::path& file) override;
    Status install_package(const std::filesystem::path& package) override;
    Status launch_detached(const std::filesystem::path& program, const std::vector<std::string>& args) override;
    Status relaunch_after_exit(const std::filesystem::path& program) override;

private:
    // Noted at start: once a package has replaced it, the running file is gone.
    std::filesystem::path executable_;
    // Found once where finding out asks the package database.
    std::once_flag kind_found_;
    InstallKind kind_ = InstallKind::unmanaged;
};

}  // namespace tavrel
