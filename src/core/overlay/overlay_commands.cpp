#include "overlay/overlay_commands.h"

#include "commands/command_args.h"

namespace tavrel {

namespace {

Result<Json> set_visible(OverlayController& overlay, const Json& args) {
    CommandArgs in("overlay_set_visible", args);
    const bool visible = in.boolean("visible");
    if (!in.ok()) return in.error();
    overlay.set_overlay_visible(visible);
    return Json(nullptr);
}

Result<Json> set_locked(OverlayController& overlay, const Json& args) {
    CommandArgs in("overlay_set_locked", args);
    const bool locked = in.boolean("locked");
    if (!in.ok()) return in.error();
    overlay.set_overlay_locked(locked);
    return Json(nullptr);
}

Result<Json> select_game(OverlayController& overlay, const Json& args) {
    CommandArgs in("overlay_select_game", args);
    const auto game_id = in.optional_string("gameId");
    if (!in.ok()) return in.error();
    overlay.overlay_select_game(game_id);
    return Json(nullptr);
}

Result<Json> pin(OverlayController& overlay, const Json& args) {
    CommandArgs in("overlay_pin", args);
    // `tied` is required here, unlike in the stored pin.
    Pin pin{in.string("gameId"), in.string("folderId"), in.string("noteId"), in.boolean("tied")};
    if (!in.ok()) return in.error();
    return null_or_error(overlay.overlay_pin(pin));
}

}  // namespace

std::vector<std::pair<std::string, CommandHandler>> overlay_commands(OverlayController& controller) {
    OverlayController* overlay = &controller;
    return {
        {"overlay_status", [overlay](const Json&) -> Result<Json> { return to_json(overlay->build_overlay_status()); }},
        {"overlay_set_visible", [overlay](const Json& args) { return set_visible(*overlay, args); }},
        {"overlay_set_locked", [overlay](const Json& args) { return set_locked(*overlay, args); }},
        {"overlay_select_game", [overlay](const Json& args) { return select_game(*overlay, args); }},
        {"overlay_pin", [overlay](const Json& args) { return pin(*overlay, args); }},
        {"overlay_close",
         [overlay](const Json&) -> Result<Json> {
             overlay->overlay_close();
             return Json(nullptr);
         }},
    };
}

}  // namespace tavrel
