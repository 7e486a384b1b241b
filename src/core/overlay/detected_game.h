#pragma once
// Pure rules about the detected game: the game the overlay follows when no
// pin or selection says otherwise.
#include <optional>
#include <vector>

#include "processes/running_game.h"
#include "store/records.h"

namespace tavrel {

// The detected game that follows `previous`: the entry with the same key if
// it still runs, else the first entry linked to a user game.
std::optional<RunningGame> choose_detected(const std::optional<RunningGame>& previous,
                                           const std::vector<RunningGame>& running);

bool same_detected(const std::optional<RunningGame>& a, const std::optional<RunningGame>& b);

// Whether a newly detected game brings the overlay up (with auto-show on):
// always without a pin, with one only when it pins that game.
bool auto_shows(const std::optional<RunningGame>& detected, const std::optional<Pin>& pin);

}  // namespace tavrel
