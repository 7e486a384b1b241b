#include "store/settings_text.h"

#include <array>
#include <set>
#include <string>

namespace tavrel {

namespace {
bool is_settings_member(const std::string& key) {
    static const std::array<std::string, 4> members{"toggleHotkey", "lockHotkey", "autoShow", "handsFree"};
    for (const auto& member : members) {
        if (member == key) return true;
    }
    return false;
}
}  // namespace

std::optional<Settings> parse_stored_settings(std::string_view text) {
    // The parser keeps only the last of two equal keys, so duplicates of the
    // settings members are caught while parsing; other members may repeat.
    std::set<std::string> seen;
    bool repeated = false;
    auto watch_keys = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::key && depth == 1) {
            const auto& key = parsed.get_ref<const std::string&>();
            if (is_settings_member(key) && !seen.insert(key).second) repeated = true;
        }
        return true;
    };
    const Json value = Json::parse(text.begin(), text.end(), watch_keys, /*allow_exceptions=*/false);
    if (value.is_discarded() || repeated) return std::nullopt;
    auto settings = settings_from_json(value);
    if (!settings) return std::nullopt;
    return std::move(settings).value();
}

}  // namespace tavrel
