#include "overlay/overlay_commands.h"

namespace tavrel {

namespace {

Error invalid_argument(const char* command, const char* key, const std::string& reason) {
    return make_error("invalid args `" + std::string(key) + "` for command `" + command + "`: " + reason);
}

Result<bool> bool_argument(const Json& args, const char* command, const char* key) {
    auto found = args.is_object() ? args.find(key) : args.end();
    if (!args.is_object() || found == args.end()) return invalid_argument(command, key, "missing required key");
    if (!found->is_boolean()) return invalid_argument(command, key, "expected a boolean");
    return found->get<bool>();
}

Result<std::string> string_argument(const Json& args, const char* command, const char* key) {
    auto found = args.is_object() ? args.find(key) : args.end();
    if (!args.is_object() || found == args.end()) return invalid_argument(command, key, "missing required key");
    if (!found->is_string()) return invalid_argument(command, key, "expected a string");
    return found->get<std::string>();
}

// Absent or null gives none.
Result<std::optional<std::string>> optional_string_argument(const Json& args, const char* command, const char* key) {
    auto found = args.is_object() ? args.find(key) : args.end();
    if (!args.is_object() || found == args.end() || found->is_null()) return std::optional<std::string>{};
    if (!found->is_string()) return invalid_argument(command, key, "expected a string or null");
    return std::optional<std::string>{found->get<std::string>()};
}

Result<Pin> pin_arguments(const Json& args) {
    constexpr const char* command = "overlay_pin";
    auto game_id = string_argument(args, command, "gameId");
    if (!game_id) return Error{game_id.error()};
    auto folder_id = string_argument(args, command, "folderId");
    if (!folder_id) return Error{folder_id.error()};
    auto note_id = string_argument(args, command, "noteId");
    if (!note_id) return Error{note_id.error()};
    auto tied = bool_argument(args, command, "tied");  // required here, unlike in the stored pin
    if (!tied) return Error{tied.error()};
    return Pin{std::move(*game_id), std::move(*folder_id), std::move(*note_id), *tied};
}

}  // namespace

std::vector<std::pair<std::string, CommandHandler>> overlay_commands(OverlayController& controller) {
    OverlayController* overlay = &controller;
    return {
        {"overlay_status", [overlay](const Json&) -> Result<Json> { return to_json(overlay->build_overlay_status()); }},
        {"overlay_set_visible",
         [overlay](const Json& args) -> Result<Json> {
             auto visible = bool_argument(args, "overlay_set_visible", "visible");
             if (!visible) return Error{visible.error()};
             overlay->set_overlay_visible(*visible);
             return Json(nullptr);
         }},
        {"overlay_set_locked",
         [overlay](const Json& args) -> Result<Json> {
             auto locked = bool_argument(args, "overlay_set_locked", "locked");
             if (!locked) return Error{locked.error()};
             overlay->set_overlay_locked(*locked);
             return Json(nullptr);
         }},
        {"overlay_select_game",
         [overlay](const Json& args) -> Result<Json> {
             auto game_id = optional_string_argument(args, "overlay_select_game", "gameId");
             if (!game_id) return Error{game_id.error()};
             overlay->overlay_select_game(*game_id);
             return Json(nullptr);
         }},
        {"overlay_pin",
         [overlay](const Json& args) -> Result<Json> {
             auto pin = pin_arguments(args);
             if (!pin) return Error{pin.error()};
             if (Status pinned = overlay->overlay_pin(*pin); !pinned) return Error{pinned.error()};
             return Json(nullptr);
         }},
        {"overlay_close",
         [overlay](const Json&) -> Result<Json> {
             overlay->overlay_close();
             return Json(nullptr);
         }},
    };
}

}  // namespace tavrel
