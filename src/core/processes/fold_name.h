#pragma once
#include <string>
#include <string_view>

namespace tavrel {

// Keeps letters (Alphabetic) and numbers (Nd, Nl, No), each replaced by its
// full lower-case mapping: "Counter-Strike 2" -> "counterstrike2".
std::string fold_name(std::string_view text);

// Full Unicode lower-case mapping with a shortcut for pure ASCII names, which
// is what nearly every executable name is.
std::string lower_name(std::string_view name);

}  // namespace tavrel
