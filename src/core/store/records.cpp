/*
 * Writes the records as JSON objects, the counterpart of the decoders, so member names here must
 * match the ones read there. Each braced list of name and value pairs becomes one object. Settings
 * nest the hands-free object, whose member names come from the same function the decoder uses, so
 * those cannot drift apart.
 */
#include "store/records.h"

namespace tavrel {

namespace {
// Writes an absent value as JSON null, so the member itself is still present for the reader of the
// object.
template <typename T>
Json optional_json(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}
}  // namespace

// The returned views point at string literals and so stay valid for the whole run. A new
// enumerator needs a case here and an entry in HANDS_FREE_ACTIONS.
std::string_view hands_free_name(HandsFreeAction action) {
    switch (action) {
        case HandsFreeAction::scroll_down: return "scrollDown";
        case HandsFreeAction::scroll_up: return "scrollUp";
        case HandsFreeAction::tick_next: return "tickNext";
        case HandsFreeAction::untick_last: return "untickLast";
        case HandsFreeAction::counter_up: return "counterUp";
        case HandsFreeAction::counter_down: return "counterDown";
        case HandsFreeAction::next_note: return "nextNote";
        case HandsFreeAction::previous_note: return "previousNote";
    }
    // Reached only by a value outside the enumerators, which gets an empty name.
    return {};
}

// Unassigned actions are written too, as empty texts, so the object has one member for each entry
// of HANDS_FREE_ACTIONS and reads back to equal hotkeys.
Json to_json(const HandsFreeHotkeys& hotkeys) {
    Json object = Json::object();
    for (const HandsFreeAction action : HANDS_FREE_ACTIONS) {
        object[std::string(hands_free_name(action))] = hotkeys[action];
    }
    return object;
}

Json to_json(const Settings& settings) {
    return Json{{"toggleHotkey", settings.toggle_hotkey},
                {"lockHotkey", settings.lock_hotkey},
                {"autoShow", settings.auto_show},
                {"handsFree", to_json(settings.hands_free)}};
}

Json to_json(const Pin& pin) {
    return Json{{"gameId", pin.game_id}, {"folderId", pin.folder_id}, {"noteId", pin.note_id}, {"tied", pin.tied}};
}

Json to_json(const GameIn& game) { return Json{{"id", game.id}, {"name", game.name}, {"processes", game.processes}}; }

Json to_json(const CatalogEntry& entry) {
    return Json{{"slug", entry.slug}, {"name", entry.name}, {"processes", entry.processes}};
}

Json to_json(const TwitchEntry& entry) { return Json{{"id", entry.id}, {"name", entry.name}}; }

Json to_json(const GameBinding& binding) {
    return Json{{"gameId", binding.game_id},
                {"name", binding.name},
                {"processes", binding.processes},
                {"isOverride", binding.is_override}};
}

// Position, size, folder and note may be null, while the opacity is a number in any case.
Json to_json(const SavedOverlayState& state) {
    return Json{{"gameId", state.game_id},
                {"x", optional_json(state.x)},
                {"y", optional_json(state.y)},
                {"w", optional_json(state.w)},
                {"h", optional_json(state.h)},
                {"opacity", state.opacity},
                {"folderId", optional_json(state.folder_id)},
                {"noteId", optional_json(state.note_id)}};
}

}  // namespace tavrel
