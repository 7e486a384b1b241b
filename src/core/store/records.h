#pragma once
// Records the host stores or exchanges with the pages. Member names of the
// JSON forms are exact and their order is part of the stored format.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace tavrel {

// What a hands-free hotkey does to the note on the overlay. The overlay page
// performs it; the host only passes it on.
enum class HandsFreeAction : uint8_t {
    scroll_down,
    scroll_up,
    tick_next,
    untick_last,
    counter_up,
    counter_down,
    next_note,
    previous_note,
};

inline constexpr std::array<HandsFreeAction, 8> HANDS_FREE_ACTIONS{
    HandsFreeAction::scroll_down, HandsFreeAction::scroll_up,     HandsFreeAction::tick_next,
    HandsFreeAction::untick_last, HandsFreeAction::counter_up,    HandsFreeAction::counter_down,
    HandsFreeAction::next_note,   HandsFreeAction::previous_note,
};

// The action's name in the settings record and in the event to the page ("tickNext").
std::string_view hands_free_name(HandsFreeAction action);

// One hotkey text per action; an empty text leaves the action unassigned.
struct HandsFreeHotkeys {
    std::array<std::string, HANDS_FREE_ACTIONS.size()> texts;
    std::string& operator[](HandsFreeAction action) { return texts[static_cast<size_t>(action)]; }
    const std::string& operator[](HandsFreeAction action) const { return texts[static_cast<size_t>(action)]; }
    bool operator==(const HandsFreeHotkeys&) const = default;
};

struct Settings {
    std::string toggle_hotkey;
    std::string lock_hotkey;
    bool auto_show = false;
    HandsFreeHotkeys hands_free{};
    bool operator==(const Settings&) const = default;
};

inline const Settings DEFAULT_SETTINGS{"Alt+N", "Alt+L", false, {}};

// The settings key of the stored pin.
inline constexpr const char* PIN_SETTING_KEY = "pin";

struct Pin {
    std::string game_id;
    std::string folder_id;
    std::string note_id;
    bool tied = true;
    bool operator==(const Pin&) const = default;
};

struct GameIn {
    std::string id;
    std::string name;
    std::vector<std::string> processes;
    bool operator==(const GameIn&) const = default;
};

struct CatalogEntry {
    std::string slug;
    std::string name;
    std::vector<std::string> processes;
    bool operator==(const CatalogEntry&) const = default;
};

struct TwitchEntry {
    std::string id;
    std::string name;
    bool operator==(const TwitchEntry&) const = default;
};

struct GameBinding {
    std::string game_id;
    std::string name;
    std::vector<std::string> processes;
    bool is_override = false;
    bool operator==(const GameBinding&) const = default;
};

struct SavedOverlayState {
    std::string game_id;
    std::optional<int32_t> x, y;
    std::optional<uint32_t> w, h;
    double opacity = 0.92;
    std::optional<std::string> folder_id;
    std::optional<std::string> note_id;
    bool operator==(const SavedOverlayState&) const = default;
};

// JSON forms, members in the documented order.
Json to_json(const HandsFreeHotkeys& hotkeys);
Json to_json(const Settings& settings);
Json to_json(const Pin& pin);
Json to_json(const GameIn& game);
Json to_json(const CatalogEntry& entry);
Json to_json(const TwitchEntry& entry);
Json to_json(const GameBinding& binding);
Json to_json(const SavedOverlayState& state);

// Strict decoders: every member required with its exact type, members not
// listed ignored. Errors name the member ("member `id`: missing required key").
// `handsFree` may be absent (rows stored before it existed) and so may each
// of its members: what is absent is unassigned.
Result<Settings> settings_from_json(const Json& value);
// The stored pin: a missing `tied` reads as true (older pins had no such member).
Result<Pin> pin_from_json(const Json& value);
Result<GameIn> game_in_from_json(const Json& value);
Result<CatalogEntry> catalog_entry_from_json(const Json& value);
Result<TwitchEntry> twitch_entry_from_json(const Json& value);

template <typename T>
Json to_json_array(const std::vector<T>& items) {
    Json array = Json::array();
    for (const auto& item : items) array.push_back(to_json(item));
    return array;
}

}  // namespace tavrel
