#pragma once
// What one detection scan found: a plain value the watcher hands to the
// overlay, which applies it to its own state.
#include <vector>

#include "processes/running_game.h"

namespace tavrel {

struct ScanResult {
    std::vector<RunningGame> running;  // in match order
    bool exclusive_fullscreen = false;
    // The stored auto-show setting. Read only while a game linked to one of
    // the user's games runs: only such a game can be detected and shown.
    bool auto_show = false;
    bool operator==(const ScanResult&) const = default;
};

}  // namespace tavrel
