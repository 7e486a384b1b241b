/*
 * Translates key code names into X keysyms through one hash table. The table is filled on the
 * first lookup, with regular runs of keys computed and the others listed by hand, and is only read
 * after that. A name it lacks gives nullopt, which the shortcut facility reports as an error.
 */
#include "x11_keysyms.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <string>
#include <unordered_map>

namespace tavrel::x11 {

namespace {

using Table = std::unordered_map<std::string, KeySym>;

void add_ranges(Table& table) {
    // The keysyms of a to z are consecutive, so "KeyC" (i = 2) gives XK_a + 2, which is XK_c. The
    // lower-case keysym names the unshifted key; Shift travels separately as a modifier.
    for (int i = 0; i < 26; ++i) table[std::string("Key") + static_cast<char>('A' + i)] = XK_a + i;
    for (int i = 0; i < 10; ++i) {
        table["Digit" + std::to_string(i)] = XK_0 + i;
        table["Numpad" + std::to_string(i)] = XK_KP_0 + i;
    }
    // Names start at 1 but offsets at 0: "F24" is XK_F1 + 23.
    for (int i = 0; i < 24; ++i) table["F" + std::to_string(i + 1)] = XK_F1 + i;
}

void add_named(Table& table) {
    // Names need not map to distinct keysyms: "MediaPlay" and "MediaPlayPause" share one, so they
    // end up on the same physical key.
    const std::pair<const char*, KeySym> named[] = {
        {"Backquote", XK_grave},
        {"Minus", XK_minus},
        {"Equal", XK_equal},
        {"BracketLeft", XK_bracketleft},
        {"BracketRight", XK_bracketright},
        {"Backslash", XK_backslash},
        {"Semicolon", XK_semicolon},
        {"Quote", XK_apostrophe},
        {"Comma", XK_comma},
        {"Period", XK_period},
        {"Slash", XK_slash},
        {"Backspace", XK_BackSpace},
        {"Tab", XK_Tab},
        {"Enter", XK_Return},
        {"Space", XK_space},
        {"Escape", XK_Escape},
        {"Insert", XK_Insert},
        {"Delete", XK_Delete},
        {"Home", XK_Home},
        {"End", XK_End},
        {"PageUp", XK_Prior},
        {"PageDown", XK_Next},
        {"ArrowUp", XK_Up},
        {"ArrowDown", XK_Down},
        {"ArrowLeft", XK_Left},
        {"ArrowRight", XK_Right},
        {"CapsLock", XK_Caps_Lock},
        {"NumLock", XK_Num_Lock},
        {"ScrollLock", XK_Scroll_Lock},
        {"PrintScreen", XK_Print},
        {"Pause", XK_Pause},
        {"NumpadAdd", XK_KP_Add},
        {"NumpadSubtract", XK_KP_Subtract},
        {"NumpadMultiply", XK_KP_Multiply},
        {"NumpadDivide", XK_KP_Divide},
        {"NumpadDecimal", XK_KP_Decimal},
        {"NumpadEnter", XK_KP_Enter},
        {"NumpadEqual", XK_KP_Equal},
        {"AudioVolumeUp", XF86XK_AudioRaiseVolume},
        {"AudioVolumeDown", XF86XK_AudioLowerVolume},
        {"AudioVolumeMute", XF86XK_AudioMute},
        {"MediaPlay", XF86XK_AudioPlay},
        {"MediaPause", XF86XK_AudioPause},
        {"MediaPlayPause", XF86XK_AudioPlay},
        {"MediaStop", XF86XK_AudioStop},
        {"MediaTrackNext", XF86XK_AudioNext},
        {"MediaTrackPrevious", XF86XK_AudioPrev},
    };
    for (const auto& [code, keysym] : named) table[code] = keysym;
}

}  // namespace

std::optional<KeySym> keysym_of_code(std::string_view code) {
    // Initialisation of a local static runs once even with concurrent first callers, and the const
    // table needs no lock afterwards.
    static const Table table = [] {
        Table built;
        add_ranges(built);
        add_named(built);
        return built;
    }();
    // The map is keyed by std::string, so the view is copied for the lookup. Matching is
    // case-sensitive: "keyn" is not found.
    auto found = table.find(std::string(code));
    if (found == table.end()) return std::nullopt;
    return found->second;
}

}  // namespace tavrel::x11
