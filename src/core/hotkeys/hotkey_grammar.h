#pragma once
// The hotkey text grammar ("Ctrl+Shift+K", "F8", "alt + n"): modifiers first,
// in any order and any case, then exactly one main key. Main keys are
// physical key positions named by their W3C KeyboardEvent.code.
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/interfaces.h"

namespace tavrel {

// On failure the error is the reason, naming the offending piece:
// "empty token", "unrecognised key “F25”", "wrong format: ...".
Result<Shortcut> parse_hotkey(std::string_view text);

// The modifier bit of a lower-case piece ("ctrl", "cmdorctrl"), if it is one.
std::optional<uint32_t> modifier_of(std::string_view lower_piece);
// The KeyboardEvent.code of a lower-case main-key name ("5" and "digit5" give "Digit5").
std::optional<std::string> key_code_of(std::string_view lower_piece);

}  // namespace tavrel
