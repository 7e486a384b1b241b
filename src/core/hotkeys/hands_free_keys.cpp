#include "hotkeys/hands_free_keys.h"

#include <algorithm>

#include "hotkeys/hotkey_grammar.h"

namespace tavrel {

Result<std::vector<HandsFreeShortcut>> parse_hands_free(const Settings& settings) {
    std::vector<Shortcut> taken;
    for (const std::string* text : {&settings.toggle_hotkey, &settings.lock_hotkey}) {
        if (auto parsed = parse_hotkey(*text)) taken.push_back(*parsed);
    }
    std::vector<HandsFreeShortcut> assigned;
    for (const HandsFreeAction action : HANDS_FREE_ACTIONS) {
        const std::string& text = settings.hands_free[action];
        if (text.empty()) continue;
        auto shortcut = parse_hotkey(text);
        if (!shortcut) return make_error("\u201c" + text + "\u201d isn't a valid shortcut (" + shortcut.error() + ")");
        if (std::find(taken.begin(), taken.end(), *shortcut) != taken.end()) {
            return make_error("\u201c" + text + "\u201d is already used by another hotkey.");
        }
        taken.push_back(*shortcut);
        assigned.emplace_back(action, *shortcut);
    }
    return assigned;
}

void HandsFreeKeys::use(const Settings& settings) {
    release_registered();
    wanted_.clear();
    // A record that does not parse was refused by apply_hotkeys before it got here.
    if (auto assigned = parse_hands_free(settings)) {
        for (const auto& [action, shortcut] : *assigned) wanted_.push_back(shortcut);
    }
    if (active_) register_wanted();
}

void HandsFreeKeys::set_active(bool active) {
    if (active == active_) return;
    active_ = active;
    if (active) {
        register_wanted();
    } else {
        release_registered();
    }
}

void HandsFreeKeys::register_wanted() {
    for (const Shortcut& shortcut : wanted_) {
        if (auto registered = shortcuts_.register_shortcut(shortcut); !registered) {
            errors_ << "Tavrel: could not register a hands-free hotkey: " << registered.error() << '\n';
            continue;
        }
        registered_.push_back(shortcut);
    }
}

void HandsFreeKeys::release_registered() {
    for (const Shortcut& shortcut : registered_) (void)shortcuts_.unregister_shortcut(shortcut);
    registered_.clear();
}

}  // namespace tavrel
