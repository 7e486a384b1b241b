#include "store/host_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <system_error>

#include "common/unicode.h"
#include "store/settings_text.h"
#include "store/sqlite_statement.h"

namespace tavrel {

namespace {

constexpr int BUSY_TIMEOUT_MS = 5000;
constexpr double MIN_OPACITY = 0.2;
constexpr double MAX_OPACITY = 1.0;

constexpr const char* SCHEMA_BATCH =
    "pragma journal_mode = wal;"
    "create table if not exists games ("
    "  game_id text primary key, name text not null, default_process text not null default '');"
    "create table if not exists bindings (game_id text primary key, process text not null);"
    "create table if not exists overlay_state ("
    "  game_id text primary key, x integer, y integer, w integer, h integer,"
    "  opacity real not null default 0.92, folder_id text, note_id text);"
    "create table if not exists settings (key text primary key, value text not null);";

// Binds the values in order (?1, ?2, ...) and runs the statement.
template <typename... Values>
Status bind_and_run(Statement& statement, const Values&... values) {
    int index = 0;
    Status bound;
    ((bound = bound ? statement.bind(++index, values) : bound), ...);
    if (!bound) return bound;
    return statement.run();
}

template <typename... Values>
Status run_statement(sqlite3* db, std::string_view sql, const Values&... values) {
    auto statement = Statement::prepare(db, sql);
    if (!statement) return make_error(statement.error());
    return bind_and_run(*statement, values...);
}

std::vector<std::string> split_processes(const std::string& joined) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t bar = joined.find('|', start);
        if (bar == std::string::npos) bar = joined.size();
        if (bar > start) pieces.push_back(joined.substr(start, bar - start));
        start = bar + 1;
    }
    return pieces;
}

std::string join_processes(const std::vector<std::string>& processes) {
    std::string joined;
    for (size_t index = 0; index < processes.size(); ++index) {
        if (index > 0) joined += '|';
        joined += processes[index];
    }
    return joined;
}

// A stored integer narrowed to the record's type; out-of-range values are an
// error rather than a wrapped number.
template <typename Int>
Result<std::optional<Int>> narrow_column(const Statement& row, int column, const char* what) {
    auto stored = row.optional_integer(column);
    if (!stored) return make_error(stored.error());
    if (!stored->has_value()) return std::optional<Int>();
    const int64_t value = **stored;
    if (value < static_cast<int64_t>(std::numeric_limits<Int>::min()) ||
        value > static_cast<int64_t>(std::numeric_limits<Int>::max())) {
        return make_error("the stored " + row.column_name(column) + " value " + std::to_string(value) +
                          " does not fit " + what);
    }
    return std::optional<Int>(static_cast<Int>(value));
}

Result<SavedOverlayState> read_overlay_row(const Statement& row) {
    auto x = narrow_column<int32_t>(row, 1, "a signed 32-bit integer");
    auto y = narrow_column<int32_t>(row, 2, "a signed 32-bit integer");
    auto w = narrow_column<uint32_t>(row, 3, "an unsigned 32-bit integer");
    auto h = narrow_column<uint32_t>(row, 4, "an unsigned 32-bit integer");
    auto opacity = row.real(5);
    if (!x) return make_error(x.error());
    if (!y) return make_error(y.error());
    if (!w) return make_error(w.error());
    if (!h) return make_error(h.error());
    if (!opacity) return make_error(opacity.error());
    return SavedOverlayState{row.text(0), *x, *y, *w, *h, *opacity, row.optional_text(6), row.optional_text(7)};
}

StoreProblem problem_of(int sqlite_code) {
    switch (sqlite_code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return StoreProblem::corrupt;
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH: return StoreProblem::read_only;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return StoreProblem::locked;
        case SQLITE_FULL: return StoreProblem::disk_full;
        default: return StoreProblem::other;
    }
}

// The system's error number behind a failed open or read, where it names a
// full or unwritable disk.
std::optional<StoreProblem> problem_of_system_error(int system_error) {
#ifdef _WIN32
    constexpr int ACCESS_DENIED = 5, WRITE_PROTECT = 19, HANDLE_DISK_FULL = 39, DISK_FULL = 112;
    if (system_error == DISK_FULL || system_error == HANDLE_DISK_FULL) return StoreProblem::disk_full;
    if (system_error == ACCESS_DENIED || system_error == WRITE_PROTECT) return StoreProblem::read_only;
#else
    if (system_error == ENOSPC || system_error == EDQUOT) return StoreProblem::disk_full;
    if (system_error == EROFS || system_error == EACCES || system_error == EPERM) return StoreProblem::read_only;
#endif
    return std::nullopt;
}

StoreOpening failed_opening(sqlite3* db, std::string detail = {}) {
    const int code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
    if (detail.empty()) detail = db ? sqlite_message(db) : "out of memory";
    StoreProblem problem = problem_of(code);
    // A full disk met while making the shared-memory index, or a file that
    // cannot be made, comes as a plain I/O or open error; SQLite keeps the
    // system's error number for exactly these two.
    const int primary = code & 0xff;
    if (db && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN)) {
        problem = problem_of_system_error(sqlite3_system_errno(db)).value_or(problem);
    }
    return StoreOpening{nullptr, problem, std::move(detail)};
}

// "ok", or the first problem the check found.
std::string quick_check(sqlite3* db) {
    auto statement = Statement::prepare(db, "pragma quick_check(1)");
    if (!statement) return statement.error();
    auto row = statement->step();
    if (!row) return row.error();
    return *row ? statement->text(0) : "no answer";
}

}  // namespace

StoreOpening HostStore::open_diagnosed(const std::filesystem::path& data_dir) {
    std::error_code error;
    std::filesystem::create_directories(data_dir, error);
    if (error) {
        return StoreOpening{nullptr, StoreProblem::other,
                            "could not create " + data_dir.string() + ": " + error.message()};
    }
    const auto file = (data_dir / "tavrel.db").string();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        StoreOpening failed = failed_opening(db);
        sqlite3_close(db);
        return failed;
    }
    std::unique_ptr<HostStore> store(new HostStore(db));
    // SQLite quietly opens a file it may not write for reading only; every
    // later save would fail, so this is a store that cannot be used.
    if (sqlite3_db_readonly(db, "main") == 1) {
        return StoreOpening{nullptr, StoreProblem::read_only, "the data file " + file + " can only be read"};
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    if (auto schema = execute_batch(db, SCHEMA_BATCH); !schema) return failed_opening(db, schema.error());
    // A damaged page can leave the schema readable; the check reads every page.
    if (const std::string check = quick_check(db); check != "ok") {
        return StoreOpening{nullptr, StoreProblem::corrupt, check};
    }
    return StoreOpening{std::move(store), StoreProblem::none, {}};
}

Result<std::unique_ptr<HostStore>> HostStore::open(const std::filesystem::path& data_dir) {
    StoreOpening opening = open_diagnosed(data_dir);
    if (!opening.store) return make_error(std::move(opening.detail));
    return std::move(opening.store);
}

HostStore::HostStore(sqlite3* db) : db_(db) {}

HostStore::~HostStore() { sqlite3_close(db_); }

Settings HostStore::load_settings() {
    std::lock_guard guard(lock_);
    auto statement = Statement::prepare(db_, "select value from settings where key = 'settings'");
    if (!statement) return DEFAULT_SETTINGS;
    auto row = statement->step();
    if (!row || !*row) return DEFAULT_SETTINGS;
    return parse_stored_settings(statement->text(0)).value_or(DEFAULT_SETTINGS);
}

Status HostStore::save_settings(const Settings& settings) {
    std::lock_guard guard(lock_);
    return run_statement(db_,
                         "insert into settings (key, value) values ('settings', ?1) "
                         "on conflict (key) do update set value = excluded.value",
                         to_compact(to_json(settings)));
}

Result<std::optional<std::string>> HostStore::read_setting(const std::string& key) {
    std::lock_guard guard(lock_);
    auto statement = Statement::prepare(db_, "select value from settings where key = ?1");
    if (!statement) return make_error(statement.error());
    if (auto bound = statement->bind(1, key); !bound) return make_error(bound.error());
    auto row = statement->step();
    if (!row) return make_error(row.error());
    if (!*row) return std::optional<std::string>();
    return std::optional<std::string>(statement->text(0));
}

Status HostStore::write_setting(const std::string& key, const std::string& json_text) {
    return write_settings({{key, json_text}});
}

Status HostStore::write_settings(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::lock_guard guard(lock_);
    auto transaction = Transaction::begin(db_);
    if (!transaction) return make_error(transaction.error());
    auto upsert = Statement::prepare(db_,
                                     "insert into settings (key, value) values (?1, ?2) "
                                     "on conflict (key) do update set value = excluded.value");
    if (!upsert) return make_error(upsert.error());
    for (const auto& [key, json_text] : entries) {
        upsert->reset();
        if (auto written = bind_and_run(*upsert, key, json_text); !written) return written;  // rolls back
    }
    return transaction->commit();
}

Status HostStore::delete_setting(const std::string& key) {
    std::lock_guard guard(lock_);
    return run_statement(db_, "delete from settings where key = ?1", key);
}

Status HostStore::replace_games(const std::vector<GameIn>& games) {
    std::lock_guard guard(lock_);
    auto transaction = Transaction::begin(db_);
    if (!transaction) return make_error(transaction.error());
    if (auto cleared = run_statement(db_, "delete from games"); !cleared) return cleared;
    auto insert =
        Statement::prepare(db_, "insert or replace into games (game_id, name, default_process) values (?1, ?2, ?3)");
    if (!insert) return make_error(insert.error());
    for (const auto& game : games) {
        insert->reset();
        auto inserted = bind_and_run(*insert, game.id, game.name, join_processes(game.processes));
        if (!inserted) return inserted;  // the transaction rolls back as it goes out of scope
    }
    return transaction->commit();
}

Result<std::vector<GameBinding>> HostStore::list_game_bindings() {
    std::lock_guard guard(lock_);
    auto statement = Statement::prepare(db_,
                                        "select g.game_id, g.name, g.default_process, b.process "
                                        "from games g left join bindings b on b.game_id = g.game_id order by g.name");
    if (!statement) return make_error(statement.error());
    std::vector<GameBinding> bindings;
    for (;;) {
        auto row = statement->step();
        if (!row) return make_error(row.error());
        if (!*row) return bindings;
        const auto bound_process = statement->optional_text(3);
        GameBinding binding{statement->text(0), statement->text(1), {}, bound_process.has_value()};
        binding.processes =
            bound_process ? std::vector<std::string>{*bound_process} : split_processes(statement->text(2));
        bindings.push_back(std::move(binding));
    }
}

Status HostStore::set_binding(const std::string& game_id, const std::optional<std::string>& process) {
    const std::string trimmed = process ? trim_unicode(*process) : std::string();
    std::lock_guard guard(lock_);
    if (trimmed.empty()) return run_statement(db_, "delete from bindings where game_id = ?1", game_id);
    return run_statement(db_,
                         "insert into bindings (game_id, process) values (?1, ?2) "
                         "on conflict (game_id) do update set process = excluded.process",
                         game_id, trimmed);
}

Result<std::optional<SavedOverlayState>> HostStore::load_overlay_state(const std::string& game_id) {
    std::lock_guard guard(lock_);
    auto statement = Statement::prepare(
        db_, "select game_id, x, y, w, h, opacity, folder_id, note_id from overlay_state where game_id = ?1");
    if (!statement) return make_error(statement.error());
    if (auto bound = statement->bind(1, game_id); !bound) return make_error(bound.error());
    auto row = statement->step();
    if (!row) return make_error(row.error());
    if (!*row) return std::optional<SavedOverlayState>();
    auto state = read_overlay_row(*statement);
    if (!state) return make_error(state.error());
    return std::optional<SavedOverlayState>(std::move(state).value());
}

Status HostStore::save_overlay_geometry(const std::string& game_id, int32_t x, int32_t y, uint32_t w, uint32_t h) {
    std::lock_guard guard(lock_);
    return run_statement(db_,
                         "insert into overlay_state (game_id, x, y, w, h) values (?1, ?2, ?3, ?4, ?5) "
                         "on conflict (game_id) do update set x = excluded.x, y = excluded.y, w = excluded.w, "
                         "h = excluded.h",
                         game_id, int64_t{x}, int64_t{y}, int64_t{w}, int64_t{h});
}

Status HostStore::store_overlay_selection(const std::string& game_id, const std::optional<std::string>& folder_id,
                                          const std::optional<std::string>& note_id) {
    std::lock_guard guard(lock_);
    return run_statement(db_,
                         "insert into overlay_state (game_id, folder_id, note_id) values (?1, ?2, ?3) "
                         "on conflict (game_id) do update set folder_id = excluded.folder_id, "
                         "note_id = excluded.note_id",
                         game_id, folder_id, note_id);
}

Status HostStore::save_overlay_opacity(const std::string& game_id, double opacity) {
    const double clamped = std::clamp(opacity, MIN_OPACITY, MAX_OPACITY);
    std::lock_guard guard(lock_);
    return run_statement(db_,
                         "insert into overlay_state (game_id, opacity) values (?1, ?2) "
                         "on conflict (game_id) do update set opacity = excluded.opacity",
                         game_id, clamped);
}

Status HostStore::move_game_data(const std::string& from_id, const std::string& to_id) {
    if (from_id == to_id) return {};
    std::lock_guard guard(lock_);
    auto transaction = Transaction::begin(db_);
    if (!transaction) return make_error(transaction.error());
    for (const char* table : {"games", "bindings", "overlay_state"}) {
        const std::string name(table);
        // Table names come from the list above, never from the caller.
        if (auto cleared = run_statement(db_,
                                         "delete from " + name +
                                             " where game_id = ?2 and exists "
                                             "(select 1 from " +
                                             name + " where game_id = ?1)",
                                         from_id, to_id);
            !cleared) {
            return cleared;
        }
        if (auto moved = run_statement(db_, "update " + name + " set game_id = ?2 where game_id = ?1", from_id, to_id);
            !moved) {
            return moved;
        }
    }
    if (auto pin = run_statement(db_,
                                 "update settings set value = json_set(value, '$.gameId', ?2) "
                                 "where key = ?3 and json_valid(value) and json_extract(value, '$.gameId') = ?1",
                                 from_id, to_id, std::string(PIN_SETTING_KEY));
        !pin) {
        return pin;
    }
    return transaction->commit();
}

Result<std::filesystem::path> set_aside_store(const std::filesystem::path& data_dir, const std::string& stamp) {
    const auto file = data_dir / "tavrel.db";
    const auto aside = data_dir / ("tavrel.db.damaged-" + stamp);
    std::error_code error;
    // The journal files first: a store file moved without them would lose
    // what they hold, and one left behind would be read into the fresh store.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::filesystem::path journal = file.string() + suffix;
        if (!std::filesystem::exists(journal, error)) continue;
        std::filesystem::rename(journal, aside.string() + suffix, error);
        if (error) return make_error("could not move " + journal.string() + " aside: " + error.message());
    }
    std::filesystem::rename(file, aside, error);
    if (error) return make_error("could not move " + file.string() + " aside: " + error.message());
    return aside;
}

}  // namespace tavrel
