/*
 * Connects the store's operations to named commands. Each body reads all its arguments, stops at
 * the first bad one before touching the store, and turns the store's status into null or an error
 * text. Changing settings is the one multi-step command and goes through an object shared by all
 * its calls.
 */
#include "commands/store_commands.h"

#include <memory>
#include <mutex>

namespace tavrel {

namespace {

// Loading, applying the hotkeys and storing are separate steps (a hotkey
// registration waits for the GUI thread), so overlapping calls could leave
// the active hotkeys of one and the stored settings of the other: the whole
// change holds this lock. The GUI thread never takes it.
class SettingsChange {
public:
    SettingsChange(HostStore& store, HotkeyApplier apply_hotkeys)
        : store_(store), apply_hotkeys_(std::move(apply_hotkeys)) {}

    // Returns the stored settings on success. A refused hotkey set ends the call before anything
    // is saved, so the stored record remains the previous one.
    Result<Settings> operator()(const Settings& next) {
        std::lock_guard one_at_a_time(lock_);
        // Loaded under the lock, so the fallback cannot be a record that another call is about to
        // replace.
        const Settings previous = store_.load_settings();
        if (auto applied = apply_hotkeys_(next); !applied) {
            (void)apply_hotkeys_(previous);
            return make_error(applied.error());
        }
        if (auto saved = store_.save_settings(next); !saved) return make_error(saved.error());
        return next;
    }

private:
    HostStore& store_;
    HotkeyApplier apply_hotkeys_;
    std::mutex lock_;
};

Status store_detect_lists(HostStore& store, const std::vector<CatalogEntry>& catalog,
                          const std::vector<TwitchEntry>& twitch) {
    // Both lists go to the store in a single write. With an empty `twitch` only the "catalog" key
    // is written, so an empty directory does not overwrite the stored one with "[]".
    std::vector<std::pair<std::string, std::string>> lists{{"catalog", to_compact(to_json_array(catalog))}};
    if (!twitch.empty()) lists.emplace_back("twitch", to_compact(to_json_array(twitch)));
    return store.write_settings(lists);
}

Result<Json> get_bindings(HostStore& store) {
    auto bindings = store.list_game_bindings();
    if (!bindings) return make_error(bindings.error());
    return to_json_array(*bindings);
}

Result<Json> set_binding(HostStore& store, CommandArgs& in) {
    const auto game_id = in.string("gameId");
    // An absent and a null process look the same here: both reach the store as none, while a
    // number is rejected.
    const auto process = in.optional_string("process");
    if (!in.ok()) return in.error();
    return null_or_error(store.set_binding(game_id, process));
}

Result<Json> sync_games(HostStore& store, CommandArgs& in) {
    const auto games = in.list("games", game_in_from_json);
    if (!in.ok()) return in.error();
    return null_or_error(store.replace_games(games));
}

Result<Json> sync_detect_lists(HostStore& store, CommandArgs& in) {
    // If the catalogue has a bad item, the second read returns an empty list and ok() is false, so
    // neither list is stored.
    const auto catalog = in.list("catalog", catalog_entry_from_json);
    const auto twitch = in.list("twitch", twitch_entry_from_json);
    if (!in.ok()) return in.error();
    return null_or_error(store_detect_lists(store, catalog, twitch));
}

Result<Json> get_overlay_state(HostStore& store, CommandArgs& in) {
    const auto game_id = in.string("gameId");
    if (!in.ok()) return in.error();
    // Two layers: the outer result says whether the load worked, the inner optional whether there
    // is a state for this game. None is a success answered with null, not an error.
    auto state = store.load_overlay_state(game_id);
    if (!state) return make_error(state.error());
    return *state ? to_json(**state) : Json(nullptr);
}

Result<Json> save_overlay_selection(HostStore& store, CommandArgs& in) {
    const auto game_id = in.string("gameId");
    // Either id may be none; only gameId is required.
    const auto folder_id = in.optional_string("folderId");
    const auto note_id = in.optional_string("noteId");
    if (!in.ok()) return in.error();
    return null_or_error(store.store_overlay_selection(game_id, folder_id, note_id));
}

Result<Json> save_overlay_opacity(HostStore& store, CommandArgs& in) {
    const auto game_id = in.string("gameId");
    // Whole numbers are accepted too, so 1 reads as 1.0. No range is checked here.
    const auto opacity = in.number("opacity");
    if (!in.ok()) return in.error();
    return null_or_error(store.save_overlay_opacity(game_id, opacity));
}

// Answers with the record as decoded and stored, not with the page's own JSON.
Result<Json> set_settings(SettingsChange& change, CommandArgs& in) {
    const auto settings = in.record("settings", settings_from_json);
    if (!in.ok()) return in.error();
    auto stored = change(settings);
    if (!stored) return make_error(stored.error());
    return to_json(*stored);
}

}  // namespace

void register_store_commands(CommandRegistry& registry, HostStore& store, HotkeyApplier apply_hotkeys) {
    // The lambdas copy this pointer and use it long after this function has returned.
    HostStore* db = &store;
    registry.add("get_settings", {}, [db](CommandArgs&) -> Result<Json> { return to_json(db->load_settings()); });
    // std::function needs a copyable callable, and the mutex makes SettingsChange non-copyable.
    // Sharing one object also means every copy of the body takes the same lock; one object per
    // copy would not serialise the calls.
    auto change = std::make_shared<SettingsChange>(store, std::move(apply_hotkeys));
    registry.add("set_settings", {"settings"}, [change](CommandArgs& in) { return set_settings(*change, in); });
    registry.add("get_bindings", {}, [db](CommandArgs&) { return get_bindings(*db); });
    // The declared names must cover every key the body reads, optional ones included, or the read
    // throws and the call is answered with an error.
    registry.add("set_binding", {"gameId", "process"}, [db](CommandArgs& in) { return set_binding(*db, in); });
    registry.add("sync_games", {"games"}, [db](CommandArgs& in) { return sync_games(*db, in); });
    registry.add("sync_detect_lists", {"catalog", "twitch"},
                 [db](CommandArgs& in) { return sync_detect_lists(*db, in); });
    registry.add("get_overlay_state", {"gameId"}, [db](CommandArgs& in) { return get_overlay_state(*db, in); });
    registry.add("save_overlay_selection", {"gameId", "folderId", "noteId"},
                 [db](CommandArgs& in) { return save_overlay_selection(*db, in); });
    registry.add("save_overlay_opacity", {"gameId", "opacity"},
                 [db](CommandArgs& in) { return save_overlay_opacity(*db, in); });
}

}  // namespace tavrel
