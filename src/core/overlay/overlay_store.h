#pragma once
// The store routines the overlay needs, as a small port so the overlay logic
// is testable without a database. OverlayStoreOver adapts the HostStore.
#include <cstdint>
#include <optional>
#include <string>

#include "common/result.h"
#include "store/records.h"

namespace tavrel {

class OverlayStore {
public:
    virtual ~OverlayStore() = default;
    virtual Result<std::optional<std::string>> read_setting(const std::string& key) = 0;
    virtual Status write_setting(const std::string& key, const std::string& json_text) = 0;
    virtual Status delete_setting(const std::string& key) = 0;
    virtual Result<std::optional<SavedOverlayState>> load_overlay_state(const std::string& game_id) = 0;
    virtual Status save_overlay_geometry(const std::string& game_id, int32_t x, int32_t y, uint32_t w, uint32_t h) = 0;
    virtual Status store_overlay_selection(const std::string& game_id, const std::optional<std::string>& folder_id,
                                           const std::optional<std::string>& note_id) = 0;
    // Everything kept by game id, the stored pin included, in one step.
    virtual Status move_game_data(const std::string& from_id, const std::string& to_id) = 0;
};

// A template so only the program that uses it links the store itself.
template <typename Store>
class OverlayStoreOver final : public OverlayStore {
public:
    explicit OverlayStoreOver(Store& store) : store_(store) {}
    Result<std::optional<std::string>> read_setting(const std::string& key) override {
        return store_.read_setting(key);
    }
    Status write_setting(const std::string& key, const std::string& json_text) override {
        return store_.write_setting(key, json_text);
    }
    Status delete_setting(const std::string& key) override { return store_.delete_setting(key); }
    Result<std::optional<SavedOverlayState>> load_overlay_state(const std::string& game_id) override {
        return store_.load_overlay_state(game_id);
    }
    Status save_overlay_geometry(const std::string& game_id, int32_t x, int32_t y, uint32_t w, uint32_t h) override {
        return store_.save_overlay_geometry(game_id, x, y, w, h);
    }
    Status store_overlay_selection(const std::string& game_id, const std::optional<std::string>& folder_id,
                                   const std::optional<std::string>& note_id) override {
        return store_.store_overlay_selection(game_id, folder_id, note_id);
    }
    Status move_game_data(const std::string& from_id, const std::string& to_id) override {
        return store_.move_game_data(from_id, to_id);
    }

private:
    Store& store_;
};

}  // namespace tavrel
