#pragma once
// The overlay's store port kept in memory, with switchable failures.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "overlay/overlay_store.h"

namespace tavrel::fakes {

struct GeometryWrite {
    std::string game_id;
    int32_t x, y;
    uint32_t w, h;
    bool operator==(const GeometryWrite&) const = default;
};

class FakeOverlayStore : public OverlayStore {
public:
    std::map<std::string, std::string> settings;
    std::map<std::string, SavedOverlayState> overlay_rows;
    std::vector<GeometryWrite> geometry_writes;
    int setting_reads = 0;
    bool fail_writes = false;
    bool fail_reads = false;
    // Runs as a remembered place is read, as another thread might meanwhile.
    std::function<void()> on_overlay_state_read;

    Result<std::optional<std::string>> read_setting(const std::string& key) override {
        ++setting_reads;
        if (fail_reads) return make_error("disk I/O error");
        auto found = settings.find(key);
        return found == settings.end() ? std::optional<std::string>{} : std::optional(found->second);
    }
    Status write_setting(const std::string& key, const std::string& json_text) override {
        if (fail_writes) return make_error("attempt to write a readonly database");
        settings[key] = json_text;
        return {};
    }
    Status delete_setting(const std::string& key) override {
        if (fail_writes) return make_error("attempt to write a readonly database");
        settings.erase(key);
        return {};
    }
    Result<std::optional<SavedOverlayState>> load_overlay_state(const std::string& game_id) override {
        if (on_overlay_state_read) on_overlay_state_read();
        if (fail_reads) return make_error("disk I/O error");
        auto found = overlay_rows.find(game_id);
        return found == overlay_rows.end() ? std::optional<SavedOverlayState>{} : std::optional(found->second);
    }
    Status save_overlay_geometry(const std::string& game_id, int32_t x, int32_t y, uint32_t w, uint32_t h) override {
        if (fail_writes) return make_error("attempt to write a readonly database");
        geometry_writes.push_back({game_id, x, y, w, h});
        SavedOverlayState& row = row_for(game_id);
        row.x = x;
        row.y = y;
        row.w = w;
        row.h = h;
        return {};
    }
    Status store_overlay_selection(const std::string& game_id, const std::optional<std::string>& folder_id,
                                   const std::optional<std::string>& note_id) override {
        if (fail_writes) return make_error("attempt to write a readonly database");
        SavedOverlayState& row = row_for(game_id);
        row.folder_id = folder_id;
        row.note_id = note_id;
        return {};
    }

    Status move_game_data(const std::string& from_id, const std::string& to_id) override {
        if (fail_writes) return make_error("attempt to write a readonly database");
        if (auto row = overlay_rows.extract(from_id); !row.empty()) {
            row.key() = to_id;
            row.mapped().game_id = to_id;
            overlay_rows.erase(to_id);
            overlay_rows.insert(std::move(row));
        }
        auto pin = settings.find(PIN_SETTING_KEY);
        if (pin == settings.end()) return {};
        Json stored = Json::parse(pin->second, nullptr, false);
        if (stored.is_object() && stored.value("gameId", "") == from_id) {
            stored["gameId"] = to_id;
            pin->second = stored.dump();
        }
        return {};
    }

private:
    SavedOverlayState& row_for(const std::string& game_id) {
        auto [row, inserted] = overlay_rows.try_emplace(game_id);
        if (inserted) row->second.game_id = game_id;
        return row->second;
    }
};

}  // namespace tavrel::fakes
