#pragma once
// The six overlay commands: argument decoding and the call into the
// controller. `overlay_commands` lists them so tests call handlers directly;
// `register_overlay_commands` installs them in the dispatcher.
#include <string>
#include <utility>
#include <vector>

#include "commands/dispatcher.h"
#include "overlay/overlay_controller.h"

namespace tavrel {

std::vector<std::pair<std::string, CommandHandler>> overlay_commands(OverlayController& controller);

inline void register_overlay_commands(CommandDispatcher& dispatcher, OverlayController& controller) {
    for (auto& [name, handler] : overlay_commands(controller)) dispatcher.set_handler(name, std::move(handler));
}

}  // namespace tavrel
