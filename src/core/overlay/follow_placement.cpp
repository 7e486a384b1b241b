#include "overlay/follow_placement.h"

#include <algorithm>
#include <cstdint>

namespace tavrel {

namespace {

// One axis in 64-bit so sums of screen coordinates cannot overflow.
struct Axis {
    int64_t position;
    int64_t extent;
};

Axis place_axis(int64_t client_origin, int64_t client_extent, int64_t overlay_position, int64_t overlay_extent,
                int64_t origin_shift) {
    const int64_t extent = std::max<int64_t>(1, std::min(overlay_extent, client_extent));
    const int64_t position =
        std::clamp(overlay_position + origin_shift, client_origin, client_origin + client_extent - extent);
    return {position, extent};
}

}  // namespace

std::optional<Placement> place_in_client_area(const Rect& client, Point overlay_position, Size overlay_size,
                                              const std::optional<Rect>& last_game_rect) {
    if (client.width < 1 || client.height < 1) return std::nullopt;
    const int64_t shift_x = last_game_rect ? int64_t{client.x} - last_game_rect->x : 0;
    const int64_t shift_y = last_game_rect ? int64_t{client.y} - last_game_rect->y : 0;
    const Axis x = place_axis(client.x, client.width, overlay_position.x, overlay_size.width, shift_x);
    const Axis y = place_axis(client.y, client.height, overlay_position.y, overlay_size.height, shift_y);
    return Placement{{static_cast<int32_t>(x.position), static_cast<int32_t>(y.position)},
                     {static_cast<uint32_t>(x.extent), static_cast<uint32_t>(y.extent)}};
}

}  // namespace tavrel
