#pragma once
// Unicode helpers backed by ICU, so that trimming and case folding follow
// the Unicode tables rather than ASCII rules.
#include <string>
#include <string_view>

namespace tavrel {

// Removes Unicode white space (White_Space property) from both ends.
std::string trim_unicode(std::string_view text);

// Full Unicode lower-case mapping (may change the length of the text).
std::string to_lower_unicode(std::string_view text);

// Replaces invalid UTF-8 sequences with U+FFFD.
std::string sanitize_utf8(std::string_view bytes);

}  // namespace tavrel
