#pragma once
#include <optional>
#include <string>

#include "common/json.h"
#include "platform/interfaces.h"

namespace tavrel {

// One game found running by a scan.
struct RunningGame {
    std::string key;  // user game id, "catalog:" + slug or "twitch:" + directory id
    std::optional<std::string> game_id;
    std::string name;
    std::optional<std::string> slug;
    WindowHandle window = 0;  // not serialised; 0 when no qualifying window exists
    bool operator==(const RunningGame&) const = default;
};

Json to_json(const RunningGame& game);

}  // namespace tavrel
