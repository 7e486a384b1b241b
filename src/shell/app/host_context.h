#pragma once
// What the shell hands to the host modules at start-up: the shared state and
// the shell's adapters of the platform interfaces.
#include "app/app_state.h"
#include "commands/command_registry.h"
#include "platform/interfaces.h"

namespace tavrel::shell {

struct HostContext {
    AppState& state;
    CommandRegistry& commands;
    EventSink& events;
    OverlayWindow& overlay_window;
    Notifier& notifier;
    AppControl& app;
    // None where the window system offers no global shortcuts (Wayland).
    ShortcutFacility* shortcuts = nullptr;
};

}  // namespace tavrel::shell
