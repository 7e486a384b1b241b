/*
 * Maps a fixed set of command names to handlers. The constructor enters every name with an empty
 * handler, set_handler replaces it, and dispatch tells an unknown name from one whose handler is
 * still empty.
 */
#include "commands/dispatcher.h"

#include <array>
#include <exception>
#include <stdexcept>

namespace tavrel {

namespace {
// The size is written out: an extra name fails to compile, but a removed one without a smaller
// size would leave an empty name in the set.
constexpr std::array<std::string_view, 19> COMMAND_NAMES{
    "list_processes",  "sync_games",          "sync_detect_lists",   "get_bindings", "set_binding",
    "get_overlay_state", "save_overlay_selection", "save_overlay_opacity", "overlay_status",
    "overlay_set_visible", "overlay_set_locked",  "overlay_select_game", "overlay_pin",  "overlay_close",
    "update_pending",  "update_install",      "open_main",           "get_settings", "set_settings",
};
}  // namespace

const std::vector<std::string>& command_names() {
    static const std::vector<std::string> names(COMMAND_NAMES.begin(), COMMAND_NAMES.end());
    return names;
}

CommandDispatcher::CommandDispatcher() {
    for (auto name : COMMAND_NAMES) handlers_.emplace(name, CommandHandler{});
}

// Cannot add names: an unknown one throws. Installing a second handler replaces the first.
void CommandDispatcher::set_handler(std::string_view name, CommandHandler handler) {
    auto found = handlers_.find(name);
    if (found == handlers_.end()) throw std::invalid_argument("no command is named " + std::string(name));
    found->second = std::move(handler);
}

// True for a known name even while its handler is empty.
bool CommandDispatcher::has_command(std::string_view name) const { return handlers_.find(name) != handlers_.end(); }

Result<Json> CommandDispatcher::dispatch(std::string_view name, const Json& args) const {
    auto found = handlers_.find(name);
    if (found == handlers_.end()) return make_error("command " + std::string(name) + " not found");
    // An empty std::function would throw when called, so it is answered here with its own text.
    if (!found->second) return make_error("The command " + std::string(name) + " is not available yet");
    try {
        return found->second(args);
    } catch (const std::exception& failure) {
        // A body that throws still answers the page, with the reason.
        return make_error(failure.what());
    }
}

}  // namespace tavrel
