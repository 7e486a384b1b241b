#pragma once
// The detection inputs one scan reads from the host store.
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "store/records.h"

namespace tavrel {

class HostStore;

// The store reads the scan and the watcher need. HostStore provides them
// (see HostStoreDetection); tests substitute a fake.
class DetectionStore {
public:
    virtual ~DetectionStore() = default;
    virtual Result<std::vector<GameBinding>> list_game_bindings() = 0;
    virtual Result<std::optional<std::string>> read_setting(const std::string& key) = 0;
    virtual Settings load_settings() = 0;
};

class HostStoreDetection final : public DetectionStore {
public:
    explicit HostStoreDetection(HostStore& store) : store_(store) {}
    Result<std::vector<GameBinding>> list_game_bindings() override;
    Result<std::optional<std::string>> read_setting(const std::string& key) override;
    Settings load_settings() override;

private:
    HostStore& store_;
};

struct DetectionInputs {
    std::vector<GameBinding> bindings;
    std::vector<CatalogEntry> catalog;
    std::vector<TwitchEntry> twitch;
};

// Stored JSON text of "catalog" / "twitch"; anything unparsable, including a
// single malformed element, gives an empty list.
std::vector<CatalogEntry> parse_catalog(const std::string& json_text);
std::vector<TwitchEntry> parse_twitch(const std::string& json_text);

// The scan's store reads. Never fails: each failing read gives an empty
// input. A stored list is re-parsed only when its text differs from the
// previous read's (the directory is large and rarely changes).
class DetectionInputCache {
public:
    const DetectionInputs& read(DetectionStore& store);

private:
    std::string catalog_text_;
    std::string twitch_text_;
    DetectionInputs inputs_;
};

}  // namespace tavrel
