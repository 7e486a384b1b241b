/*
 * Reduces names to forms that compare equal despite differences in case or, with fold_name, in
 * spacing and punctuation. fold_name walks the text by code point and keeps lowered letters and
 * numbers, so "Foo-Bar: 2" becomes "foobar2". lower_name changes case alone, so "My Game.EXE"
 * becomes "my game.exe".
 */
#include "processes/fold_name.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "common/unicode.h"

namespace tavrel {

namespace {

bool is_ascii(std::string_view text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test without the
    // cast.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

bool is_kept(UChar32 c) {
    // A combining accent such as U+0301 is not alphabetic and is dropped, while a precomposed
    // accented letter stays whole.
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    const auto type = u_charType(c);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// The character's own full mapping, without context (a lone capital sigma
// becomes a medial sigma), appended as UTF-8.
void append_lower(UChar32 c, std::string& out) {
    // Two units hold a surrogate pair. The append macro checks no bounds and needs a valid code
    // point.
    UChar source[2];
    int32_t length = 0;
    U16_APPEND_UNSAFE(source, length, c);
    UChar lowered[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t lowered_length = u_strToLower(lowered, 8, source, length, "", &status);
    char utf8[32];
    int32_t utf8_length = 0;
    u_strToUTF8(utf8, sizeof utf8, &utf8_length, lowered, lowered_length, &status);
    // ICU calls do nothing once status holds a failure, so one check covers both. A character that
    // fails is left out.
    if (U_SUCCESS(status)) out.append(utf8, static_cast<size_t>(utf8_length));
}

}  // namespace

std::string fold_name(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t pos = 0;
    while (pos < length) {
        UChar32 c;
        U8_NEXT(bytes, pos, length, c);
        // Ill-formed UTF-8 decodes to a negative value. U+FFFD is neither alphabetic nor a number,
        // so such bytes vanish from the result.
        if (c < 0) c = 0xFFFD;
        if (c < 0x80) {
            const char ascii = static_cast<char>(c);
            if ((ascii >= '0' && ascii <= '9') || (ascii >= 'a' && ascii <= 'z') || (ascii >= 'A' && ascii <= 'Z'))
                out.push_back(ascii_lower(ascii));
        } else if (is_kept(c)) {
            append_lower(c, out);
        }
    }
    return out;
}

std::string lower_name(std::string_view name) {
    if (!is_ascii(name)) return to_lower_unicode(name);
    std::string out(name);
    std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
    return out;
}

}  // namespace tavrel
