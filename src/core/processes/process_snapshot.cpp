/*
 * Indexes one scan's processes by name and by id, and its windows by owning process.
 * find_game_window joins the two: a lower-cased name leads to process ids, and those lead to the
 * largest window.
 */
#include "processes/process_snapshot.h"

#include "processes/fold_name.h"

namespace tavrel {

ProcessSnapshot build_process_snapshot(const std::vector<ProcessEntry>& processes) {
    ProcessSnapshot snapshot;
    snapshot.by_name.reserve(processes.size());
    snapshot.by_process.reserve(processes.size());
    for (const auto& process : processes) {
        std::string lowered = lower_name(process.executable);
        // The name is copied in as a key here and moved away on the next line, so these two
        // statements cannot swap places.
        snapshot.by_name[lowered].push_back(process.pid);
        snapshot.by_process.insert_or_assign(process.pid, std::move(lowered));
    }
    return snapshot;
}

ProcessSnapshot take_process_snapshot(ProcessSource& source) {
    (void)source.refresh();
    return build_process_snapshot(source.processes());
}

BestWindows best_window_per_process(const std::vector<WindowInfo>& windows) {
    BestWindows best;
    best.reserve(windows.size());
    for (const auto& window : windows) {
        // try_emplace leaves an existing entry alone and returns its slot, so one lookup serves
        // both insertion and comparison.
        auto [slot, inserted] = best.try_emplace(window.process_id, BestWindow{window.handle, window.area});
        if (!inserted && window.area > slot->second.area) slot->second = BestWindow{window.handle, window.area};
    }
    return best;
}

WindowHandle find_game_window(const ProcessSnapshot& snapshot, const BestWindows& best,
                              const std::string& lowered_name) {
    const auto pids = snapshot.by_name.find(lowered_name);
    if (pids == snapshot.by_name.end()) return 0;
    // A game may run several processes under one name. With ids 10 and 20, where 20 alone owns a
    // window, the loop passes over 10 and returns the window of 20.
    for (const uint32_t pid : pids->second) {
        const auto window = best.find(pid);
        if (window != best.end()) return window->second.handle;
    }
    return 0;
}

}  // namespace tavrel
