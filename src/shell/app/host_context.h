#pragma once
// What the shell hands to the host modules at start-up: the shared state and
// the shell's adapters of the platform interfaces. Each module installs its
// commands and fills the hooks it owns in host_wiring.cpp.
#include <functional>

#include "app/app_state.h"
#include "commands/dispatcher.h"
#include "platform/interfaces.h"

namespace tavrel::shell {

class OverlayWindowAdapter;

struct HostContext {
    AppState& state;
    CommandDispatcher& dispatcher;
    EventSink& events;
    OverlayWindowAdapter& overlay_window;
    Notifier& notifier;
    AppControl& app;
    // None where the window system offers no global shortcuts (Wayland).
    ShortcutFacility* shortcuts = nullptr;
};

// Entry points the shell calls; empty until their module is wired.
struct HostHooks {
    // Tray items and hotkeys (GUI thread).
    std::function<void()> toggle_overlay_visible;
    std::function<void()> toggle_overlay_locked;
    // Before quitting from the tray (GUI thread).
    std::function<void()> flush_pending_geometry;
    // apply_hotkeys: validates and registers a settings record's hotkeys.
    std::function<Status(const Settings&)> apply_hotkeys;
    // The hotkey handler: a registered shortcut was pressed or released.
    std::function<void(const Shortcut&, bool pressed)> on_shortcut;
    // Last step of start-up: watcher, follow thread, update task.
    std::function<void()> start_background_actors;
};

// Installs every module's commands and hooks (host_wiring.cpp).
void wire_host(HostContext& context, HostHooks& hooks);

}  // namespace tavrel::shell
