/*
 * Words argument failures for the page, and stops command bodies from reading names they did not
 * register.
 */
#include "commands/command_args.h"

#include <algorithm>
#include <stdexcept>

namespace tavrel {

Error CommandArgs::error() const {
    // An empty key means the arguments value itself was not an object, so there is no member to
    // name.
    if (failed_key().empty()) return make_error("invalid args for command `" + command_ + "`: " + reason());
    return make_error("invalid args `" + failed_key() + "` for command `" + command_ + "`: " + reason());
}

void CommandArgs::before_read(std::string_view key) const {
    if (std::find(declared_.begin(), declared_.end(), key) == declared_.end()) {
        throw std::logic_error("command `" + command_ + "` reads the undeclared argument `" + std::string(key) + "`");
    }
}

Result<Json> null_or_error(const Status& status) {
    if (!status) return make_error(status.error());
    return Json(nullptr);
}

}  // namespace tavrel
