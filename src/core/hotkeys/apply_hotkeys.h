#pragma once
// Validates the hotkey texts of a settings record and registers the show/hide
// and lock hotkeys, replacing every registration the process holds (the
// hands-free ones too: HandsFreeKeys registers them again).
#include <ostream>

#include "common/result.h"
#include "platform/interfaces.h"
#include "store/host_store.h"

namespace tavrel {

// Every text is parsed and compared before anything is unregistered, so a bad
// text leaves the current registrations as they were.
Status apply_hotkeys(const Settings& settings, ShortcutFacility& shortcuts);

// Start-up: the stored hotkeys, or one "Tavrel: could not register hotkeys: "
// line on `errors`; start-up goes on either way.
void apply_stored_hotkeys(HostStore& store, ShortcutFacility& shortcuts, std::ostream& errors);

}  // namespace tavrel
