/*
 * Implements the statement and transaction wrappers over SQLite. A statement is prepared, bound,
 * stepped and read by column, and can be reset for another round; its destructor finalises it.
 * Failures become errors whose text is taken from the connection straight after the failing call,
 * because a later call on that connection may replace it. Neither wrapper owns the connection,
 * which must outlive them.
 */
#include "store/sqlite_statement.h"

#include <sqlite3.h>

#include <utility>

namespace tavrel {

// Copies the text, since SQLite's own buffer may change with the next call on the connection.
std::string sqlite_message(sqlite3* db) { return sqlite3_errmsg(db); }

Result<Statement> Statement::prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    // The length is passed because a view need not end in a zero byte. With no tail pointer, SQL
    // after the first statement is ignored without notice.
    const int code = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (code != SQLITE_OK) {
        // SQLite leaves the pointer null on failure and finalising null does nothing, so the
        // message read next is still the one from the prepare.
        sqlite3_finalize(statement);
        return make_error(sqlite_message(db));
    }
    return Statement(db, statement);
}

// The source is left with null, so the handle is finalised once, by its new owner.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), statement_(std::exchange(other.statement_, nullptr)) {}

Statement::~Statement() { sqlite3_finalize(statement_); }

Status Statement::check_bind(int code) {
    if (code != SQLITE_OK) return make_error(sqlite_message(db_));
    return {};
}

Status Statement::bind(int index, std::string_view text) {
    // A null pointer would bind SQL NULL; an empty text must stay an empty text.
    const char* bytes = text.data() ? text.data() : "";
    // SQLITE_TRANSIENT makes SQLite copy the bytes now, so the caller's text may be gone by the
    // time the statement is stepped.
    return check_bind(sqlite3_bind_text64(statement_, index, bytes, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Status Statement::bind(int index, const std::optional<std::string>& text) {
    if (!text) return check_bind(sqlite3_bind_null(statement_, index));
    return bind(index, std::string_view(*text));
}

Status Statement::bind(int index, int64_t number) { return check_bind(sqlite3_bind_int64(statement_, index, number)); }

Status Statement::bind(int index, double number) { return check_bind(sqlite3_bind_double(statement_, index, number)); }

Result<bool> Statement::step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    return make_error(sqlite_message(db_));
}

Status Statement::run() {
    for (;;) {
        auto row = step();
        if (!row) return make_error(row.error());
        if (!*row) return {};
    }
}

// Resetting alone keeps the old values; clearing them means a parameter not bound again is NULL
// rather than a leftover from the previous run.
void Statement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

bool Statement::is_null(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

// NULL reads as an empty text; use optional_text to tell the two apart. The text must be fetched
// before its byte count, because the fetch may convert the value and change its length.
std::string Statement::text(int column) const {
    const auto* bytes = sqlite3_column_text(statement_, column);
    if (!bytes) return {};
    return std::string(reinterpret_cast<const char*>(bytes),
                       static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

std::optional<std::string> Statement::optional_text(int column) const {
    if (is_null(column)) return std::nullopt;
    return text(column);
}

std::string Statement::column_name(int column) const {
    const char* name = sqlite3_column_name(statement_, column);
    return name ? name : "?";
}

Result<std::optional<int64_t>> Statement::optional_integer(int column) const {
    // The type is asked first because SQLite would otherwise convert silently: a column holding
    // the text "abc" would read as 0.
    const int type = sqlite3_column_type(statement_, column);
    if (type == SQLITE_NULL) return std::optional<int64_t>();
    if (type != SQLITE_INTEGER) return make_error("column " + column_name(column) + " does not hold an integer");
    return std::optional<int64_t>(sqlite3_column_int64(statement_, column));
}

Result<double> Statement::real(int column) const {
    const int type = sqlite3_column_type(statement_, column);
    // Integers are accepted as well, so a stored 1 reads as 1.0.
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) {
        return make_error("column " + column_name(column) + " does not hold a number");
    }
    return sqlite3_column_double(statement_, column);
}

Status execute_batch(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
    std::string text = message ? message : sqlite_message(db);
    // SQLite allocated the message, so it is freed here after the copy; freeing null does nothing.
    sqlite3_free(message);
    return make_error(std::move(text));
}

Result<Transaction> Transaction::begin(sqlite3* db) {
    auto started = execute_batch(db, "begin immediate");
    if (!started) return make_error(started.error());
    return Transaction(db);
}

// The source is marked closed, or its destructor would roll back the transaction that now belongs
// to the new object.
Transaction::Transaction(Transaction&& other) noexcept : db_(other.db_), open_(std::exchange(other.open_, false)) {}

Transaction::~Transaction() {
    if (open_) sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
}

Status Transaction::commit() {
    auto committed = execute_batch(db_, "commit");
    // A failed commit, for example on a busy database, leaves the flag set so that the destructor
    // still rolls back.
    if (committed) open_ = false;
    return committed;
}

}  // namespace tavrel
