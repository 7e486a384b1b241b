#pragma once
// Whether a game counts as being in front. Kept free of any other header so
// the Win32 backend, built apart from the core, applies the very same rule.
#include <cstdint>
#include <optional>

namespace tavrel {

// True when the foreground window is the game, another window of the game's
// process (a launcher counts), or the overlay itself (clicking into the
// unlocked overlay is not leaving the game). Handles are opaque, 0 is none.
template <typename Handle, typename ProcessIdOf>
bool game_in_front(Handle foreground, Handle game, Handle overlay, ProcessIdOf process_id_of) {
    if (foreground == Handle{}) return false;
    if (foreground == game) return true;
    const std::optional<uint32_t> front_pid = process_id_of(foreground);
    const std::optional<uint32_t> game_pid = process_id_of(game);
    if (front_pid && game_pid && *front_pid == *game_pid) return true;
    return overlay != Handle{} && foreground == overlay;
}

}  // namespace tavrel
