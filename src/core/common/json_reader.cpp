/*
 * Reads members of one JSON object and keeps only the first failure. Required reads go through
 * require and require_kind, which return null after any failure, so the accessors then hand back
 * empty values. Those are indistinguishable from real ones, so callers must check ok() before
 * using them. The reader holds a reference, so the JSON must outlive it.
 */
#include "common/json_reader.h"

namespace tavrel {

namespace {
// number_float stands for any number here: the library stores 3 as an integer and 3.5 as a float,
// and a plain type comparison would reject the 3.
bool is_kind(const Json& value, Json::value_t kind) {
    if (kind == Json::value_t::number_float) return value.is_number();
    return value.type() == kind;
}
}  // namespace

std::string json_kind(const Json& value) {
    if (value.is_number()) return "number";
    return value.type_name();
}

JsonObjectReader::JsonObjectReader(const Json& object) : object_(object) {
    // The empty key marks a failure of the whole value, and the error texts test for it.
    if (!object_.is_object()) fail("", "expected an object, found " + json_kind(object_));
}

// The hook runs before the object check, so a subclass can refuse a name even when the input is
// not an object.
const Json* JsonObjectReader::find(std::string_view key) const {
    before_read(key);
    if (!object_.is_object()) return nullptr;
    auto found = object_.find(std::string(key));
    return found == object_.end() ? nullptr : &*found;
}

void JsonObjectReader::fail(std::string_view key, std::string reason) {
    // Later failures are dropped, so the report names the member that went wrong first in reading
    // order.
    if (failed_) return;
    failed_ = true;
    failed_key_ = key;
    reason_ = std::move(reason);
}

const Json* JsonObjectReader::require(std::string_view key) {
    // Returns before the lookup, so before_read is not called for required members once something
    // has failed.
    if (failed_) return nullptr;
    const Json* member = find(key);
    if (!member) fail(key, "missing required key");
    return member;
}

const Json* JsonObjectReader::require_kind(std::string_view key, Json::value_t kind, std::string_view expected) {
    const Json* member = require(key);
    if (!member) return nullptr;
    if (!is_kind(*member, kind)) {
        fail(key, "expected " + std::string(expected) + ", found " + json_kind(*member));
        return nullptr;
    }
    return member;
}

std::string JsonObjectReader::string(std::string_view key) {
    const Json* member = require_kind(key, Json::value_t::string, "a string");
    return member ? member->get<std::string>() : std::string();
}

std::optional<std::string> JsonObjectReader::optional_string(std::string_view key) {
    // Only absent or null counts as none. Any other value goes through the strict accessor, so 5
    // gives an error rather than none.
    const Json* member = find(key);
    if (failed_ || !member || member->is_null()) return std::nullopt;
    return string(key);
}

bool JsonObjectReader::boolean(std::string_view key) {
    const Json* member = require_kind(key, Json::value_t::boolean, "a boolean");
    return member && member->get<bool>();
}

std::optional<bool> JsonObjectReader::optional_boolean(std::string_view key) {
    const Json* member = find(key);
    if (failed_ || !member || member->is_null()) return std::nullopt;
    return boolean(key);
}

double JsonObjectReader::number(std::string_view key) {
    const Json* member = require_kind(key, Json::value_t::number_float, "a number");
    return member ? member->get<double>() : 0.0;
}

std::vector<std::string> JsonObjectReader::string_list(std::string_view key) {
    const Json* member = require_kind(key, Json::value_t::array, "an array");
    if (!member) return {};
    std::vector<std::string> items;
    for (size_t index = 0; index < member->size(); ++index) {
        const Json& item = (*member)[index];
        if (!item.is_string()) {
            // Indexes start at zero: ["a", 5] fails with "item 1: expected a string, found
            // number", and the "a" already collected is discarded.
            fail(key, "item " + std::to_string(index) + ": expected a string, found " + json_kind(item));
            return {};
        }
        items.push_back(item.get<std::string>());
    }
    return items;
}

// Meaningful only after a failure; before one, both the key and the reason are empty.
Error JsonObjectReader::member_error() const {
    if (failed_key_.empty()) return make_error(reason_);
    return make_error("member `" + failed_key_ + "`: " + reason_);
}

}  // namespace tavrel
