#pragma once
// Where a tied overlay goes inside its game's client area: a pure function
// so the maths is tested without windows.
#include <optional>

#include "platform/interfaces.h"

namespace tavrel {

struct Placement {
    Point position;
    Size size;
    bool operator==(const Placement&) const = default;
};

// Keeps the overlay's offset from the game's client origin (the origin having
// moved since `last_game_rect`), shrinks it to the client size and clamps it
// inside the client area. None when the client area is below 1 pixel in
// either direction: there is no valid place then.
std::optional<Placement> place_in_client_area(const Rect& client, Point overlay_position, Size overlay_size,
                                              const std::optional<Rect>& last_game_rect);

}  // namespace tavrel
