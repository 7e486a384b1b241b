#include "win_text.h"

#include <windows.h>

namespace tavrel::win {

std::string utf16_to_utf8(std::wstring_view text) {
    if (text.empty()) return {};
    // Without WC_ERR_INVALID_CHARS the conversion replaces unpaired
    // surrogates with U+FFFD instead of failing.
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace tavrel::win
