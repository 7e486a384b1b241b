#pragma once
// The host's command surface: every command a page may call, with the names
// of the arguments its body reads. The modules fill it at start-up, before
// the shell's event loop runs; from then on it is only read, from any thread.
// Success is a JSON value; failure is the plain text the page receives.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_args.h"
#include "common/json.h"
#include "common/result.h"

namespace tavrel {

// A command's body: reads its declared arguments, checks `args.ok()`, acts.
using CommandBody = std::function<Result<Json>(CommandArgs& args)>;

class CommandRegistry {
public:
    // `arguments`: the camelCase members of the arguments object the body
    // reads. A name added twice is a programming error (std::logic_error).
    void add(std::string name, std::vector<std::string> arguments, CommandBody body);

    bool has(std::string_view name) const;

    // An unknown name reaches no body. A body that throws still answers the
    // page, with the reason: the one place a command's failure is caught.
    Result<Json> dispatch(std::string_view name, const Json& args) const;

    // {"name": ["argument", ...], ...} in name order: what the web wrapper's
    // commands are checked against.
    Json describe() const;

private:
    struct Command {
        std::vector<std::string> arguments;
        CommandBody body;
    };
    std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace tavrel
