#pragma once
// The host store: one SQLite connection behind the store lock. Every routine
// takes the lock for its whole duration and binds all values as parameters.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"
#include "store/records.h"

struct sqlite3;

namespace tavrel {

class HostStore;

// Why the store file could not be opened; each asks the player for something else.
enum class StoreProblem { none, corrupt, read_only, locked, disk_full, other };

struct StoreOpening {
    std::unique_ptr<HostStore> store;  // none on failure
    StoreProblem problem = StoreProblem::none;
    std::string detail;  // SQLite's or the system's own words
};

class HostStore {
public:
    // open_store: creates the data directory with its parents, opens
    // "tavrel.db" read-write-create with a 5000 ms busy timeout, runs the
    // schema batch (WAL journal, the tables) and a quick integrity check.
    static Result<std::unique_ptr<HostStore>> open(const std::filesystem::path& data_dir);
    // The same, saying what kind of problem stopped it.
    static StoreOpening open_diagnosed(const std::filesystem::path& data_dir);
    ~HostStore();
    HostStore(const HostStore&) = delete;
    HostStore& operator=(const HostStore&) = delete;

    // Never fails: any problem gives DEFAULT_SETTINGS whole.
    Settings load_settings();
    Status save_settings(const Settings& settings);

    Result<std::optional<std::string>> read_setting(const std::string& key);
    Status write_setting(const std::string& key, const std::string& json_text);
    // Several keys in one transaction: all are written or none.
    Status write_settings(const std::vector<std::pair<std::string, std::string>>& entries);
    Status delete_setting(const std::string& key);

    // Replaces the games table inside one transaction; rolls back on failure.
    Status replace_games(const std::vector<GameIn>& games);
    Result<std::vector<GameBinding>> list_game_bindings();
    // Trims Unicode white space; null or blank removes the binding.
    Status set_binding(const std::string& game_id, const std::optional<std::string>& process);

    Result<std::optional<SavedOverlayState>> load_overlay_state(const std::string& game_id);
    Status save_overlay_geometry(const std::string& game_id, int32_t x, int32_t y, uint32_t w, uint32_t h);
    Status store_overlay_selection(const std::string& game_id, const std::optional<std::string>& folder_id,
                                   const std::optional<std::string>& note_id);
    // Clamps to [0.2, 1.0].
    Status save_overlay_opacity(const std::string& game_id, double opacity);

    // A game re-keyed by the cloud: its name and processes, binding, overlay
    // place, opacity and selection, and the stored pin if it names the game,
    // move from `from_id` to `to_id` in one transaction. What `from_id` had
    // replaces what `to_id` had; a game with nothing stored moves nothing.
    Status move_game_data(const std::string& from_id, const std::string& to_id);

private:
    explicit HostStore(sqlite3* db);
    std::mutex lock_;  // the store lock
    sqlite3* db_;
};

// Moves a damaged store file (with its journal files) aside to
// "tavrel.db.damaged-<stamp>" in the same directory, so that a fresh one can
// be made without losing it. `stamp` is the date and time ("2026-12-14-221500").
// Returns the new path of the store file.
Result<std::filesystem::path> set_aside_store(const std::filesystem::path& data_dir, const std::string& stamp);

}  // namespace tavrel
