/*
 * Serves game bindings, stored JSON texts and settings from public fields that a test may change
 * between cycles. One flag fails both reads that return a Result, while load_settings keeps
 * working and counts its calls.
 */
#pragma once
// The detection reads kept in memory, with switchable failures.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "processes/detection_inputs.h"

namespace tavrel::fakes {

class FakeDetectionStore : public DetectionStore {
public:
    std::vector<GameBinding> bindings;
    std::map<std::string, std::string> settings;  // key -> stored JSON text
    bool fail_reads = false;
    bool auto_show = false;
    int settings_loads = 0;

    Result<std::vector<GameBinding>> list_game_bindings() override {
        if (fail_reads) return make_error("database is locked");
        return bindings;
    }
    Result<std::optional<std::string>> read_setting(const std::string& key) override {
        if (fail_reads) return make_error("database is locked");
        const auto found = settings.find(key);
        // An absent key is not an error: the Result is fine and the optional inside is empty.
        if (found == settings.end()) return std::optional<std::string>{};
        return std::optional<std::string>{found->second};
    }
    Settings load_settings() override {
        ++settings_loads;
        Settings settings = DEFAULT_SETTINGS;
        // Only auto_show can be scripted; every other setting keeps its default.
        settings.auto_show = auto_show;
        return settings;
    }
};

}  // namespace tavrel::fakes
