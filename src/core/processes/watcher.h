#pragma once
// The watcher: every 3 s it scans the processes and windows and hands the
// result to the overlay, which owns what follows from it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <thread>
#include <vector>

#include "platform/interfaces.h"
#include "processes/detection_inputs.h"
#include "processes/running_game.h"
#include "processes/scan_result.h"

namespace tavrel {

inline constexpr std::chrono::seconds WATCHER_PERIOD{3};
inline constexpr std::chrono::seconds PROCESS_SOURCE_RETRY{30};

// Receives each scan's result (the overlay applies it).
using ScanHandler = std::function<void(ScanResult)>;

// What a cycle reads. Private to the watcher thread.
struct WatcherContext {
    DetectionStore& store;
    WindowSystem& windows;
    Clock& clock;
    uint32_t own_process_id = 0;
    DetectionInputCache inputs{};
};

// Snapshot, window list, store reads and matching (one scan).
std::vector<RunningGame> scan_running_games(ProcessSource& source, WindowSystem& windows, DetectionStore& store,
                                            DetectionInputCache& inputs, uint32_t own_process_id);

// One cycle without the sleep: the running games, the exclusive-fullscreen
// flag and, while a linked game runs, the auto-show setting.
ScanResult run_watcher_cycle(WatcherContext& context, ProcessSource& source);

// One cycle handed to `apply` that cannot end the thread: a failure escaping
// the scan or `apply` (an allocation, a backend's exception) is written to
// `errors` and the next cycle starts afresh.
void run_guarded_watcher_cycle(WatcherContext& context, ProcessSource& source, const ScanHandler& apply,
                               std::ostream& errors);

// Creates the process source, retrying every 30 s with a line on `errors`.
std::unique_ptr<ProcessSource> create_process_source(const ProcessSourceFactory& factory, Clock& clock,
                                                     std::ostream& errors);

// Never returns: one source for the thread's life, then cycle and sleep.
[[noreturn]] void run_watcher(WatcherContext& context, const ProcessSourceFactory& factory, const ScanHandler& apply);

// The plain background thread the shell starts once, before the follow
// thread; everything the context and `apply` refer to must outlive the process.
std::thread start_watcher_thread(WatcherContext context, ProcessSourceFactory factory, ScanHandler apply);

}  // namespace tavrel
