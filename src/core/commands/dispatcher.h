#pragma once
// Routes a page's command call (name + JSON arguments) to its handler.
// Success is a JSON value; failure is the plain text the page receives.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace tavrel {

using CommandHandler = std::function<Result<Json>(const Json& args)>;

// The nineteen command names pages may call.
const std::vector<std::string>& command_names();

class CommandDispatcher {
public:
    // Knows the nineteen command names; until a module installs a handler a
    // name answers with a clear "not available yet" error.
    CommandDispatcher();

    void set_handler(std::string_view name, CommandHandler handler);
    bool has_command(std::string_view name) const;

    // Unknown names are rejected with a not-found text and reach no handler.
    Result<Json> dispatch(std::string_view name, const Json& args) const;

private:
    std::map<std::string, CommandHandler, std::less<>> handlers_;
};

}  // namespace tavrel
