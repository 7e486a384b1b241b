#pragma once
// The overlay's operations: shown, hidden, armed, locked, pinned and placed.
// Callable from any thread. The overlay lock is held only to copy or set
// fields of OverlayRuntime, never across a window call, a store call, a
// notification or an event; every step re-reads what it needs.
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "common/result.h"
#include "hotkeys/hotkey_handler.h"
#include "overlay/follow_wake.h"
#include "overlay/overlay_runtime.h"
#include "overlay/overlay_status.h"
#include "overlay/overlay_store.h"
#include "platform/interfaces.h"
#include "processes/scan_result.h"

namespace tavrel {

inline constexpr const char* OVERLAY_STATUS_EVENT = "overlay-status";
// A hands-free action for the overlay page: {"action": "tickNext"}.
inline constexpr const char* HANDS_FREE_EVENT = "hands-free";
inline constexpr const char* OVERLAY_WAITING_TITLE = "Tavrel overlay is waiting";
inline constexpr const char* OVERLAY_WAITING_BODY =
    "Your game is in exclusive fullscreen, so the overlay can't be shown over it. "
    "Switch the game to Borderless and it appears.";
// A stored size never brings the overlay below this.
inline constexpr uint32_t MIN_OVERLAY_WIDTH = 200;
inline constexpr uint32_t MIN_OVERLAY_HEIGHT = 100;

// What the overlay reaches outside the runtime state.
struct OverlayPorts {
    OverlayWindow& window;
    WindowSystem& windows;
    EventSink& events;
    Notifier& notifier;
};

// The one writer of OverlayRuntime. Serves the commands, the watcher (each
// scan result), the follow thread, and the hotkey handler and tray
// (OverlayToggles).
class OverlayController final : public OverlayToggles {
public:
    OverlayController(std::mutex& overlay_lock, OverlayRuntime& runtime, OverlayStore& store, OverlayPorts ports);

    // Told whether the overlay is shown each time its status is sent, which
    // every show and hide does; called on the thread that changed it. Set
    // once, before any other call.
    using ShownListener = std::function<void(bool shown)>;
    void set_shown_listener(ShownListener listener) { shown_listener_ = std::move(listener); }

    // ---- state and status ----
    void ensure_pin_loaded();
    Status save_pin(const std::optional<Pin>& pin);
    OverlayStatus build_overlay_status();
    void emit_overlay_status();

    // One watcher scan (see overlay_scan.cpp): the running list and the
    // full-screen flag, the detected game that follows, auto-show of a newly
    // detected game, "overlay-status" only on a change, then the pending
    // geometry write, so the store sees at most one per cycle.
    void apply_scan(ScanResult scan);

    // ---- visibility, lock, arming ----
    void set_overlay_visible(bool visible);
    void toggle_overlay_visible() override;
    void set_overlay_locked(bool locked);
    void toggle_overlay_locked() override;
    // Sent to the page only while the overlay is shown: a press that raced a
    // hide acts on nothing.
    void hands_free(HandsFreeAction action) override;
    void mark_overlay_wanted();
    void notify_overlay_waiting(WindowHandle game_window);

    // ---- per-game geometry ----
    void record_pending_geometry();
    void flush_pending_geometry();
    void apply_saved_geometry(const std::string& game_id);

    // ---- the commands with steps of their own (decoding in overlay_commands) ----
    void overlay_select_game(const std::optional<std::string>& game_id);
    Status overlay_pin(const Pin& pin);
    void overlay_close();
    // A game re-keyed by the cloud: the store moves its data, then the pin,
    // the selected game and a pending place follow; the page hears of it
    // when the game shown changed.
    Status move_game(const std::string& from_id, const std::string& to_id);

    // ---- the game's window ----
    // The window of the first running entry of the tied pin's game, if that
    // entry has one and it still exists; 0 otherwise.
    WindowHandle tied_game_window();
    bool game_window_active(WindowHandle game_window);
    bool game_window_active(WindowHandle game_window, WindowHandle foreground);
    bool game_window_minimised(WindowHandle game_window);

    // One tick of the follow thread (see follow_tick.cpp). False when the
    // next one could do nothing until the overlay's state changes: no tied
    // game window, and the overlay hidden, not armed and not placed; the
    // window system is then told that following has ended.
    bool follow_tick();
    // Woken by every "overlay-status" sent.
    FollowWake& follow_wake() { return follow_wake_; }

private:
    struct FollowSnapshot {
        WindowHandle tied = 0;
        std::optional<Rect> last_game_rect;
        bool wanted = false;
        bool exclusive = false;
    };

    template <typename Fn>
    auto with_runtime(Fn&& fn) {
        std::lock_guard guard(lock_);
        return fn(runtime_);
    }

    void send_overlay_status(const OverlayStatus& status);
    bool overlay_visible();
    void show_overlay();
    void hide_overlay();
    void show_tied_overlay(WindowHandle game_window, bool exclusive);
    WindowHandle existing_window(WindowHandle candidate);
    bool follow_step();
    bool follow_without_game(bool visible, const FollowSnapshot& snapshot, WindowHandle top);
    void follow_game_in_front(bool visible, const FollowSnapshot& snapshot, const FollowFacts& facts);
    void follow_game_away(bool visible, bool active, const FollowSnapshot& snapshot);
    void place_over_game(const FollowFacts& facts, const std::optional<Rect>& last_game_rect);
    void keep_overlay_on_top(WindowHandle top);

    std::mutex& lock_;
    OverlayRuntime& runtime_;  // guarded by lock_
    OverlayStore& store_;
    OverlayPorts ports_;
    ShownListener shown_listener_;
    FollowWake follow_wake_;
};

// The rules that read the runtime; callers hold the overlay lock.
std::optional<std::string> current_game_id(const OverlayRuntime& runtime);
// The tied pin's game window candidate before the existence check; 0 for none.
WindowHandle tied_window_candidate(const OverlayRuntime& runtime);

}  // namespace tavrel
