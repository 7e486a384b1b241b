#pragma once
#include <optional>
#include <string_view>

#include "store/records.h"

namespace tavrel {

// Reads the stored settings value strictly: none when the text is not JSON,
// is not an object, a member has the wrong type, is missing or occurs twice.
std::optional<Settings> parse_stored_settings(std::string_view text);

}  // namespace tavrel
