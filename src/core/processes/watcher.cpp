/*
 * Runs one detection cycle and guards it against failures. A scan snapshots the processes, lists
 * the windows, reads the stored inputs and passes all three to match_running_games; the cycle then
 * adds the fullscreen flag and the auto-show setting. The guarded form delivers the result to the
 * handler, or logs the failure and delivers nothing.
 */
#include "processes/watcher.h"

#include <algorithm>
#include <exception>
#include <ostream>

#include "processes/match.h"
#include "processes/process_snapshot.h"

namespace tavrel {

std::vector<RunningGame> scan_running_games(ProcessSource& source, WindowSystem& windows, DetectionStore& store,
                                            DetectionInputCache& cache, uint32_t own_process_id) {
    const ProcessSnapshot snapshot = take_process_snapshot(source);
    const std::vector<WindowInfo> window_list = windows.list_game_windows();
    const DetectionInputs& inputs = cache.read(store);
    return match_running_games(snapshot, window_list, inputs.bindings, inputs.catalog, inputs.twitch, own_process_id);
}

ScanResult run_watcher_cycle(WatcherContext& context, ProcessSource& source) {
    ScanResult scan;
    scan.running = scan_running_games(source, context.windows, context.store, context.inputs, context.own_process_id);
    scan.exclusive_fullscreen = context.windows.exclusive_fullscreen();
    // A catalogue or directory game without a user game id does not count, and the && below then
    // skips the settings read.
    const bool linked_game_runs =
        std::any_of(scan.running.begin(), scan.running.end(), [](const RunningGame& game) { return game.game_id; });
    scan.auto_show = linked_game_runs && context.store.load_settings().auto_show;
    return scan;
}

void run_guarded_watcher_cycle(WatcherContext& context, ProcessSource& source, const ScanHandler& apply,
                               std::ostream& errors) {
    // An exception that leaves a thread's function ends the whole process through std::terminate,
    // so both handlers are needed: the second catches thrown values not derived from
    // std::exception.
    try {
        apply(run_watcher_cycle(context, source));
    } catch (const std::exception& error) {
        errors << "Tavrel: game detection cycle failed: " << error.what() << '\n';
    } catch (...) {
        errors << "Tavrel: game detection cycle failed\n";
    }
}

std::unique_ptr<ProcessSource> create_process_source(const ProcessSourceFactory& factory, Clock& clock,
                                                     std::ostream& errors) {
    // Blocks the caller until the factory succeeds, with no limit on attempts, so it belongs on
    // the watcher's own thread.
    for (;;) {
        auto source = factory();
        if (source.ok()) return std::move(*source);
        errors << "Tavrel: process list unavailable: " << source.error() << '\n' << std::flush;
        clock.sleep_for(PROCESS_SOURCE_RETRY);
    }
}

}  // namespace tavrel
