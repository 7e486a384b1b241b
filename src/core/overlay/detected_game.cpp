#include "overlay/detected_game.h"

namespace tavrel {

std::optional<RunningGame> choose_detected(const std::optional<RunningGame>& previous,
                                           const std::vector<RunningGame>& running) {
    if (previous) {
        for (const auto& game : running)
            if (game.key == previous->key) return game;
    }
    for (const auto& game : running)
        if (game.game_id) return game;
    return std::nullopt;
}

bool same_detected(const std::optional<RunningGame>& a, const std::optional<RunningGame>& b) {
    if (!a || !b) return !a && !b;
    return a->key == b->key;
}

bool auto_shows(const std::optional<RunningGame>& detected, const std::optional<Pin>& pin) {
    if (!detected) return false;
    if (!pin) return true;
    return detected->game_id && *detected->game_id == pin->game_id;
}

}  // namespace tavrel
