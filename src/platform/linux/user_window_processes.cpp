/*
 * Narrows the window system's game windows to the distinct processes owned by the effective user,
 * judged by the owner of each process's directory under proc_root.
 */
#include "user_window_processes.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tavrel {

std::unordered_set<uint32_t> current_user_window_processes(WindowSystem& windows, const std::string& proc_root) {
    std::unordered_set<uint32_t> pids;
    const uid_t user = ::geteuid();
    for (const auto& window : windows.list_game_windows()) {
        if (window.process_id == 0 || pids.contains(window.process_id)) continue;
        struct stat info {};
        const std::string path = proc_root + '/' + std::to_string(window.process_id);
        // A process that has exited since the listing fails stat and is left out.
        if (::stat(path.c_str(), &info) == 0 && info.st_uid == user) pids.insert(window.process_id);
    }
    return pids;
}

}  // namespace tavrel
