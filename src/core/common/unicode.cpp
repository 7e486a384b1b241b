#include "common/unicode.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace tavrel {

namespace {
// Decodes one code point at `pos`, advancing it; invalid sequences give a negative value.
UChar32 next_code_point(std::string_view text, int32_t& pos) {
    UChar32 c;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    U8_NEXT(bytes, pos, static_cast<int32_t>(text.size()), c);
    return c;
}
}  // namespace

std::string trim_unicode(std::string_view text) {
    int32_t pos = 0;
    const auto length = static_cast<int32_t>(text.size());
    size_t begin = text.size();
    size_t end = 0;
    while (pos < length) {
        const int32_t start = pos;
        const UChar32 c = next_code_point(text, pos);
        if (c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) {
            if (begin == text.size()) begin = static_cast<size_t>(start);
            end = static_cast<size_t>(pos);
        }
    }
    if (begin == text.size()) return {};
    return std::string(text.substr(begin, end - begin));
}

std::string to_lower_unicode(std::string_view text) {
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

std::string sanitize_utf8(std::string_view bytes) {
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size())));
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

}  // namespace tavrel
