/*
 * Writes a running game as JSON; a missing game id or slug becomes null, so its key is still
 * present.
 */
#include "processes/running_game.h"

namespace tavrel {

Json to_json(const RunningGame& game) {
    return Json{{"key", game.key},
                {"gameId", game.game_id ? Json(*game.game_id) : Json(nullptr)},
                {"name", game.name},
                {"slug", game.slug ? Json(*game.slug) : Json(nullptr)}};
}

}  // namespace tavrel
