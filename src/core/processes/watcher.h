#pragma once
// The watcher: every 3 s it scans, updates the running list, the
// exclusive-fullscreen flag and the detected game, emits "overlay-status"
// when they change, auto-shows the overlay and writes pending geometry.
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "overlay/overlay_runtime.h"
#include "platform/interfaces.h"
#include "processes/detection_inputs.h"
#include "processes/process_list.h"
#include "processes/running_game.h"

namespace tavrel {

struct AppState;

// The overlay operations the watcher calls; implemented by the overlay module.
class WatcherOverlayOperations {
public:
    virtual ~WatcherOverlayOperations() = default;
    virtual void ensure_pin_loaded() = 0;
    virtual void set_overlay_visible(bool visible) = 0;
    virtual void emit_overlay_status() = 0;
    virtual void flush_pending_geometry() = 0;
};

inline constexpr std::chrono::seconds WATCHER_PERIOD{3};
inline constexpr std::chrono::seconds PROCESS_SOURCE_RETRY{30};

// Everything a cycle touches. The overlay lock guards `overlay`; it is
// never held while scanning, reading the store, showing or emitting.
struct WatcherContext {
    std::mutex& overlay_lock;
    OverlayRuntime& overlay;
    DetectionStore& store;
    WatcherOverlayOperations& operations;
    WindowSystem& windows;
    Clock& clock;
    uint32_t own_process_id = 0;
    DetectionInputCache inputs{};  // private to the watcher thread
};

// Snapshot, window list, store reads and matching (one scan).
std::vector<RunningGame> scan_running_games(ProcessSource& source, WindowSystem& windows, DetectionStore& store,
                                            DetectionInputCache& inputs, uint32_t own_process_id);

// The detected game that follows `previous`: the entry with the same key if
// it still runs, else the first entry linked to a user game.
std::optional<RunningGame> choose_detected(const std::optional<RunningGame>& previous,
                                           const std::vector<RunningGame>& running);

// One cycle without the sleep.
void run_watcher_cycle(WatcherContext& context, ProcessSource& source);

// One cycle that cannot end the thread: a failure escaping it (an allocation,
// a backend's exception) is written to `errors` and the next cycle starts
// afresh.
void run_guarded_watcher_cycle(WatcherContext& context, ProcessSource& source, std::ostream& errors);

// Creates the process source, retrying every 30 s with a line on `errors`.
std::unique_ptr<ProcessSource> create_process_source(const ProcessSourceFactory& factory, Clock& clock,
                                                     std::ostream& errors);

// Never returns: one source for the thread's life, then cycle and sleep.
[[noreturn]] void run_watcher(WatcherContext& context, const ProcessSourceFactory& factory);

// The plain background thread the shell starts once, before the follow
// thread; everything the context refers to must outlive the process.
std::thread start_watcher_thread(WatcherContext context, ProcessSourceFactory factory);

}  // namespace tavrel
