#pragma once
// One scan's view of the processes and windows, keyed for hash lookups.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/interfaces.h"

namespace tavrel {

struct ProcessSnapshot {
    // Lower-cased executable name -> process ids, in the order visited.
    std::unordered_map<std::string, std::vector<uint32_t>> by_name;
    // Process id -> lower-cased executable name.
    std::unordered_map<uint32_t, std::string> by_process;
};

struct BestWindow {
    WindowHandle handle = 0;
    int64_t area = 0;
};

using BestWindows = std::unordered_map<uint32_t, BestWindow>;

ProcessSnapshot build_process_snapshot(const std::vector<ProcessEntry>& processes);

// Refreshes the source first. A failed refresh leaves the source's previous
// list in place, so one bad read does not make every game "exit".
ProcessSnapshot take_process_snapshot(ProcessSource& source);

// The largest window of each process; the earlier one wins on equal areas.
BestWindows best_window_per_process(const std::vector<WindowInfo>& windows);

// Best window of the first process (in snapshot order) running under the
// lower-cased name that has one; 0 when none has.
WindowHandle find_game_window(const ProcessSnapshot& snapshot, const BestWindows& best,
                              const std::string& lowered_name);

}  // namespace tavrel
