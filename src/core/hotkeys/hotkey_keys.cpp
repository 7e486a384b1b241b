// The names the grammar accepts for modifiers and main keys.
#include <cctype>
#include <string>
#include <unordered_map>

#include "hotkeys/hotkey_grammar.h"

namespace tavrel {

namespace {

using KeyTable = std::unordered_map<std::string, std::string>;

void add_letters_and_digits(KeyTable& keys) {
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const std::string code = std::string("Key") + static_cast<char>(letter - 'a' + 'A');
        keys[std::string(1, letter)] = code;
        keys[std::string("key") + letter] = code;
    }
    for (char digit = '0'; digit <= '9'; ++digit) {
        keys[std::string(1, digit)] = std::string("Digit") + digit;
        keys[std::string("digit") + digit] = std::string("Digit") + digit;
        keys[std::string("numpad") + digit] = std::string("Numpad") + digit;
        keys[std::string("num") + digit] = std::string("Numpad") + digit;
    }
    for (int number = 1; number <= 24; ++number) keys["f" + std::to_string(number)] = "F" + std::to_string(number);
}

void add_punctuation(KeyTable& keys) {
    const std::pair<const char*, const char*> punctuation[] = {
        {"`", "Backquote"},    {"-", "Minus"},      {"=", "Equal"},     {"[", "BracketLeft"},
        {"]", "BracketRight"}, {"\\", "Backslash"}, {";", "Semicolon"}, {"'", "Quote"},
        {",", "Comma"},        {".", "Period"},     {"/", "Slash"},
    };
    for (const auto& [character, code] : punctuation) {
        keys[character] = code;
        std::string lower_code = code;
        for (char& c : lower_code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        keys[lower_code] = code;
    }
}

void add_named_keys(KeyTable& keys) {
    const std::pair<const char*, const char*> names[] = {
        {"backspace", "Backspace"},
        {"tab", "Tab"},
        {"enter", "Enter"},
        {"space", "Space"},
        {"escape", "Escape"},
        {"esc", "Escape"},
        {"insert", "Insert"},
        {"delete", "Delete"},
        {"home", "Home"},
        {"end", "End"},
        {"pageup", "PageUp"},
        {"pagedown", "PageDown"},
        {"up", "ArrowUp"},
        {"down", "ArrowDown"},
        {"left", "ArrowLeft"},
        {"right", "ArrowRight"},
        {"arrowup", "ArrowUp"},
        {"arrowdown", "ArrowDown"},
        {"arrowleft", "ArrowLeft"},
        {"arrowright", "ArrowRight"},
        {"capslock", "CapsLock"},
        {"numlock", "NumLock"},
        {"scrolllock", "ScrollLock"},
        {"printscreen", "PrintScreen"},
        {"pause", "Pause"},
        {"pausebreak", "Pause"},
        {"numpadadd", "NumpadAdd"},
        {"numadd", "NumpadAdd"},
        {"numpadplus", "NumpadAdd"},
        {"numplus", "NumpadAdd"},
        {"numpadsubtract", "NumpadSubtract"},
        {"numsubtract", "NumpadSubtract"},
        {"numpadmultiply", "NumpadMultiply"},
        {"nummultiply", "NumpadMultiply"},
        {"numpaddivide", "NumpadDivide"},
        {"numdivide", "NumpadDivide"},
        {"numpaddecimal", "NumpadDecimal"},
        {"numdecimal", "NumpadDecimal"},
        {"numpadenter", "NumpadEnter"},
        {"numenter", "NumpadEnter"},
        {"numpadequal", "NumpadEqual"},
        {"numequal", "NumpadEqual"},
        {"audiovolumeup", "AudioVolumeUp"},
        {"volumeup", "AudioVolumeUp"},
        {"audiovolumedown", "AudioVolumeDown"},
        {"volumedown", "AudioVolumeDown"},
        {"audiovolumemute", "AudioVolumeMute"},
        {"volumemute", "AudioVolumeMute"},
        {"mediaplay", "MediaPlay"},
        {"mediapause", "MediaPause"},
        {"mediaplaypause", "MediaPlayPause"},
        {"mediastop", "MediaStop"},
        {"mediatracknext", "MediaTrackNext"},
        {"mediatrackprevious", "MediaTrackPrevious"},
        {"mediatrackprev", "MediaTrackPrevious"},
    };
    for (const auto& [name, code] : names) keys[name] = code;
}

const KeyTable& key_table() {
    static const KeyTable keys = [] {
        KeyTable table;
        add_letters_and_digits(table);
        add_punctuation(table);
        add_named_keys(table);
        return table;
    }();
    return keys;
}

}  // namespace

std::optional<uint32_t> modifier_of(std::string_view lower_piece) {
    static const std::unordered_map<std::string_view, uint32_t> modifiers{
        {"alt", MOD_ALT},
        {"option", MOD_ALT},
        {"ctrl", MOD_CONTROL},
        {"control", MOD_CONTROL},
        {"shift", MOD_SHIFT},
        {"super", MOD_SUPER},
        {"cmd", MOD_SUPER},
        {"command", MOD_SUPER},
        {"cmdorctrl", MOD_CONTROL},
        {"cmdorcontrol", MOD_CONTROL},
        {"commandorctrl", MOD_CONTROL},
        {"commandorcontrol", MOD_CONTROL},
    };
    auto found = modifiers.find(lower_piece);
    if (found == modifiers.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> key_code_of(std::string_view lower_piece) {
    const auto& keys = key_table();
    auto found = keys.find(std::string(lower_piece));
    if (found == keys.end()) return std::nullopt;
    return found->second;
}

}  // namespace tavrel
