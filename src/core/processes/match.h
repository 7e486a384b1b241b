#pragma once
// Which games are running: user games by executable, catalogue games by
// executable, streaming-directory games by window title.
#include <cstdint>
#include <vector>

#include "processes/process_snapshot.h"
#include "processes/running_game.h"
#include "store/records.h"

namespace tavrel {

std::vector<RunningGame> match_running_games(const ProcessSnapshot& snapshot, const std::vector<WindowInfo>& windows,
                                             const std::vector<GameBinding>& bindings,
                                             const std::vector<CatalogEntry>& catalog,
                                             const std::vector<TwitchEntry>& twitch, uint32_t own_process_id);

}  // namespace tavrel
