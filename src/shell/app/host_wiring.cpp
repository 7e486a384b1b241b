#include "app/host_context.h"
#include "commands/store_commands.h"

namespace tavrel::shell {

// Each host module adds its commands and hooks here as it lands.
void wire_host(HostContext& context, HostHooks& hooks) {
    // Without a shortcut facility (Wayland) there is nothing to register, so
    // settings are stored as they are; start-up has said so once.
    register_store_commands(context.dispatcher, context.state.store, [&hooks](const Settings& settings) {
        return hooks.apply_hotkeys ? hooks.apply_hotkeys(settings) : Status{};
    });
}

}  // namespace tavrel::shell
