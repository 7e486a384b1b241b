#include "overlay/overlay_commands.h"

namespace tavrel {

namespace {

Result<Json> set_visible(OverlayController& overlay, CommandArgs& in) {
    const bool visible = in.boolean("visible");
    if (!in.ok()) return in.error();
    overlay.set_overlay_visible(visible);
    return Json(nullptr);
}

Result<Json> set_locked(OverlayController& overlay, CommandArgs& in) {
    const bool locked = in.boolean("locked");
    if (!in.ok()) return in.error();
    overlay.set_overlay_locked(locked);
    return Json(nullptr);
}

Result<Json> select_game(OverlayController& overlay, CommandArgs& in) {
    const auto game_id = in.optional_string("gameId");
    if (!in.ok()) return in.error();
    overlay.overlay_select_game(game_id);
    return Json(nullptr);
}

Result<Json> pin(OverlayController& overlay, CommandArgs& in) {
    // `tied` is required here, unlike in the stored pin.
    Pin pin{in.string("gameId"), in.string("folderId"), in.string("noteId"), in.boolean("tied")};
    if (!in.ok()) return in.error();
    return null_or_error(overlay.overlay_pin(pin));
}

Result<Json> move_game(OverlayController& overlay, CommandArgs& in) {
    const auto from_id = in.string("fromGameId");
    const auto to_id = in.string("toGameId");
    if (!in.ok()) return in.error();
    return null_or_error(overlay.move_game(from_id, to_id));
}

Result<Json> close(OverlayController& overlay) {
    overlay.overlay_close();
    return Json(nullptr);
}

}  // namespace

void register_overlay_commands(CommandRegistry& registry, OverlayController& controller) {
    OverlayController* overlay = &controller;
    registry.add("overlay_status", {},
                 [overlay](CommandArgs&) -> Result<Json> { return to_json(overlay->build_overlay_status()); });
    registry.add("overlay_set_visible", {"visible"}, [overlay](CommandArgs& in) { return set_visible(*overlay, in); });
    registry.add("overlay_set_locked", {"locked"}, [overlay](CommandArgs& in) { return set_locked(*overlay, in); });
    registry.add("overlay_select_game", {"gameId"}, [overlay](CommandArgs& in) { return select_game(*overlay, in); });
    registry.add("overlay_pin", {"gameId", "folderId", "noteId", "tied"},
                 [overlay](CommandArgs& in) { return pin(*overlay, in); });
    registry.add("overlay_close", {}, [overlay](CommandArgs&) { return close(*overlay); });
    registry.add("move_game_data", {"fromGameId", "toGameId"},
                 [overlay](CommandArgs& in) { return move_game(*overlay, in); });
}

}  // namespace tavrel
