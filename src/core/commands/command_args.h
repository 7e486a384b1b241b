#pragma once
// Decoding of a command's arguments object: camelCase keys, members not asked
// for ignored, "or null" members optional (absent or null give none). Read
// every argument, then check ok(): a missing or ill-typed member rejects the
// call before its body runs, with a text naming the key and the command.
#include <string>
#include <string_view>
#include <vector>

#include "common/json_reader.h"

namespace tavrel {

class CommandArgs : public JsonObjectReader {
public:
    // `declared`: the names the command registered; reading any other is a
    // programming error (std::logic_error), so the registry's list stays true.
    CommandArgs(std::string_view command, const std::vector<std::string>& declared, const Json& args)
        : JsonObjectReader(args), command_(command), declared_(declared) {}

    // "invalid args `gameId` for command `set_binding`: missing required key"
    Error error() const;

protected:
    void before_read(std::string_view key) const override;

private:
    std::string command_;
    const std::vector<std::string>& declared_;
};

// The answer of a command whose success carries no value: null.
Result<Json> null_or_error(const Status& status);

}  // namespace tavrel
