#pragma once
// Thin RAII wrappers over the SQLite C API: a prepared statement that is
// always finalised and a transaction that rolls back unless committed.
// Errors carry SQLite's own message, the text callers show.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tavrel {

std::string sqlite_message(sqlite3* db);

class Statement {
public:
    static Result<Statement> prepare(sqlite3* db, std::string_view sql);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    // Parameters are numbered from 1 (?1, ?2...).
    Status bind(int index, std::string_view text);
    Status bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Status bind(int index, const std::optional<std::string>& text);  // none binds NULL
    Status bind(int index, int64_t number);
    Status bind(int index, double number);

    // One step: true while a row is available, false when done.
    Result<bool> step();
    // Runs to completion, discarding rows.
    Status run();
    // Makes the statement ready to run again with new values.
    void reset();

    bool is_null(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optional_text(int column) const;
    // Typed column reads that refuse values of another storage class.
    Result<std::optional<int64_t>> optional_integer(int column) const;
    Result<double> real(int column) const;
    std::string column_name(int column) const;

private:
    Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    Status check_bind(int code);

    sqlite3* db_;
    sqlite3_stmt* statement_;
};

// Runs a batch of statements with no values (the schema).
Status execute_batch(sqlite3* db, const char* sql);

class Transaction {
public:
    // An immediate transaction: the write lock is taken up front, so the busy
    // timeout covers it and no later upgrade can fail half-way.
    static Result<Transaction> begin(sqlite3* db);
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();
    Status commit();

private:
    explicit Transaction(sqlite3* db) : db_(db) {}
    sqlite3* db_;
    bool open_ = true;
};

}  // namespace tavrel
