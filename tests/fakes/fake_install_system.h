#pragma once
// The updater's install side: files kept in memory by path, launches and
// relaunches recorded.
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "updater/installer.h"

namespace tavrel::fakes {

class FakeInstallSystem : public InstallSystem {
public:
    bool windows = false;
    std::optional<std::filesystem::path> app_image;
    std::filesystem::path temp = "/tmp";
    std::map<std::filesystem::path, std::vector<uint8_t>> files;
    std::vector<std::pair<std::filesystem::path, std::vector<std::string>>> launched;
    std::vector<std::filesystem::path> relaunched;
    bool launch_fails = false;

    bool installs_with_windows_installer() override { return windows; }
    std::optional<std::filesystem::path> running_app_image() override { return app_image; }
    std::filesystem::path temp_directory() override { return temp; }
    Status create_file(const std::filesystem::path& path, std::span<const uint8_t> bytes) override {
        if (files.contains(path)) return make_error("Could not create " + path.string());
        files[path].assign(bytes.begin(), bytes.end());
        return {};
    }
    Status replace_file(const std::filesystem::path& target, std::span<const uint8_t> bytes) override {
        if (!files.contains(target)) return make_error("Could not read " + target.string());
        files[target].assign(bytes.begin(), bytes.end());
        return {};
    }
    void remove_file(const std::filesystem::path& path) override { files.erase(path); }
    Status launch_detached(const std::filesystem::path& program, const std::vector<std::string>& args) override {
        if (launch_fails) return make_error("could not start " + program.string());
        launched.emplace_back(program, args);
        return {};
    }
    Status relaunch_after_exit(const std::filesystem::path& program) override {
        if (launch_fails) return make_error("could not start " + program.string());
        relaunched.push_back(program);
        return {};
    }
};

}  // namespace tavrel::fakes
