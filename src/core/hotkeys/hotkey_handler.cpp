#include "hotkeys/hotkey_handler.h"

#include "hotkeys/hotkey_grammar.h"

namespace tavrel {

namespace {
bool text_names(const std::string& text, const Shortcut& fired) {
    auto parsed = parse_hotkey(text);
    return parsed && *parsed == fired;
}
}  // namespace

void HotkeyHandler::on_shortcut(const Shortcut& fired, ShortcutState state) {
    if (state != ShortcutState::pressed) return;
    const Settings settings = store_.load_settings();
    if (text_names(settings.toggle_hotkey, fired)) {
        overlay_.toggle_overlay_visible();
    } else if (text_names(settings.lock_hotkey, fired)) {
        overlay_.toggle_overlay_locked();
    } else {
        for (const HandsFreeAction action : HANDS_FREE_ACTIONS) {
            if (!text_names(settings.hands_free[action], fired)) continue;
            overlay_.hands_free(action);
            return;
        }
    }
}

}  // namespace tavrel
