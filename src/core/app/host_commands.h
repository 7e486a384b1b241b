#pragma once
// Every command the host serves, from one call: what the app registers and
// what the command-name check lists are the same by construction.
#include "commands/command_registry.h"
#include "commands/store_commands.h"
#include "overlay/overlay_controller.h"
#include "processes/process_list.h"
#include "updater/update_commands.h"

namespace tavrel {

// The modules whose commands the host serves; all must outlive the registry.
struct HostCommandModules {
    HostStore& store;
    HotkeyApplier apply_hotkeys;
    OverlayController& overlay;
    ProcessSourceFactory process_sources;
    ExtraProcessIds extra_process_ids;
    UpdateCommandContext& updates;
    AppControl& app;
};

void register_host_commands(CommandRegistry& registry, HostCommandModules modules);

}  // namespace tavrel
