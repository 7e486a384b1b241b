/*
 * Gathers what a game scan needs from the store and keeps it between reads. Bindings are fetched
 * afresh on each read, while the two JSON lists pass through a text comparison first and are
 * parsed on a change. The parsers check the shape of an element before converting it, so malformed
 * data leads to an empty list and not to an exception.
 */
#include "processes/detection_inputs.h"

#include "common/json.h"

namespace tavrel {

namespace {

// Read-only parsing needs no member order; the plain type parses faster.
using ParsedJson = nlohmann::json;

// An empty array passes, so a catalog entry may list no processes.
bool is_string_array(const ParsedJson& value) {
    if (!value.is_array()) return false;
    for (const auto& item : value)
        if (!item.is_string()) return false;
    return true;
}

// Must pass before item["slug"] and the like are read: on a const JSON object, operator[] with a
// missing key is undefined behaviour. Extra keys are ignored.
bool has_strings(const ParsedJson& item, std::initializer_list<const char*> keys) {
    if (!item.is_object()) return false;
    for (const char* key : keys) {
        const auto member = item.find(key);
        if (member == item.end() || !member->is_string()) return false;
    }
    return true;
}

ParsedJson parse_array(const std::string& json_text) {
    ParsedJson value = ParsedJson::parse(json_text, nullptr, false);
    // Unparsable text gives a discarded value, which is not an array either, so it ends up empty
    // just like {"a": 1}.
    return value.is_array() ? value : ParsedJson::array();
}

std::string read_text(DetectionStore& store, const std::string& key) {
    auto text = store.read_setting(key);
    if (!text.ok() || !text->has_value()) return {};
    return **text;
}

}  // namespace

std::vector<CatalogEntry> parse_catalog(const std::string& json_text) {
    std::vector<CatalogEntry> entries;
    for (const auto& item : parse_array(json_text)) {
        if (!has_strings(item, {"slug", "name"}) || !item.contains("processes") || !is_string_array(item["processes"]))
            return {};
        entries.push_back(CatalogEntry{item["slug"].get<std::string>(), item["name"].get<std::string>(),
                                       item["processes"].get<std::vector<std::string>>()});
    }
    return entries;
}

std::vector<TwitchEntry> parse_twitch(const std::string& json_text) {
    std::vector<TwitchEntry> entries;
    for (const auto& item : parse_array(json_text)) {
        if (!has_strings(item, {"id", "name"})) return {};
        entries.push_back(TwitchEntry{item["id"].get<std::string>(), item["name"].get<std::string>()});
    }
    return entries;
}

// The reference points into the cache, and the next read changes what it shows.
const DetectionInputs& DetectionInputCache::read(DetectionStore& store) {
    inputs_.bindings = store.list_game_bindings().value_or({});
    std::string catalog_text = read_text(store, "catalog");
    // A failed read arrives as empty text. It therefore clears a filled list, and the next good
    // read parses again.
    if (catalog_text != catalog_text_) {
        inputs_.catalog = parse_catalog(catalog_text);
        catalog_text_ = std::move(catalog_text);
    }
    std::string twitch_text = read_text(store, "twitch");
    if (twitch_text != twitch_text_) {
        inputs_.twitch = parse_twitch(twitch_text);
        twitch_text_ = std::move(twitch_text);
    }
    return inputs_;
}

}  // namespace tavrel
