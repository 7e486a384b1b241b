#pragma once
// The overlay commands: argument decoding and the call into the controller.
#include "commands/command_registry.h"
#include "overlay/overlay_controller.h"

namespace tavrel {

// The controller must outlive the registry.
void register_overlay_commands(CommandRegistry& registry, OverlayController& controller);

}  // namespace tavrel
