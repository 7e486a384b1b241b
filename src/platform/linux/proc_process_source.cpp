#include "proc_process_source.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/unicode.h"
#include "processes/fold_name.h"

namespace tavrel {

namespace {

constexpr std::string_view WINE_LOADERS[] = {"wine", "wine64", "wine-preloader", "wine64-preloader"};
constexpr std::string_view DELETED_SUFFIX = " (deleted)";

std::string_view file_name(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool is_windows_executable(std::string_view arg) { return lower_name(file_name(arg)).ends_with(".exe"); }

bool is_wine_loader(std::string_view arg) {
    const auto name = file_name(arg);
    for (const auto loader : WINE_LOADERS)
        if (name == loader) return true;
    return false;
}

std::vector<std::string_view> split_arguments(std::string_view cmdline) {
    std::vector<std::string_view> args;
    size_t start = 0;
    while (start < cmdline.size()) {
        size_t end = cmdline.find('\0', start);
        if (end == std::string_view::npos) end = cmdline.size();
        args.push_back(cmdline.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

// Wine rewrites a game's argv[0] to its Windows path ("C:\Games\cs2.exe");
// a game still being started shows as "wine64 cs2.exe".
std::string_view windows_executable(const std::vector<std::string_view>& args) {
    if (args.empty()) return {};
    if (is_windows_executable(args[0])) return file_name(args[0]);
    if (!is_wine_loader(args[0])) return {};
    for (size_t i = 1; i < args.size(); ++i)
        if (is_windows_executable(args[i])) return file_name(args[i]);
    return {};
}

bool read_file(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0) break;
        out.append(buffer, static_cast<size_t>(count));
        // A short read of a /proc file is its end; arguments past 64 KiB
        // never name the executable.
        if (static_cast<size_t>(count) < sizeof buffer || out.size() > 65536) break;
    }
    ::close(fd);
    return true;
}

std::string read_link(const std::string& path) {
    char buffer[4096];
    const ssize_t count = ::readlink(path.c_str(), buffer, sizeof buffer);
    return count > 0 ? std::string(buffer, static_cast<size_t>(count)) : std::string();
}

bool parse_pid(const char* text, uint32_t& pid) {
    if (*text == '\0') return false;
    uint64_t value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(*c - '0');
        if (value > UINT32_MAX) return false;
    }
    pid = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

std::string executable_name_from(std::string_view cmdline, std::string_view exe_target, std::string_view comm) {
    const auto args = split_arguments(cmdline);
    std::string_view name = windows_executable(args);
    if (name.empty() && exe_target.ends_with(DELETED_SUFFIX)) exe_target.remove_suffix(DELETED_SUFFIX.size());
    if (name.empty()) name = file_name(exe_target);
    if (name.empty() && !args.empty()) name = file_name(args[0]);
    if (name.empty()) name = comm.substr(0, comm.find('\n'));
    return sanitize_utf8(name);
}

Result<std::unique_ptr<ProcessSource>> ProcProcessSource::create(std::string proc_root) {
    DIR* dir = ::opendir(proc_root.c_str());
    if (!dir) return make_error("cannot open " + proc_root + ": " + std::strerror(errno));
    ::closedir(dir);
    return std::unique_ptr<ProcessSource>(new ProcProcessSource(std::move(proc_root)));
}

// Reading a command line maps the other process's memory and costs several
// times a link read, so a name is kept while the process's executable stays
// the same. Wine loaders, whose command line names the game, are looked at
// afresh. So are processes whose executable cannot be read, except kernel
// threads (no executable, no command line): they never run another program,
// so their link is not read again either (most pids on a desktop are theirs).
std::string ProcProcessSource::read_name(uint32_t pid, const std::string& base, NameCache& next) {
    const auto known = names_.find(pid);
    const bool kernel_thread = known != names_.end() && known->second.exe.empty();
    std::string exe = kernel_thread ? std::string() : read_link(base + "/exe");
    if (known != names_.end() && known->second.exe == exe) {
        next.insert_or_assign(pid, known->second);
        return known->second.name;
    }
    std::string cmdline, comm;
    if (!read_file(base + "/cmdline", cmdline)) return {};  // the process has gone
    if (exe.empty() && cmdline.empty()) read_file(base + "/comm", comm);
    std::string name = executable_name_from(cmdline, exe, comm);
    const bool lasting = exe.empty() ? cmdline.empty() : !is_wine_loader(exe);
    if (lasting) next.insert_or_assign(pid, KnownName{std::move(exe), name});
    return name;
}

Status ProcProcessSource::refresh() {
    DIR* dir = ::opendir(proc_root_.c_str());
    if (!dir) return make_error("cannot open " + proc_root_ + ": " + std::strerror(errno));
    std::vector<ProcessEntry> processes;
    processes.reserve(processes_.size() + 16);
    NameCache next;
    next.reserve(names_.size() + 16);
    while (const dirent* entry = ::readdir(dir)) {
        uint32_t pid = 0;
        if (!parse_pid(entry->d_name, pid)) continue;
        std::string name = read_name(pid, proc_root_ + '/' + entry->d_name, next);
        if (!name.empty()) processes.push_back(ProcessEntry{pid, std::move(name)});
    }
    ::closedir(dir);
    processes_ = std::move(processes);
    names_ = std::move(next);
    return {};
}

}  // namespace tavrel
