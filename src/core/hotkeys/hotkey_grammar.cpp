#include "hotkeys/hotkey_grammar.h"

#include <vector>

#include "common/unicode.h"

namespace tavrel {

namespace {

std::string in_typographic_quotes(std::string_view text) { return "\u201c" + std::string(text) + "\u201d"; }

Error unrecognised(std::string_view piece) { return make_error("unrecognised key " + in_typographic_quotes(piece)); }

std::vector<std::string_view> split_at_plus(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        const size_t plus = text.find('+', start);
        if (plus == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, plus - start));
        start = plus + 1;
    }
}

// A text without "+" is one main key, taken whole and untrimmed.
Result<Shortcut> parse_single_key(std::string_view text) {
    auto code = key_code_of(to_lower_unicode(text));
    if (!code) return unrecognised(text);
    return Shortcut{0, *code};
}

}  // namespace

Result<Shortcut> parse_hotkey(std::string_view text) {
    if (text.find('+') == std::string_view::npos) return parse_single_key(text);
    Shortcut shortcut;
    std::string main_piece;
    for (std::string_view raw : split_at_plus(text)) {
        const std::string piece = trim_unicode(raw);
        if (piece.empty()) return make_error("empty token");
        if (!main_piece.empty()) {
            return make_error("wrong format: " + in_typographic_quotes(piece) + " comes after the main key " +
                              in_typographic_quotes(main_piece));
        }
        const std::string lower = to_lower_unicode(piece);
        if (auto modifier = modifier_of(lower)) {
            shortcut.modifiers |= *modifier;
            continue;
        }
        auto code = key_code_of(lower);
        if (!code) return unrecognised(piece);
        shortcut.code = *code;
        main_piece = piece;
    }
    if (main_piece.empty()) return make_error("wrong format: no main key after the modifiers");
    return shortcut;
}

}  // namespace tavrel
