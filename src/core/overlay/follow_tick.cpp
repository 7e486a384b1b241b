// One tick of the follow thread: keeps a tied overlay with its game's window
// (shown only while the game is in front, inside its client area, on top),
// hides an overlay whose game went away and keeps a free overlay on top.
#include "overlay/follow_placement.h"
#include "overlay/overlay_controller.h"

namespace tavrel {

bool OverlayController::follow_tick() {
    const bool more = follow_step();
    if (!more) ports_.windows.end_follow();
    return more;
}

bool OverlayController::follow_step() {
    FollowSnapshot snapshot = with_runtime([](OverlayRuntime& r) {
        return FollowSnapshot{tied_window_candidate(r), r.last_game_rect, r.wanted, r.exclusive_fullscreen};
    });
    const FollowFacts facts = ports_.windows.follow_facts(snapshot.tied);
    if (!facts.exists) snapshot.tied = 0;
    // One window call for both questions: a window that is gone (with the
    // shell) has no visibility to tell.
    const std::optional<bool> shown = ports_.window.is_visible();
    if (!shown) return false;
    const bool visible = *shown;
    if (snapshot.tied == 0) return follow_without_game(visible, snapshot, facts.top);
    const bool active = game_window_active(snapshot.tied, facts.foreground);
    if (active && !facts.minimised) {
        follow_game_in_front(visible, snapshot, facts);
    } else {
        follow_game_away(visible, active, snapshot);
    }
    return true;
}

bool OverlayController::follow_without_game(bool visible, const FollowSnapshot& snapshot, WindowHandle top) {
    const bool was_following = snapshot.last_game_rect || snapshot.wanted;
    if (visible && !was_following) {
        keep_overlay_on_top(top);  // free-floating
        return true;
    }
    if (!was_following) return false;
    // The game went away: hide once and forget it, so the overlay does not
    // come back by itself when the game starts again.
    with_runtime([](OverlayRuntime& r) {
        r.last_game_rect.reset();
        r.wanted = false;
    });
    if (!visible) return false;
    ports_.window.hide();
    emit_overlay_status();
    return false;
}

void OverlayController::follow_game_in_front(bool visible, const FollowSnapshot& snapshot, const FollowFacts& facts) {
    if (snapshot.exclusive) {
        if (visible) {
            ports_.window.hide();
            mark_overlay_wanted();
            emit_overlay_status();
            notify_overlay_waiting(snapshot.tied);
        } else if (snapshot.wanted) {
            notify_overlay_waiting(snapshot.tied);
        }
        return;
    }
    if (snapshot.wanted) {
        with_runtime([](OverlayRuntime& r) { r.wanted = false; });
        // Placed while still hidden: it shows in its place, and a window
        // being shown has no place to read until the system has put it up.
        place_over_game(facts, snapshot.last_game_rect);
        ports_.window.show_passive();
        emit_overlay_status();
    } else if (visible) {
        place_over_game(facts, snapshot.last_game_rect);
    }
}

void OverlayController::follow_game_away(bool visible, bool active, const FollowSnapshot& snapshot) {
    const bool waiting_on_fullscreen = snapshot.exclusive && active;
    if (visible) {
        ports_.window.hide();
        mark_overlay_wanted();
        emit_overlay_status();
        if (waiting_on_fullscreen) notify_overlay_waiting(snapshot.tied);
    } else if (snapshot.wanted && waiting_on_fullscreen) {
        notify_overlay_waiting(snapshot.tied);
    }
}

void OverlayController::place_over_game(const FollowFacts& facts, const std::optional<Rect>& last_game_rect) {
    const std::optional<Rect>& client = facts.client_area;
    if (!client) return;
    const std::optional<Point> position = ports_.window.outer_position();
    const std::optional<Size> size = ports_.window.outer_size();
    if (!position || !size) return;
    const std::optional<Placement> placement = place_in_client_area(*client, *position, *size, last_game_rect);
    if (!placement) return;  // a client area below 1 pixel: try again next tick
    if (placement->size != *size) ports_.window.set_size(placement->size);
    if (placement->position != *position) ports_.window.set_position(placement->position);
    with_runtime([&](OverlayRuntime& r) { r.last_game_rect = *client; });
    keep_overlay_on_top(facts.top);
}

// Where the system tells which window is on top, an overlay already there is
// left alone: raising it would change nothing and cost the window manager
// and the GUI thread a round of events every tick.
void OverlayController::keep_overlay_on_top(WindowHandle top) {
    if (top == 0 || top != ports_.window.native_handle()) ports_.window.keep_topmost();
}

}  // namespace tavrel
