/*
 * Fills one registry with the commands of the store, overlay, process and update modules, plus
 * "open_main".
 */
#include "app/host_commands.h"

#include "overlay/overlay_commands.h"
#include "processes/process_commands.h"

namespace tavrel {

void register_host_commands(CommandRegistry& registry, HostCommandModules modules) {
    register_store_commands(registry, modules.store, std::move(modules.apply_hotkeys));
    register_overlay_commands(registry, modules.overlay);
    register_process_commands(registry, std::move(modules.process_sources), std::move(modules.extra_process_ids));
    register_update_commands(registry, modules.updates);
    // The lambda outlives `modules`, a by-value parameter, so it captures the address of the
    // referenced AppControl instead.
    AppControl* app = &modules.app;
    registry.add("open_main", {}, [app](CommandArgs&) -> Result<Json> {
        app->open_main_window();
        return Json(nullptr);
    });
}

}  // namespace tavrel
