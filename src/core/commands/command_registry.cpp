/*
 * Keeps command bodies by name and runs them, turning an unknown name or a thrown exception into
 * an error result. Registration must be finished before calls arrive, because the map has no lock.
 */
#include "commands/command_registry.h"

#include <exception>
#include <stdexcept>

namespace tavrel {

void CommandRegistry::add(std::string name, std::vector<std::string> arguments, CommandBody body) {
    // A duplicate leaves the first registration in place. The message takes the name from the map
    // entry, as `name` has been passed on by move.
    const auto [found, added] = commands_.try_emplace(std::move(name), Command{std::move(arguments), std::move(body)});
    if (!added) throw std::logic_error("the command " + found->first + " is registered twice");
}

bool CommandRegistry::has(std::string_view name) const { return commands_.find(name) != commands_.end(); }

Result<Json> CommandRegistry::dispatch(std::string_view name, const Json& args) const {
    const auto found = commands_.find(name);
    if (found == commands_.end()) return make_error("command " + std::string(name) + " not found");
    const Command& command = found->second;
    try {
        // The reader refers to the stored argument list without copying it, so it must not outlive
        // this call.
        CommandArgs reader(found->first, command.arguments, args);
        return command.body(reader);
    } catch (const std::exception& failure) {
        return make_error(failure.what());
    }
}

Json CommandRegistry::describe() const {
    Json commands = Json::object();
    for (const auto& [name, command] : commands_) commands[name] = command.arguments;
    return commands;
}

}  // namespace tavrel
