#include "hotkeys/apply_hotkeys.h"

#include "hotkeys/hands_free_keys.h"
#include "hotkeys/hotkey_grammar.h"

namespace tavrel {

namespace {

Result<Shortcut> parse_or_explain(const std::string& text) {
    auto shortcut = parse_hotkey(text);
    if (!shortcut) return make_error("\u201c" + text + "\u201d isn't a valid shortcut (" + shortcut.error() + ")");
    return shortcut;
}

Status register_or_explain(ShortcutFacility& shortcuts, const Shortcut& shortcut, const std::string& text) {
    auto registered = shortcuts.register_shortcut(shortcut);
    if (!registered) return make_error(text + ": " + registered.error() + " (another app may be using it)");
    return {};
}

}  // namespace

Status apply_hotkeys(const Settings& settings, ShortcutFacility& shortcuts) {
    auto toggle = parse_or_explain(settings.toggle_hotkey);
    if (!toggle) return make_error(toggle.error());
    auto lock = parse_or_explain(settings.lock_hotkey);
    if (!lock) return make_error(lock.error());
    if (*toggle == *lock) return make_error("The two hotkeys must be different.");
    // The hands-free texts are registered only while the overlay is shown
    // (HandsFreeKeys), but checked here, so a record is taken or refused whole.
    if (auto hands_free = parse_hands_free(settings); !hands_free) return make_error(hands_free.error());
    if (auto cleared = shortcuts.unregister_all(); !cleared) return cleared;
    if (auto registered = register_or_explain(shortcuts, *toggle, settings.toggle_hotkey); !registered) {
        return registered;
    }
    return register_or_explain(shortcuts, *lock, settings.lock_hotkey);
}

void apply_stored_hotkeys(HostStore& store, ShortcutFacility& shortcuts, std::ostream& errors) {
    const Settings settings = store.load_settings();
    if (auto applied = apply_hotkeys(settings, shortcuts); !applied) {
        errors << "Tavrel: could not register hotkeys: " << applied.error() << '\n';
    }
}

}  // namespace tavrel
