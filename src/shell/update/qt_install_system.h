#pragma once
// Installs through Qt's process and environment facilities.
#include "updater/installer.h"

namespace tavrel {

class QtInstallSystem : public InstallSystem {
public:
    std::optional<std::filesystem::path> running_app_image() override;
    std::filesystem::path temp_directory() override;
    Status launch_detached(const std::filesystem::path& program, const std::vector<std::string>& args) override;
    Status relaunch_after_exit(const std::filesystem::path& program) override;
};

}  // namespace tavrel
