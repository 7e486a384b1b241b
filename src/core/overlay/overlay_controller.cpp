#include "overlay/overlay_controller.h"

#include <utility>

#include "overlay/front_window_rule.h"

namespace tavrel {

std::optional<std::string> current_game_id(const OverlayRuntime& runtime) {
    if (runtime.pin) return runtime.pin->game_id;
    if (runtime.selected) return runtime.selected;
    if (runtime.detected && runtime.detected->game_id) return runtime.detected->game_id;
    return std::nullopt;
}

WindowHandle tied_window_candidate(const OverlayRuntime& runtime) {
    if (!runtime.pin || !runtime.pin->tied) return 0;
    for (const RunningGame& game : runtime.running) {
        if (game.game_id == runtime.pin->game_id) return game.window;  // only the first entry counts
    }
    return 0;
}

OverlayController::OverlayController(std::mutex& overlay_lock, OverlayRuntime& runtime, OverlayStore& store,
                                     OverlayPorts ports)
    : lock_(overlay_lock), runtime_(runtime), store_(store), ports_(ports) {}

// ---- state and status ----

void OverlayController::ensure_pin_loaded() {
    if (with_runtime([](OverlayRuntime& r) { return r.pin_loaded; })) return;
    std::optional<Pin> stored;
    if (auto text = store_.read_setting(PIN_SETTING_KEY); text.ok() && text.value()) stored = parse_pin(*text.value());
    // The overlay window starts at its default place each run: a pin that
    // outlived a restart brings back its game's remembered place and size,
    // before the pin is published, so that a follow tick on another thread
    // never places the overlay from the default place over the restored one.
    if (stored) apply_saved_geometry(stored->game_id);
    with_runtime([&](OverlayRuntime& r) {
        if (r.pin_loaded) return;  // another thread loaded it meanwhile
        r.pin = stored;
        r.pin_loaded = true;
    });
}

Status OverlayController::save_pin(const std::optional<Pin>& pin) {
    if (!pin) return store_.delete_setting(PIN_SETTING_KEY);
    return store_.write_setting(PIN_SETTING_KEY, to_compact(to_json(*pin)));
}

OverlayStatus OverlayController::build_overlay_status() {
    ensure_pin_loaded();
    const bool visible = overlay_visible();
    return with_runtime([&](OverlayRuntime& r) {
        return OverlayStatus{visible,   r.locked, current_game_id(r),    r.detected,
                             r.running, r.pin,    r.exclusive_fullscreen};
    });
}

void OverlayController::emit_overlay_status() {
    const OverlayStatus status = build_overlay_status();
    if (shown_listener_) shown_listener_(status.visible);
    send_overlay_status(status);
    follow_wake_.wake();
}

void OverlayController::send_overlay_status(const OverlayStatus& status) {
    const Json payload = to_json(status);
    try {
        (void)payload.dump();  // text that cannot be serialised is not sent
    } catch (const Json::exception&) {
        return;
    }
    ports_.events.emit(OVERLAY_STATUS_EVENT, payload);
}

// ---- visibility, lock, arming ----

void OverlayController::set_overlay_visible(bool visible) {
    if (!visible) {
        with_runtime([](OverlayRuntime& r) { r.wanted = false; });
        hide_overlay();
        emit_overlay_status();
        return;
    }
    const WindowHandle tied = tied_game_window();
    const bool exclusive = with_runtime([](OverlayRuntime& r) { return r.exclusive_fullscreen; });
    if (tied == 0) {
        show_overlay();
    } else {
        show_tied_overlay(tied, exclusive);
    }
    emit_overlay_status();
}

// A tied overlay is shown only over its game in front in a window mode that
// allows it; otherwise it is armed for the follow thread.
void OverlayController::show_tied_overlay(WindowHandle game_window, bool exclusive) {
    const bool active = game_window_active(game_window);
    if (active && !game_window_minimised(game_window)) {
        if (!exclusive) {
            show_overlay();
            return;
        }
        mark_overlay_wanted();
        notify_overlay_waiting(game_window);
        return;
    }
    mark_overlay_wanted();
    if (exclusive && active) notify_overlay_waiting(game_window);
}

void OverlayController::toggle_overlay_visible() {
    if (overlay_visible()) {
        set_overlay_visible(false);
        return;
    }
    const bool wanted = with_runtime([](OverlayRuntime& r) { return r.wanted; });
    set_overlay_visible(!wanted);
}

void OverlayController::set_overlay_locked(bool locked) {
    with_runtime([&](OverlayRuntime& r) { r.locked = locked; });
    if (ports_.window.exists()) ports_.window.set_click_through(locked);
    emit_overlay_status();
}

void OverlayController::toggle_overlay_locked() {
    const bool locked = with_runtime([](OverlayRuntime& r) { return r.locked; });
    set_overlay_locked(!locked);
}

void OverlayController::hands_free(HandsFreeAction action) {
    if (!overlay_visible()) return;
    ports_.events.emit(HANDS_FREE_EVENT, Json{{"action", hands_free_name(action)}});
}

void OverlayController::mark_overlay_wanted() {
    with_runtime([](OverlayRuntime& r) { r.wanted = true; });
}

void OverlayController::notify_overlay_waiting(WindowHandle game_window) {
    const std::optional<WindowHandle> previous =
        with_runtime([&](OverlayRuntime& r) { return std::exchange(r.last_notified, game_window); });
    if (previous == game_window) return;  // once per game window per run
    (void)ports_.notifier.notify(OVERLAY_WAITING_TITLE, OVERLAY_WAITING_BODY);
}

// ---- the commands with steps of their own ----

void OverlayController::overlay_select_game(const std::optional<std::string>& game_id) {
    with_runtime([&](OverlayRuntime& r) { r.selected = game_id; });
    if (game_id) apply_saved_geometry(*game_id);
    emit_overlay_status();
}

Status OverlayController::overlay_pin(const Pin& pin) {
    ensure_pin_loaded();
    if (Status saved = save_pin(pin); !saved) return saved;
    (void)store_.store_overlay_selection(pin.game_id, pin.folder_id, pin.note_id);
    const bool same_game = with_runtime([&](OverlayRuntime& r) {
        const bool same = r.pin && r.pin->game_id == pin.game_id;
        if (!pin.tied) {
            r.last_game_rect.reset();
            r.wanted = false;
        }
        r.pin = pin;
        r.selected.reset();
        return same;
    });
    if (!same_game) apply_saved_geometry(pin.game_id);
    set_overlay_visible(true);
    emit_overlay_status();
    return {};
}

void OverlayController::overlay_close() {
    ensure_pin_loaded();
    (void)save_pin(std::nullopt);
    with_runtime([](OverlayRuntime& r) {
        r.pin.reset();
        r.last_game_rect.reset();
        r.wanted = false;
    });
    hide_overlay();
    emit_overlay_status();
}

Status OverlayController::move_game(const std::string& from_id, const std::string& to_id) {
    ensure_pin_loaded();
    if (Status moved = store_.move_game_data(from_id, to_id); !moved) return moved;
    const bool shown_game_moved = with_runtime([&](OverlayRuntime& r) {
        const bool was_current = current_game_id(r) == from_id;
        if (r.pin && r.pin->game_id == from_id) r.pin->game_id = to_id;
        if (r.selected == from_id) r.selected = to_id;
        if (r.pending_geometry && r.pending_geometry->game_id == from_id) r.pending_geometry->game_id = to_id;
        // The watcher's next scan finds the game under its new id; until then
        // the running list says the same, so the scan sees no new game.
        auto rekey = [&](RunningGame& game) {
            if (game.game_id == from_id) game.game_id = to_id;
            if (game.key == from_id) game.key = to_id;
        };
        for (RunningGame& game : r.running) rekey(game);
        if (r.detected) rekey(*r.detected);
        return was_current;
    });
    if (shown_game_moved) emit_overlay_status();
    return {};
}

// ---- the game's window ----

WindowHandle OverlayController::tied_game_window() {
    return existing_window(with_runtime([](OverlayRuntime& r) { return tied_window_candidate(r); }));
}

WindowHandle OverlayController::existing_window(WindowHandle candidate) {
    return candidate != 0 && ports_.windows.is_window(candidate) ? candidate : 0;
}

bool OverlayController::game_window_active(WindowHandle game_window) {
    return game_window_active(game_window, ports_.windows.foreground_window());
}

bool OverlayController::game_window_active(WindowHandle game_window, WindowHandle foreground) {
    const WindowHandle overlay = ports_.window.native_handle();  // 0 without a window
    return game_in_front(foreground, game_window, overlay,
                         [&](WindowHandle window) { return ports_.windows.window_process_id(window); });
}

bool OverlayController::game_window_minimised(WindowHandle game_window) {
    return ports_.windows.is_window(game_window) && ports_.windows.is_minimised(game_window);
}

// ---- the overlay window ----

bool OverlayController::overlay_visible() {
    return ports_.window.exists() && ports_.window.is_visible().value_or(false);
}

void OverlayController::show_overlay() {
    if (ports_.window.exists()) ports_.window.show_passive();
}

void OverlayController::hide_overlay() {
    if (ports_.window.exists()) ports_.window.hide();
}

}  // namespace tavrel
