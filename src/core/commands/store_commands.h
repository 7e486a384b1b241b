#pragma once
// The commands served by the host store: settings, games and bindings, the
// detection lists and the remembered overlay rows.
#include <functional>

#include "commands/dispatcher.h"
#include "store/host_store.h"

namespace tavrel {

// Validates and registers the hotkeys of a settings record (apply_hotkeys).
using HotkeyApplier = std::function<Status(const Settings&)>;

// The settings command: apply the new hotkeys, put the previous ones back on
// failure (their result ignored), store only after success. A failed store
// write leaves the new hotkeys registered.
Result<Settings> set_settings(HostStore& store, const Settings& next, const HotkeyApplier& apply_hotkeys);

// sync_detect_lists: the catalogue always (an empty one too), the streaming
// list only when it has entries.
Status store_detect_lists(HostStore& store, const std::vector<CatalogEntry>& catalog,
                          const std::vector<TwitchEntry>& twitch);

// get_settings, set_settings, get_bindings, set_binding, sync_games,
// sync_detect_lists, get_overlay_state, save_overlay_selection,
// save_overlay_opacity. The store must outlive the dispatcher.
void register_store_commands(CommandDispatcher& dispatcher, HostStore& store, HotkeyApplier apply_hotkeys);

}  // namespace tavrel
