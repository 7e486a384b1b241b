/*
 * Runs the watcher loop on a background thread. The process source is created on that thread, so
 * retries do not hold up the caller that starts it.
 */
#include <iostream>

#include "processes/watcher.h"

namespace tavrel {

void run_watcher(WatcherContext& context, const ProcessSourceFactory& factory, const ScanHandler& apply) {
    const std::unique_ptr<ProcessSource> source = create_process_source(factory, context.clock, std::cerr);
    for (;;) {
        run_guarded_watcher_cycle(context, *source, apply, std::cerr);
        // The pause follows the cycle, so scans start 3 s apart plus the time a scan and its
        // handler take.
        context.clock.sleep_for(WATCHER_PERIOD);
    }
}

std::thread start_watcher_thread(WatcherContext context, ProcessSourceFactory factory, ScanHandler apply) {
    // The thread works on its own copy of the context, while the references inside still point to
    // the caller's objects. `mutable` is needed because run_watcher takes the context by non-const
    // reference.
    return std::thread([context, factory = std::move(factory), apply = std::move(apply)]() mutable {
        run_watcher(context, factory, apply);
    });
}

}  // namespace tavrel
