#pragma once
// The executable picker's command, `list_processes`.
#include "commands/command_registry.h"
#include "processes/process_list.h"

namespace tavrel {

void register_process_commands(CommandRegistry& registry, ProcessSourceFactory factory, ExtraProcessIds extra_ids = {});

}  // namespace tavrel
