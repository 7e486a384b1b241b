/*
 * Turns the overlay's status into JSON, with null for an absent game id, detected game or pin, and
 * reads a stored pin back from its text.
 */
#include "overlay/overlay_status.h"

namespace tavrel {

Json to_json(const OverlayStatus& status) {
    return Json{{"visible", status.visible},
                {"locked", status.locked},
                {"gameId", status.game_id ? Json(*status.game_id) : Json(nullptr)},
                {"detected", status.detected ? to_json(*status.detected) : Json(nullptr)},
                {"running", to_json_array(status.running)},
                {"pin", status.pin ? to_json(*status.pin) : Json(nullptr)},
                {"exclusiveFullscreen", status.exclusive_fullscreen}};
}

std::optional<Pin> parse_pin(const std::string& text) {
    // The false argument makes bad text give a discarded value instead of an exception.
    const Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    auto pin = pin_from_json(value);
    if (!pin) return std::nullopt;
    return std::move(pin).value();
}

}  // namespace tavrel
