/*
 * Forwards the detection code's store reads to the host store unchanged, so locking, error results
 * and default settings all come from there.
 */
#include "processes/detection_inputs.h"
#include "store/host_store.h"

namespace tavrel {

Result<std::vector<GameBinding>> HostStoreDetection::list_game_bindings() { return store_.list_game_bindings(); }

Result<std::optional<std::string>> HostStoreDetection::read_setting(const std::string& key) {
    return store_.read_setting(key);
}

Settings HostStoreDetection::load_settings() { return store_.load_settings(); }

}  // namespace tavrel
