#include "commands/command_args.h"

namespace tavrel {

Error CommandArgs::error() const {
    if (failed_key().empty()) return make_error("invalid args for command `" + command_ + "`: " + reason());
    return make_error("invalid args `" + failed_key() + "` for command `" + command_ + "`: " + reason());
}

Result<Json> null_or_error(const Status& status) {
    if (!status) return make_error(status.error());
    return Json(nullptr);
}

}  // namespace tavrel
