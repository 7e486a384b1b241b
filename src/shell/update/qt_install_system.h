#pragma once
// Installs through Qt's file, process and environment facilities.
#include "updater/installer.h"

namespace tavrel {

class QtInstallSystem : public InstallSystem {
public:
    bool installs_with_windows_installer() override;
    std::optional<std::filesystem::path> running_app_image() override;
    std::filesystem::path temp_directory() override;
    Status create_file(const std::filesystem::path& path, std::span<const uint8_t> bytes) override;
    Status replace_file(const std::filesystem::path& target, std::span<const uint8_t> bytes) override;
    void remove_file(const std::filesystem::path& path) override;
    Status launch_detached(const std::filesystem::path& program, const std::vector<std::string>& args) override;
    Status relaunch_after_exit(const std::filesystem::path& program) override;
};

}  // namespace tavrel
