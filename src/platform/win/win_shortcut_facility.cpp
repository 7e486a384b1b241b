/*
 * Turns shortcuts, given as a key code name plus modifier bits, into system hot keys, and turns
 * the WM_HOTKEY messages that come back into calls of the callback. A key name is looked up in two
 * tables, one of scan codes that the keyboard layout resolves and one of fixed virtual keys, and
 * the result is registered under a fresh id. The map from id to shortcut ties both directions
 * together: registration fills it, message handling reads it, removal empties it. RegisterHotKey
 * with a null window binds a hot key to the calling thread, so registering, unregistering and
 * reading messages belong on one thread.
 */
#include "win_shortcut_facility.h"

// <windows.h> defines MOD_ALT, MOD_CONTROL and MOD_SHIFT as macros: keep the
// core's modifier bits under other names before it is included.
namespace {
// Qualifying the name later would not help: once the macro exists, the preprocessor also replaces
// the MOD_ALT in tavrel::MOD_ALT.
constexpr uint32_t CORE_ALT = tavrel::MOD_ALT;
constexpr uint32_t CORE_CONTROL = tavrel::MOD_CONTROL;
constexpr uint32_t CORE_SHIFT = tavrel::MOD_SHIFT;
constexpr uint32_t CORE_SUPER = tavrel::MOD_SUPER;
}  // namespace

#include <windows.h>

#include <string>
#include <unordered_map>

namespace tavrel::win {

namespace {

// Character keys by scan code (set 1), so the shortcut stays on the same
// physical key whatever the layout calls it.
std::unordered_map<std::string, unsigned int> scan_codes() {
    std::unordered_map<std::string, unsigned int> codes;
    const std::pair<const char*, unsigned int> rows[] = {{"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}};
    for (const auto& [letters, first] : rows) {
        // Neighbouring letters of a row have consecutive scan codes, so the index is the offset:
        // "KeyE" is index 2 of the first row, 0x10 + 2 = 0x12.
        for (unsigned int i = 0; letters[i]; ++i) codes[std::string("Key") + letters[i]] = first + i;
    }
    // "Digit1" becomes 0x02 and "Digit9" 0x0A. Zero sits to the right of nine on the keyboard, so
    // it follows with 0x0B and cannot come from this formula.
    for (unsigned int digit = 1; digit <= 9; ++digit) codes["Digit" + std::to_string(digit)] = 0x01 + digit;
    codes["Digit0"] = 0x0B;
    const std::pair<const char*, unsigned int> punctuation[] = {
        {"Minus", 0x0C},     {"Equal", 0x0D},  {"BracketLeft", 0x1A}, {"BracketRight", 0x1B},
        {"Semicolon", 0x27}, {"Quote", 0x28},  {"Backquote", 0x29},   {"Backslash", 0x2B},
        {"Comma", 0x33},     {"Period", 0x34}, {"Slash", 0x35},
    };
    for (const auto& [code, scan] : punctuation) codes[code] = scan;
    return codes;
}

std::unordered_map<std::string, unsigned int> fixed_virtual_keys() {
    std::unordered_map<std::string, unsigned int> keys{
        {"Backspace", VK_BACK},
        {"Tab", VK_TAB},
        {"Enter", VK_RETURN},
        {"Space", VK_SPACE},
        {"Escape", VK_ESCAPE},
        {"Insert", VK_INSERT},
        {"Delete", VK_DELETE},
        {"Home", VK_HOME},
        {"End", VK_END},
        {"PageUp", VK_PRIOR},
        {"PageDown", VK_NEXT},
        {"ArrowUp", VK_UP},
        {"ArrowDown", VK_DOWN},
        {"ArrowLeft", VK_LEFT},
        {"ArrowRight", VK_RIGHT},
        {"CapsLock", VK_CAPITAL},
        {"NumLock", VK_NUMLOCK},
        {"ScrollLock", VK_SCROLL},
        {"PrintScreen", VK_SNAPSHOT},
        {"Pause", VK_PAUSE},
        {"NumpadAdd", VK_ADD},
        {"NumpadSubtract", VK_SUBTRACT},
        {"NumpadMultiply", VK_MULTIPLY},
        {"NumpadDivide", VK_DIVIDE},
        {"NumpadDecimal", VK_DECIMAL},
        // Windows gives the keypad's Enter and "=" no virtual keys of their own.
        {"NumpadEnter", VK_RETURN},
        {"NumpadEqual", VK_OEM_NEC_EQUAL},
        {"AudioVolumeUp", VK_VOLUME_UP},
        {"AudioVolumeDown", VK_VOLUME_DOWN},
        {"AudioVolumeMute", VK_VOLUME_MUTE},
        {"MediaPlay", VK_MEDIA_PLAY_PAUSE},
        {"MediaPause", VK_MEDIA_PLAY_PAUSE},
        {"MediaPlayPause", VK_MEDIA_PLAY_PAUSE},
        {"MediaStop", VK_MEDIA_STOP},
        {"MediaTrackNext", VK_MEDIA_NEXT_TRACK},
        {"MediaTrackPrevious", VK_MEDIA_PREV_TRACK},
    };
    // The function keys and the keypad digits have consecutive virtual keys, so "F5" is VK_F1 + 4
    // and "Numpad3" is VK_NUMPAD0 + 3.
    for (unsigned int i = 0; i < 24; ++i) keys["F" + std::to_string(i + 1)] = VK_F1 + i;
    for (unsigned int i = 0; i < 10; ++i) keys["Numpad" + std::to_string(i)] = VK_NUMPAD0 + i;
    return keys;
}

// Translates bit by bit instead of passing the mask through, so the core's values need not equal
// those of Windows. Bits other than these four are dropped.
UINT win_modifiers(uint32_t modifiers) {
    UINT mask = MOD_NOREPEAT;
    if (modifiers & CORE_ALT) mask |= MOD_ALT;
    if (modifiers & CORE_CONTROL) mask |= MOD_CONTROL;
    if (modifiers & CORE_SHIFT) mask |= MOD_SHIFT;
    if (modifiers & CORE_SUPER) mask |= MOD_WIN;
    return mask;
}

}  // namespace

// Both tables are built once, on the first call, but the layout is asked on every call. "KeyQ" is
// scan code 0x10, which gives the virtual key Q on a US layout and A on a French one. A hot key
// registered earlier keeps the virtual key it was given then.
std::optional<unsigned int> virtual_key_of_code(const std::string& code) {
    static const auto scans = scan_codes();
    static const auto fixed = fixed_virtual_keys();
    if (auto scan = scans.find(code); scan != scans.end()) {
        const UINT key = MapVirtualKeyW(scan->second, MAPVK_VSC_TO_VK);
        // Zero means the layout has no virtual key for this scan code. The fixed table is not
        // tried after that, since it holds none of these names.
        if (key) return key;
        return std::nullopt;
    }
    if (auto key = fixed.find(code); key != fixed.end()) return key->second;
    return std::nullopt;
}

// The hot keys belong to the thread and would outlive this object, so they are removed here, which
// has to happen on the thread that registered them.
WinShortcutFacility::~WinShortcutFacility() { (void)unregister_all(); }

Status WinShortcutFacility::register_shortcut(const Shortcut& shortcut) {
    for (const auto& [id, known] : registered_) {
        if (known == shortcut) return make_error("already registered");
    }
    const auto key = virtual_key_of_code(shortcut.code);
    if (!key) return make_error("no key of this keyboard produces " + shortcut.code);
    // The id is used up even if the system refuses it, and no id is handed out again. A WM_HOTKEY
    // still queued for a removed shortcut therefore cannot be taken for a newer one.
    const int id = next_id_++;
    if (!RegisterHotKey(nullptr, id, win_modifiers(shortcut.modifiers), *key)) {
        const DWORD error = GetLastError();
        if (error == ERROR_HOTKEY_ALREADY_REGISTERED) return make_error("already registered");
        return make_error("refused by the system (error " + std::to_string(error) + ")");
    }
    // Entered only after the system accepted the hot key, so each id in the map has a registration
    // behind it.
    registered_.emplace(id, shortcut);
    return {};
}

// Succeeds as well when the shortcut is not registered. register_shortcut() refuses duplicates, so
// the first match is the only one, and the loop must end there because erase() invalidates the
// iterator.
Status WinShortcutFacility::unregister_shortcut(const Shortcut& shortcut) {
    for (auto entry = registered_.begin(); entry != registered_.end(); ++entry) {
        if (entry->second != shortcut) continue;
        UnregisterHotKey(nullptr, entry->first);
        registered_.erase(entry);
        break;
    }
    return {};
}

Status WinShortcutFacility::unregister_all() {
    for (const auto& [id, shortcut] : registered_) UnregisterHotKey(nullptr, id);
    registered_.clear();
    return {};
}

bool WinShortcutFacility::handle_message(unsigned int message, uintptr_t wparam) {
    if (message != WM_HOTKEY) return false;
    auto found = registered_.find(static_cast<int>(wparam));
    // An id that is not in the map, such as one unregistered while its message was still queued,
    // is reported as not handled.
    if (found == registered_.end()) return false;
    on_key_(found->second, true);
    return true;
}

bool WinShortcutFacility::handle_native_message(const void* msg) {
    const MSG* message = static_cast<const MSG*>(msg);
    return handle_message(message->message, message->wParam);
}

}  // namespace tavrel::win
