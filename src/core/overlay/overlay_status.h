#pragma once
// The OverlayStatus record and the stored form of the pin.
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "processes/running_game.h"
#include "store/records.h"

namespace tavrel {

struct OverlayStatus {
    bool visible = false;
    bool locked = false;
    std::optional<std::string> game_id;
    std::optional<RunningGame> detected;
    std::vector<RunningGame> running;
    std::optional<Pin> pin;
    bool exclusive_fullscreen = false;
    bool operator==(const OverlayStatus&) const = default;
};

// Members in the order the pages and the event payload use.
Json to_json(const OverlayStatus& status);

// A stored pin: the three ids are required, a missing `tied` reads as true.
// Anything unreadable gives none.
std::optional<Pin> parse_pin(const std::string& text);

}  // namespace tavrel
