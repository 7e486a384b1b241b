#pragma once
// The host modules for the run: overlay control, detection, hotkeys and
// updates, built on the shell's adapters, with their commands installed.
#include <memory>
#include <optional>
#include <thread>

#include "app/host_context.h"
#include "hotkeys/hands_free_keys.h"
#include "hotkeys/hotkey_handler.h"
#include "overlay/overlay_controller.h"
#include "overlay/overlay_store.h"
#include "processes/detection_inputs.h"
#include "update_runtime.h"
#include "update_service.h"

namespace tavrel {
class FollowThread;
}

namespace tavrel::shell {

class HostModules final {
public:
    explicit HostModules(HostContext& context);
    ~HostModules();

    // apply_hotkeys on the shell's facility, then the record's hands-free
    // hotkeys on the GUI thread; with no facility there is nothing to register.
    Status apply_hotkeys(const Settings& settings);
    // Start-up: the stored hotkeys, or the warning line. GUI thread.
    void apply_stored_hotkeys();
    // The hotkey handler (GUI thread).
    void on_shortcut(const Shortcut& shortcut, bool pressed);
    // Overlay window events (GUI thread).
    void record_pending_geometry();

    // Tray items.
    void toggle_overlay_visible();
    void toggle_overlay_locked();
    void flush_pending_geometry();

    // The watcher thread, then the follow thread, then the update task.
    void start_background_actors();
    // Stops what can stop (follow thread, update task) before the process ends.
    void stop_background_actors();

private:
    HostContext& context_;
    std::unique_ptr<WindowSystem> windows_;
    OverlayStoreOver<HostStore> overlay_store_;
    HostStoreDetection detection_store_;
    OverlayController overlay_;
    HotkeyHandler hotkeys_;
    std::optional<HandsFreeKeys> hands_free_;        // GUI thread only; none without a facility
    std::unique_ptr<WindowSystem> watcher_windows_;  // the watcher thread's own connection
    StoppableClock watcher_clock_;                   // never stopped: the watcher lives as long as the process
    StoppableClock follow_clock_;
    UpdateService updates_;
    std::unique_ptr<FollowThread> follow_;
};

}  // namespace tavrel::shell
