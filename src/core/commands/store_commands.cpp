#include "commands/store_commands.h"

#include "commands/command_args.h"

namespace tavrel {

Result<Settings> set_settings(HostStore& store, const Settings& next, const HotkeyApplier& apply_hotkeys) {
    const Settings previous = store.load_settings();
    if (auto applied = apply_hotkeys(next); !applied) {
        (void)apply_hotkeys(previous);
        return make_error(applied.error());
    }
    if (auto saved = store.save_settings(next); !saved) return make_error(saved.error());
    return next;
}

Status store_detect_lists(HostStore& store, const std::vector<CatalogEntry>& catalog,
                          const std::vector<TwitchEntry>& twitch) {
    if (auto written = store.write_setting("catalog", to_compact(to_json_array(catalog))); !written) return written;
    if (twitch.empty()) return {};
    return store.write_setting("twitch", to_compact(to_json_array(twitch)));
}

namespace {

Result<Json> get_bindings(HostStore& store) {
    auto bindings = store.list_game_bindings();
    if (!bindings) return make_error(bindings.error());
    return to_json_array(*bindings);
}

Result<Json> set_binding(HostStore& store, const Json& args) {
    CommandArgs in("set_binding", args);
    const auto game_id = in.string("gameId");
    const auto process = in.optional_string("process");
    if (!in.ok()) return in.error();
    return null_or_error(store.set_binding(game_id, process));
}

Result<Json> sync_games(HostStore& store, const Json& args) {
    CommandArgs in("sync_games", args);
    const auto games = in.list("games", game_in_from_json);
    if (!in.ok()) return in.error();
    return null_or_error(store.replace_games(games));
}

Result<Json> sync_detect_lists(HostStore& store, const Json& args) {
    CommandArgs in("sync_detect_lists", args);
    const auto catalog = in.list("catalog", catalog_entry_from_json);
    const auto twitch = in.list("twitch", twitch_entry_from_json);
    if (!in.ok()) return in.error();
    return null_or_error(store_detect_lists(store, catalog, twitch));
}

Result<Json> get_overlay_state(HostStore& store, const Json& args) {
    CommandArgs in("get_overlay_state", args);
    const auto game_id = in.string("gameId");
    if (!in.ok()) return in.error();
    auto state = store.load_overlay_state(game_id);
    if (!state) return make_error(state.error());
    return *state ? to_json(**state) : Json(nullptr);
}

Result<Json> save_overlay_selection(HostStore& store, const Json& args) {
    CommandArgs in("save_overlay_selection", args);
    const auto game_id = in.string("gameId");
    const auto folder_id = in.optional_string("folderId");
    const auto note_id = in.optional_string("noteId");
    if (!in.ok()) return in.error();
    return null_or_error(store.store_overlay_selection(game_id, folder_id, note_id));
}

Result<Json> save_overlay_opacity(HostStore& store, const Json& args) {
    CommandArgs in("save_overlay_opacity", args);
    const auto game_id = in.string("gameId");
    const auto opacity = in.number("opacity");
    if (!in.ok()) return in.error();
    return null_or_error(store.save_overlay_opacity(game_id, opacity));
}

Result<Json> set_settings_command(HostStore& store, const HotkeyApplier& apply_hotkeys, const Json& args) {
    CommandArgs in("set_settings", args);
    const auto settings = in.record("settings", settings_from_json);
    if (!in.ok()) return in.error();
    auto stored = set_settings(store, settings, apply_hotkeys);
    if (!stored) return make_error(stored.error());
    return to_json(*stored);
}

}  // namespace

void register_store_commands(CommandDispatcher& dispatcher, HostStore& store, HotkeyApplier apply_hotkeys) {
    auto* db = &store;
    dispatcher.set_handler("get_settings", [db](const Json&) -> Result<Json> { return to_json(db->load_settings()); });
    dispatcher.set_handler("set_settings", [db, apply = std::move(apply_hotkeys)](const Json& args) {
        return set_settings_command(*db, apply, args);
    });
    dispatcher.set_handler("get_bindings", [db](const Json&) { return get_bindings(*db); });
    dispatcher.set_handler("set_binding", [db](const Json& args) { return set_binding(*db, args); });
    dispatcher.set_handler("sync_games", [db](const Json& args) { return sync_games(*db, args); });
    dispatcher.set_handler("sync_detect_lists", [db](const Json& args) { return sync_detect_lists(*db, args); });
    dispatcher.set_handler("get_overlay_state", [db](const Json& args) { return get_overlay_state(*db, args); });
    dispatcher.set_handler("save_overlay_selection",
                           [db](const Json& args) { return save_overlay_selection(*db, args); });
    dispatcher.set_handler("save_overlay_opacity", [db](const Json& args) { return save_overlay_opacity(*db, args); });
}

}  // namespace tavrel
