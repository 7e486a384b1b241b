// The JSON the host reads back from its store (settings, the overlay's pin)
// and the records pages send (games, catalogue and directory lists), over
// arbitrary text. What is read must survive its own JSON form unchanged.
#include <cstdlib>
#include <string>

#include "overlay/overlay_status.h"
#include "store/settings_text.h"

namespace {

using namespace tavrel;

template <typename Record, typename Decode>
void round_trip(const std::string& text, Decode decode) {
    const Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) return;
    const auto record = decode(value);
    if (!record) return;
    const auto again = decode(to_json(*record));
    if (!again || !(*again == *record)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5) {
        case 0: {
            const auto settings = parse_stored_settings(text);
            if (!settings) return 0;
            const auto again = parse_stored_settings(to_json(*settings).dump());
            if (!again || !(*again == *settings)) std::abort();
            return 0;
        }
        case 1: {
            const auto pin = parse_pin(text);
            if (!pin) return 0;
            const auto again = parse_pin(to_json(*pin).dump());
            if (!again || !(*again == *pin)) std::abort();
            return 0;
        }
        case 2: round_trip<GameIn>(text, game_in_from_json); return 0;
        case 3: round_trip<CatalogEntry>(text, catalog_entry_from_json); return 0;
        default: round_trip<TwitchEntry>(text, twitch_entry_from_json); return 0;
    }
}
