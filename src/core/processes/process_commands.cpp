// Kept apart from the list logic so the core's tests link without the dispatcher.
#include "processes/process_list.h"

namespace tavrel {

void register_process_commands(CommandDispatcher& dispatcher, ProcessSourceFactory factory,
                               ExtraProcessIds extra_ids) {
    dispatcher.set_handler("list_processes", list_processes_handler(std::move(factory), std::move(extra_ids)));
}

}  // namespace tavrel
