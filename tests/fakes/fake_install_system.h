/*
 * Carries out file operations for real, in whatever paths the test passes, but only records
 * package installs and program starts. The public fields describe the machine the updater believes
 * it runs on and choose which steps fail. A step that fails by such a switch leaves no record, so
 * the recorded vectors list only what succeeded.
 */
#pragma once
// The updater's install side on real files in a directory of the test's;
// packages "installed" and programs started are recorded.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "updater/installer.h"

namespace tavrel::fakes {

class FakeInstallSystem : public InstallSystem {
public:
    InstallKind kind = InstallKind::unmanaged;
    std::optional<std::filesystem::path> app_image;
    std::filesystem::path executable = "/usr/bin/tavrel";
    // Empty until the test sets it, normally to a directory of its own.
    std::filesystem::path temp;
    std::filesystem::path system_dir = "C:/Windows/System32";
    std::vector<std::pair<std::filesystem::path, std::vector<std::string>>> launched;
    std::vector<std::filesystem::path> relaunched;
    // What each package held when it was installed.
    std::vector<std::pair<std::filesystem::path, std::vector<uint8_t>>> installed_packages;
    bool launch_fails = false;
    // When set, its text becomes the error that install_package returns.
    std::optional<std::string> package_install_error;

    InstallKind install_kind() override { return kind; }
    std::optional<std::filesystem::path> running_app_image() override { return app_image; }
    std::filesystem::path running_executable() override { return executable; }
    std::filesystem::path temp_directory() override { return temp; }
    std::filesystem::path system_directory() override { return system_dir; }
    Status read_file(const std::filesystem::path& file,
                     const std::function<void(std::span<const uint8_t>)>& chunk) override {
        std::ifstream in(file, std::ios::binary);
        if (!in) return make_error("Could not read " + file.string());
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // In pieces, as the real one reads.
        for (size_t at = 0; at < bytes.size(); at += 7) {
            chunk(std::span<const uint8_t>(bytes).subspan(at, std::min<size_t>(7, bytes.size() - at)));
        }
        return {};
    }
    Status move_file(const std::filesystem::path& from, const std::filesystem::path& to) override {
        std::error_code error;
        // Checked first because a rename may silently replace an existing file, and a move here
        // must not.
        if (std::filesystem::exists(to)) return make_error("exists: " + to.string());
        std::filesystem::rename(from, to, error);
        if (error) return make_error("Could not move " + from.string());
        return {};
    }
    Status replace_file(const std::filesystem::path& target, const std::filesystem::path& source) override {
        std::error_code error;
        if (!std::filesystem::exists(target)) return make_error("Could not replace " + target.string());
        // Copied rather than moved, so the source file remains and its removal is left to the
        // caller.
        std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error);
        if (error) return make_error("Could not replace " + target.string());
        return {};
    }
    void remove_file(const std::filesystem::path& file) override {
        std::error_code ignored;
        // With an error code passed, a file that is missing or cannot be removed raises no
        // exception.
        std::filesystem::remove(file, ignored);
    }
    Status install_package(const std::filesystem::path& package) override {
        if (package_install_error) return make_error(*package_install_error);
        std::ifstream in(package, std::ios::binary);
        // The bytes are read now, so a test can still check them after the package file has been
        // deleted.
        installed_packages.emplace_back(
            package, std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        return {};
    }
    Status launch_detached(const std::filesystem::path& program, const std::vector<std::string>& args) override {
        if (launch_fails) return make_error("could not start " + program.string());
        launched.emplace_back(program, args);
        return {};
    }
    Status relaunch_after_exit(const std::filesystem::path& program) override {
        // Shares its switch with launch_detached, so a test cannot fail one without the other.
        if (launch_fails) return make_error("could not start " + program.string());
        relaunched.push_back(program);
        return {};
    }
};

}  // namespace tavrel::fakes
