#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "processes/running_game.h"
#include "store/records.h"

namespace tavrel {

struct PendingGeometry {
    std::string game_id;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const PendingGeometry&) const = default;
};

// The overlay's live state. Written only by OverlayController, under the
// overlay lock (kept in AppState), which it takes only to copy or set fields.
struct OverlayRuntime {
    std::vector<RunningGame> running;
    std::optional<RunningGame> detected;
    std::optional<Pin> pin;
    bool pin_loaded = false;
    std::optional<std::string> selected;
    bool locked = false;
    bool exclusive_fullscreen = false;
    bool wanted = false;
    std::optional<Rect> last_game_rect;
    std::optional<PendingGeometry> pending_geometry;
    std::optional<WindowHandle> last_notified;
};

}  // namespace tavrel
