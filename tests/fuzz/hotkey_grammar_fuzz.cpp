// The hotkey grammar over arbitrary text (settings come from pages and from
// the store). A parsed hotkey must parse again from its own key name.
#include <cstdlib>
#include <string_view>

#include "hotkeys/hotkey_grammar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto shortcut = tavrel::parse_hotkey(text);
    if (!shortcut) return 0;
    const auto again = tavrel::parse_hotkey(shortcut->code);
    if (!again || again->code != shortcut->code) std::abort();
    return 0;
}
