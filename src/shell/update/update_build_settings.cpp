// The update settings this executable was built with. A translation unit of
// its own so a test build can carry its own key and endpoint.
#include "build_settings.h"
#include "update_build_config.h"
#include "update_runtime.h"

namespace tavrel {

std::optional<UpdateConfig> built_in_update_config() {
    UpdateConfig config{TAVREL_UPDATE_ENDPOINT, TAVREL_UPDATE_PUBKEY, build::VERSION, ""};
    if (config.endpoint.empty()) return std::nullopt;
    return config;
}

}  // namespace tavrel
