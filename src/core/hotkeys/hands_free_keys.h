#pragma once
// The hands-free hotkeys: one per action on the note the overlay shows. They
// are registered only while the overlay is shown, so a hidden overlay never
// takes a key from the game, and released as soon as it hides.
#include <ostream>
#include <utility>
#include <vector>

#include "common/result.h"
#include "platform/interfaces.h"
#include "store/records.h"

namespace tavrel {

using HandsFreeShortcut = std::pair<HandsFreeAction, Shortcut>;

// The assigned actions and their shortcuts, in action order. Fails with
// "“{}” isn't a valid shortcut ({})" for a text that does not parse and with
// "“{}” is already used by another hotkey." for a shortcut that equals the
// show/hide or lock hotkey or an earlier action's.
Result<std::vector<HandsFreeShortcut>> parse_hands_free(const Settings& settings);

// Keeps the registrations in step with the overlay. Not thread-safe: the
// shell calls it on its event loop only, where the facility lives.
class HandsFreeKeys {
public:
    HandsFreeKeys(ShortcutFacility& shortcuts, std::ostream& errors) : shortcuts_(shortcuts), errors_(errors) {}

    // The hotkeys of a record just applied (start-up, a saved change);
    // registered at once while the overlay is shown.
    void use(const Settings& settings);
    // Registers on the first call with true, releases on the first with false.
    void set_active(bool active);

private:
    void register_wanted();
    void release_registered();

    ShortcutFacility& shortcuts_;
    std::ostream& errors_;
    std::vector<Shortcut> wanted_;
    std::vector<Shortcut> registered_;
    bool active_ = false;
};

}  // namespace tavrel
