#pragma once
// Decoding of a command's arguments object: camelCase keys, members not asked
// for ignored, "or null" members optional (absent or null give none). Read
// every argument, then check ok(): a missing or ill-typed member rejects the
// call before its body runs, with a text naming the key and the command.
#include <string>
#include <string_view>

#include "common/json_reader.h"

namespace tavrel {

class CommandArgs : public JsonObjectReader {
public:
    CommandArgs(std::string_view command, const Json& args) : JsonObjectReader(args), command_(command) {}

    // "invalid args `gameId` for command `set_binding`: missing required key"
    Error error() const;

private:
    std::string command_;
};

// The answer of a command whose success carries no value: null.
Result<Json> null_or_error(const Status& status);

}  // namespace tavrel
