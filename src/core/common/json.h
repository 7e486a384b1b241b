#pragma once
// Host records travel as JSON. nlohmann's ordered_json keeps members in
// insertion order, which the stored and exchanged forms rely on.
#include <nlohmann/json.hpp>

namespace tavrel {
using Json = nlohmann::ordered_json;

// Compact JSON text (no white space), the form stored in the settings table.
inline std::string to_compact(const Json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace tavrel
