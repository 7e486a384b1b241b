#include "processes/watcher.h"

#include <exception>
#include <ostream>

#include "processes/match.h"
#include "processes/process_snapshot.h"

namespace tavrel {

namespace {

struct RunningUpdate {
    bool running_changed = false;
    bool exclusive_changed = false;
    bool pin_present = false;
};

struct DetectedUpdate {
    bool changed = false;
    std::optional<RunningGame> detected;
};

bool same_key(const std::optional<RunningGame>& a, const std::optional<RunningGame>& b) {
    if (!a || !b) return !a && !b;
    return a->key == b->key;
}

RunningUpdate store_running(WatcherContext& context, std::vector<RunningGame> running, bool exclusive) {
    std::lock_guard lock(context.overlay_lock);
    RunningUpdate update;
    update.running_changed = context.overlay.running != running;
    update.exclusive_changed = context.overlay.exclusive_fullscreen != exclusive;
    context.overlay.running = std::move(running);
    context.overlay.exclusive_fullscreen = exclusive;
    update.pin_present = context.overlay.pin.has_value();
    return update;
}

DetectedUpdate store_detected(WatcherContext& context) {
    std::lock_guard lock(context.overlay_lock);
    DetectedUpdate update;
    update.detected = choose_detected(context.overlay.detected, context.overlay.running);
    update.changed = !same_key(context.overlay.detected, update.detected);
    if (update.changed && update.detected) context.overlay.selected.reset();
    context.overlay.detected = update.detected;
    return update;
}

std::optional<std::string> pinned_game_id(WatcherContext& context) {
    std::lock_guard lock(context.overlay_lock);
    if (!context.overlay.pin) return std::nullopt;
    return context.overlay.pin->game_id;
}

void auto_show(WatcherContext& context) {
    if (context.store.load_settings().auto_show) context.operations.set_overlay_visible(true);
}

void on_detected_changed(WatcherContext& context, const std::optional<RunningGame>& detected, bool pin_present) {
    if (!pin_present) {
        if (detected) auto_show(context);
    } else {
        const auto pin_game = pinned_game_id(context);
        if (detected && detected->game_id && pin_game && *detected->game_id == *pin_game) auto_show(context);
    }
    context.operations.emit_overlay_status();
}

}  // namespace

std::vector<RunningGame> scan_running_games(ProcessSource& source, WindowSystem& windows, DetectionStore& store,
                                            DetectionInputCache& cache, uint32_t own_process_id) {
    const ProcessSnapshot snapshot = take_process_snapshot(source);
    const std::vector<WindowInfo> window_list = windows.list_game_windows();
    const DetectionInputs& inputs = cache.read(store);
    return match_running_games(snapshot, window_list, inputs.bindings, inputs.catalog, inputs.twitch, own_process_id);
}

std::optional<RunningGame> choose_detected(const std::optional<RunningGame>& previous,
                                           const std::vector<RunningGame>& running) {
    if (previous) {
        for (const auto& game : running)
            if (game.key == previous->key) return game;
    }
    for (const auto& game : running)
        if (game.game_id) return game;
    return std::nullopt;
}

void run_watcher_cycle(WatcherContext& context, ProcessSource& source) {
    auto running = scan_running_games(source, context.windows, context.store, context.inputs, context.own_process_id);
    const bool exclusive = context.windows.exclusive_fullscreen();
    context.operations.ensure_pin_loaded();
    const RunningUpdate update = store_running(context, std::move(running), exclusive);
    const DetectedUpdate detected = store_detected(context);
    if (detected.changed) {
        on_detected_changed(context, detected.detected, update.pin_present);
    } else if (update.running_changed || update.exclusive_changed) {
        context.operations.emit_overlay_status();
    }
    context.operations.flush_pending_geometry();
}

void run_guarded_watcher_cycle(WatcherContext& context, ProcessSource& source, std::ostream& errors) {
    try {
        run_watcher_cycle(context, source);
    } catch (const std::exception& error) {
        errors << "Tavrel: game detection cycle failed: " << error.what() << '\n';
    } catch (...) {
        errors << "Tavrel: game detection cycle failed\n";
    }
}

std::unique_ptr<ProcessSource> create_process_source(const ProcessSourceFactory& factory, Clock& clock,
                                                     std::ostream& errors) {
    for (;;) {
        auto source = factory();
        if (source.ok()) return std::move(*source);
        errors << "Tavrel: process list unavailable: " << source.error() << '\n' << std::flush;
        clock.sleep_for(PROCESS_SOURCE_RETRY);
    }
}

}  // namespace tavrel
