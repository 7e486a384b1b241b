// A watcher scan applied to the overlay's state.
#include "overlay/detected_game.h"
#include "overlay/overlay_controller.h"

namespace tavrel {

void OverlayController::apply_scan(ScanResult scan) {
    ensure_pin_loaded();
    struct Change {
        bool listed = false;    // running list or full-screen flag
        bool detected = false;  // another detected game, or none any more
        bool show = false;
    };
    const Change change = with_runtime([&](OverlayRuntime& r) {
        Change c;
        c.listed = r.running != scan.running || r.exclusive_fullscreen != scan.exclusive_fullscreen;
        r.running = std::move(scan.running);
        r.exclusive_fullscreen = scan.exclusive_fullscreen;
        std::optional<RunningGame> detected = choose_detected(r.detected, r.running);
        c.detected = !same_detected(r.detected, detected);
        if (c.detected && detected) r.selected.reset();
        c.show = c.detected && scan.auto_show && auto_shows(detected, r.pin);
        r.detected = std::move(detected);
        return c;
    });
    if (change.show) set_overlay_visible(true);
    if (change.detected || change.listed) emit_overlay_status();
    flush_pending_geometry();
}

}  // namespace tavrel
