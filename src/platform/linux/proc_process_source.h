#pragma once
// Processes from /proc. The executable name is the one a player knows: the
// Windows file name of a Wine or Proton game ("cs2.exe", from its command
// line), otherwise the full file name of the executable (not the kernel's
// 15-character name).
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/interfaces.h"

namespace tavrel {

class ProcProcessSource final : public ProcessSource {
public:
    static Result<std::unique_ptr<ProcessSource>> create(std::string proc_root = "/proc");

    // Keeps the previous list when /proc cannot be read.
    Status refresh() override;
    const std::vector<ProcessEntry>& processes() const override { return processes_; }

private:
    struct KnownName {
        std::string exe;  // target of the exe link when the name was read
        std::string name;
    };
    using NameCache = std::unordered_map<uint32_t, KnownName>;

    explicit ProcProcessSource(std::string proc_root) : proc_root_(std::move(proc_root)) {}
    std::string read_name(uint32_t pid, const std::string& base, NameCache& next);

    std::string proc_root_;
    std::vector<ProcessEntry> processes_;
    NameCache names_;
};

// `cmdline` is the NUL-separated argument vector, `exe_target` the target of
// the exe link ("" when unreadable), `comm` the kernel's short name.
std::string executable_name_from(std::string_view cmdline, std::string_view exe_target, std::string_view comm);

}  // namespace tavrel
