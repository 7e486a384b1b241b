#pragma once
// Strict reading of JSON objects: each accessor checks presence and type and
// remembers the first failure, so a caller reads every member it needs and
// then checks ok() once before acting on the values.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace tavrel {

// "string", "number", "boolean", "null", "object" or "array".
std::string json_kind(const Json& value);

class JsonObjectReader {
public:
    explicit JsonObjectReader(const Json& object);
    virtual ~JsonObjectReader() = default;

    bool has(std::string_view key) const { return find(key) != nullptr; }

    std::string string(std::string_view key);
    // Absent or null give none.
    std::optional<std::string> optional_string(std::string_view key);
    bool boolean(std::string_view key);
    std::optional<bool> optional_boolean(std::string_view key);
    double number(std::string_view key);
    std::vector<std::string> string_list(std::string_view key);

    // A required member decoded by a record decoder (e.g. settings_from_json).
    template <typename T>
    T record(std::string_view key, Result<T> (*decode)(const Json&)) {
        const Json* member = require(key);
        if (!member) return T{};
        auto decoded = decode(*member);
        if (!decoded) {
            fail(key, decoded.error());
            return T{};
        }
        return std::move(decoded).value();
    }

    // A required array whose items are decoded strictly; the first bad item fails it.
    template <typename T>
    std::vector<T> list(std::string_view key, Result<T> (*decode)(const Json&)) {
        const Json* member = require_kind(key, Json::value_t::array, "an array");
        if (!member) return {};
        std::vector<T> items;
        items.reserve(member->size());
        for (size_t index = 0; index < member->size(); ++index) {
            auto item = decode((*member)[index]);
            if (!item) {
                fail(key, "item " + std::to_string(index) + ": " + item.error());
                return {};
            }
            items.push_back(std::move(item).value());
        }
        return items;
    }

    bool ok() const { return !failed_; }
    // The member that failed first and why.
    const std::string& failed_key() const { return failed_key_; }
    const std::string& reason() const { return reason_; }
    // "member `key`: reason", the form record decoders report.
    Error member_error() const;

protected:
    // Called with every member name before it is looked up.
    virtual void before_read(std::string_view) const {}

private:
    const Json* find(std::string_view key) const;
    const Json* require(std::string_view key);
    const Json* require_kind(std::string_view key, Json::value_t kind, std::string_view expected);
    void fail(std::string_view key, std::string reason);

    const Json& object_;
    bool failed_ = false;
    std::string failed_key_;
    std::string reason_;
};

}  // namespace tavrel
