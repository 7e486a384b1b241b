#include "updater/update_commands.h"

#include "updater/minisign.h"

namespace tavrel {

Result<Json> update_pending(const UpdateState& state) {
    auto version = state.pending_version();
    return version ? Json(*version) : Json(nullptr);
}

Result<Json> update_install(UpdateCommandContext& context) {
    auto pending = context.state.take();
    if (!pending) return make_error(NO_UPDATE_READY);
    auto verified = verify_minisign(pending->bytes, pending->release.signature, context.public_key);
    if (!verified) return make_error(verified.error());
    auto installed = install_update(pending->bytes, context.system);
    if (!installed) return make_error(installed.error());
    context.app.exit(0);
    return Json(nullptr);
}

std::vector<std::pair<std::string, CommandHandler>> update_command_handlers(UpdateCommandContext& context) {
    return {
        {"update_pending", [&context](const Json&) { return update_pending(context.state); }},
        {"update_install", [&context](const Json&) { return update_install(context); }},
    };
}

}  // namespace tavrel
