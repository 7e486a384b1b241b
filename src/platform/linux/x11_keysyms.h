#pragma once
#include <X11/X.h>

#include <optional>
#include <string_view>

namespace tavrel::x11 {

// The X keysym of a W3C KeyboardEvent.code ("KeyN" gives XK_n, "Numpad0" XK_KP_0).
std::optional<KeySym> keysym_of_code(std::string_view code);

}  // namespace tavrel::x11
