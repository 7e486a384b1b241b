/*
 * Registers the picker's command; the handler owns the factory and the extra-id callback, and runs
 * both afresh on each call.
 */
#include "processes/process_commands.h"

namespace tavrel {

void register_process_commands(CommandRegistry& registry, ProcessSourceFactory factory, ExtraProcessIds extra_ids) {
    registry.add("list_processes", {},
                 [factory = std::move(factory), extra_ids = std::move(extra_ids)](CommandArgs&) -> Result<Json> {
                     return list_processes(factory, extra_ids);
                 });
}

}  // namespace tavrel
