#pragma once
// The commands `update_pending` and `update_install`.
#include <string>

#include "commands/command_registry.h"
#include "platform/interfaces.h"
#include "updater/installer.h"
#include "updater/update_state.h"
#include "updater/update_task.h"

namespace tavrel {

struct UpdateCommandContext {
    UpdateState& state;
    UpdateConfig config;  // the key, the running version and the platform the package must match
    InstallSystem& system;
    AppControl& app;  // ends the process once the install has started
};

inline constexpr const char* NO_UPDATE_READY = "No update is ready";

// `update_pending`: the waiting version or null.
Result<Json> update_pending(const UpdateState& state);

// `update_install`: takes the pending update out (the slot stays empty
// whatever happens), verifies the package on disk again, installs it and
// ends the process with exit code 0.
Result<Json> update_install(UpdateCommandContext& context);

// The context must outlive the registry.
void register_update_commands(CommandRegistry& registry, UpdateCommandContext& context);

}  // namespace tavrel
