#pragma once
// The commands `update_pending` and `update_install`.
#include <string>
#include <utility>
#include <vector>

#include "commands/dispatcher.h"
#include "platform/interfaces.h"
#include "updater/installer.h"
#include "updater/update_state.h"

namespace tavrel {

struct UpdateCommandContext {
    UpdateState& state;
    std::string public_key;  // Base64 text of the minisign public-key file
    InstallSystem& system;
    AppControl& app;  // ends the process once the install has started
};

inline constexpr const char* NO_UPDATE_READY = "No update is ready";

// `update_pending`: the waiting version or null.
Result<Json> update_pending(const UpdateState& state);

// `update_install`: takes the pending update out (the slot stays empty
// whatever happens), verifies it again, installs it and ends the process
// with exit code 0.
Result<Json> update_install(UpdateCommandContext& context);

// The two commands with their handlers, ready for the dispatcher.
std::vector<std::pair<std::string, CommandHandler>> update_command_handlers(UpdateCommandContext& context);

inline void register_update_commands(CommandDispatcher& dispatcher, UpdateCommandContext& context) {
    for (auto& [name, handler] : update_command_handlers(context)) dispatcher.set_handler(name, std::move(handler));
}

}  // namespace tavrel
