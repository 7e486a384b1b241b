#pragma once
// A second, independent connection to a store file: lets tests look at the
// file as another process would, hold its locks, or inject faults.
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrel::fakes {

class SqlitePeer {
public:
    explicit SqlitePeer(const std::filesystem::path& file) {
        if (sqlite3_open_v2(file.string().c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            throw std::runtime_error("cannot open " + file.string());
        }
    }
    ~SqlitePeer() { sqlite3_close(db_); }
    SqlitePeer(const SqlitePeer&) = delete;
    SqlitePeer& operator=(const SqlitePeer&) = delete;

    void exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::string text = message ? message : "unknown error";
            sqlite3_free(message);
            throw std::runtime_error(sql + ": " + text);
        }
    }

    // First column of every row, NULL as none.
    std::vector<std::optional<std::string>> column(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
        }
        std::vector<std::optional<std::string>> values;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            values.push_back(text ? std::optional<std::string>(reinterpret_cast<const char*>(text)) : std::nullopt);
        }
        sqlite3_finalize(statement);
        return values;
    }

    std::optional<std::string> value(const std::string& sql) {
        auto values = column(sql);
        return values.empty() ? std::nullopt : values.front();
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace tavrel::fakes
