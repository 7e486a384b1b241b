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
    const Json value = Json::parse(text, nullptr, false);
    if (!value.is_object()) return std::nullopt;
    auto text_member = [&](const char* key) -> const Json* {
        auto found = value.find(key);
        return found != value.end() && found->is_string() ? &*found : nullptr;
    };
    const Json* game_id = text_member("gameId");
    const Json* folder_id = text_member("folderId");
    const Json* note_id = text_member("noteId");
    if (!game_id || !folder_id || !note_id) return std::nullopt;
    bool tied = true;
    if (auto found = value.find("tied"); found != value.end()) {
        if (!found->is_boolean()) return std::nullopt;
        tied = found->get<bool>();
    }
    return Pin{game_id->get<std::string>(), folder_id->get<std::string>(), note_id->get<std::string>(), tied};
}

}  // namespace tavrel
