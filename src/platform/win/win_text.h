#pragma once
#include <string>
#include <string_view>

namespace tavrel::win {

// UTF-16 from the system to UTF-8; unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::wstring_view text);

}  // namespace tavrel::win
