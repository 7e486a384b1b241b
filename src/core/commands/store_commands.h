#pragma once
// The commands served by the host store: settings, games and bindings, the
// detection lists and the remembered overlay rows.
#include <functional>

#include "commands/command_registry.h"
#include "store/host_store.h"

namespace tavrel {

// Validates and registers the hotkeys of a settings record (apply_hotkeys).
using HotkeyApplier = std::function<Status(const Settings&)>;

// `set_settings` applies the new hotkeys, puts the previous ones back on
// failure (their result ignored) and stores only after success; a failed
// store write leaves the new hotkeys registered. Calls run one at a time, so
// the active hotkeys and the stored settings are always those of one call.
// `sync_detect_lists` stores the catalogue always (an empty one too) and
// the streaming list only when it has entries, both in one transaction.
// The store must outlive the registry.
void register_store_commands(CommandRegistry& registry, HostStore& store, HotkeyApplier apply_hotkeys);

}  // namespace tavrel
