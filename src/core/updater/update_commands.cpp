/*
 * Exposes the pending update to the application as two commands, one that reports its version and
 * one that verifies it, installs it and ends the process.
 */
#include "updater/update_commands.h"

namespace tavrel {

Result<Json> update_pending(const UpdateState& state) {
    auto version = state.pending_version();
    return version ? Json(*version) : Json(nullptr);
}

Result<Json> update_install(UpdateCommandContext& context) {
    auto pending = context.state.take();
    if (!pending) return make_error(NO_UPDATE_READY);
    auto format = verify_package(pending->file, pending->release, context.config, context.system);
    if (!format) {
        // A package that fails verification is deleted; after a successful check, install_update
        // takes charge of the file.
        context.system.remove_file(pending->file);
        return make_error(format.error());
    }
    auto installed = install_update(pending->file, *format, context.system);
    if (!installed) return make_error(installed.error());
    // Exit comes only after a successful install, since the arranged restart may wait for this
    // process to end.
    context.app.exit(0);
    return Json(nullptr);
}

// The handlers keep a reference to `context`, so it must outlive their use.
void register_update_commands(CommandRegistry& registry, UpdateCommandContext& context) {
    registry.add("update_pending", {}, [&context](CommandArgs&) { return update_pending(context.state); });
    registry.add("update_install", {}, [&context](CommandArgs&) { return update_install(context); });
}

}  // namespace tavrel
