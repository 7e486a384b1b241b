/*
 * Turns parsed JSON into the stored and exchanged records. Each decoder wraps the value in a
 * JsonObjectReader and builds the whole record from plain values, without testing the reads one by
 * one. The reader remembers a failure meanwhile, and the shared last step turns it into the
 * result. The hands-free decoder also serves as the nested decoder for the settings.
 */
#include "common/json_reader.h"
#include "store/records.h"

namespace tavrel {

namespace {
// A record leaves a decoder only through here: if a read failed, the partly filled record is
// dropped and the reader's error is returned instead.
template <typename T>
Result<T> finish(const JsonObjectReader& reader, T record) {
    if (!reader.ok()) return reader.member_error();
    return record;
}
}  // namespace

Result<HandsFreeHotkeys> hands_free_from_json(const Json& value) {
    JsonObjectReader reader(value);
    HandsFreeHotkeys hotkeys;
    // An absent member and an empty text give the same unassigned action.
    for (const HandsFreeAction action : HANDS_FREE_ACTIONS) {
        hotkeys[action] = reader.optional_string(hands_free_name(action)).value_or("");
    }
    return finish(reader, std::move(hotkeys));
}

Result<Settings> settings_from_json(const Json& value) {
    JsonObjectReader reader(value);
    Settings settings{reader.string("toggleHotkey"), reader.string("lockHotkey"), reader.boolean("autoShow"), {}};
    // Without this test a settings row that lacks the member would be refused; skipping the read
    // leaves the empty texts set above.
    if (reader.has("handsFree")) settings.hands_free = reader.record("handsFree", hands_free_from_json);
    return finish(reader, std::move(settings));
}

Result<Pin> pin_from_json(const Json& value) {
    JsonObjectReader reader(value);
    Pin pin{reader.string("gameId"), reader.string("folderId"), reader.string("noteId"), true};
    // The initial true stands only when the member is absent.
    if (reader.has("tied")) pin.tied = reader.boolean("tied");
    return finish(reader, std::move(pin));
}

Result<GameIn> game_in_from_json(const Json& value) {
    JsonObjectReader reader(value);
    GameIn game{reader.string("id"), reader.string("name"), reader.string_list("processes")};
    return finish(reader, std::move(game));
}

Result<CatalogEntry> catalog_entry_from_json(const Json& value) {
    JsonObjectReader reader(value);
    CatalogEntry entry{reader.string("slug"), reader.string("name"), reader.string_list("processes")};
    return finish(reader, std::move(entry));
}

Result<TwitchEntry> twitch_entry_from_json(const Json& value) {
    JsonObjectReader reader(value);
    TwitchEntry entry{reader.string("id"), reader.string("name")};
    return finish(reader, std::move(entry));
}

}  // namespace tavrel
