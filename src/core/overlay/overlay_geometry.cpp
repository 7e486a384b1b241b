// The overlay's place and size, remembered per game: moves are collected in
// the runtime and written at most once per watcher cycle.
#include <algorithm>

#include "overlay/overlay_controller.h"

namespace tavrel {

void OverlayController::record_pending_geometry() {
    const std::optional<Point> position = ports_.window.outer_position();
    const std::optional<Size> size = ports_.window.outer_size();
    if (!position || !size) return;
    with_runtime([&](OverlayRuntime& r) {
        std::optional<std::string> game_id = current_game_id(r);
        if (!game_id) return;
        r.pending_geometry = PendingGeometry{std::move(*game_id), position->x, position->y, size->width, size->height};
    });
}

void OverlayController::flush_pending_geometry() {
    const std::optional<PendingGeometry> pending =
        with_runtime([](OverlayRuntime& r) { return std::exchange(r.pending_geometry, std::nullopt); });
    if (!pending) return;
    // A failed write loses this value; the next move records a new one.
    (void)store_.save_overlay_geometry(pending->game_id, pending->x, pending->y, pending->width, pending->height);
}

void OverlayController::apply_saved_geometry(const std::string& game_id) {
    const auto saved = store_.load_overlay_state(game_id);
    if (!saved.ok() || !saved.value()) return;
    const SavedOverlayState& state = *saved.value();
    if (!ports_.window.exists()) return;
    if (state.x && state.y) ports_.window.set_position({*state.x, *state.y});
    if (state.w && state.h) {
        ports_.window.set_size({std::max(*state.w, MIN_OVERLAY_WIDTH), std::max(*state.h, MIN_OVERLAY_HEIGHT)});
    }
}

}  // namespace tavrel
