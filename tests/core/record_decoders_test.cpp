/*
 * Checks the record decoders from both sides: values encoded with `to_json` must decode back
 * equal, and malformed JSON must be refused with an exact error text. The refusals are a table of
 * `RejectCase` rows fed to one parameterised test. Decoders report failure through the returned
 * result, so the tests look at `ok()` or `error()` instead of catching exceptions.
 */
#include <gtest/gtest.h>

#include "store/records.h"

namespace tavrel {
namespace {

TEST(RecordDecodersTest, DecodeTheirOwnJsonFormsBack) {
    const Settings settings{"Ctrl+K", "F8", true};
    EXPECT_EQ(settings_from_json(to_json(settings)).value(), settings);
    // `tied` is false here because a missing `tied` decodes to true: an encoder that dropped the
    // member would still pass with a true value.
    const Pin pin{"g", "f", "n", false};
    EXPECT_EQ(pin_from_json(to_json(pin)).value(), pin);
    const GameIn game{"g", "Game", {"a.exe", "b.exe"}};
    EXPECT_EQ(game_in_from_json(to_json(game)).value(), game);
    const CatalogEntry entry{"elden-ring", "Elden Ring", {"eldenring.exe"}};
    EXPECT_EQ(catalog_entry_from_json(to_json(entry)).value(), entry);
    const TwitchEntry twitch{"123", "Some Game"};
    EXPECT_EQ(twitch_entry_from_json(to_json(twitch)).value(), twitch);
}

TEST(RecordDecodersTest, AStoredPinWithoutTiedIsTied) {
    EXPECT_TRUE(pin_from_json(Json::parse(R"({"gameId":"g","folderId":"f","noteId":"n"})")).value().tied);
    // The default covers an absent `tied` only. An explicit null is an error, and so is a missing
    // `noteId` in the next check.
    EXPECT_FALSE(pin_from_json(Json::parse(R"({"gameId":"g","folderId":"f","noteId":"n","tied":null})")).ok());
    EXPECT_FALSE(pin_from_json(Json::parse(R"({"gameId":"g","folderId":"f","tied":true})")).ok());
}

struct RejectCase {
    const char* name;
    const char* json;
    const char* error;
};

// googletest finds this by argument-dependent lookup and prints the case name in its output;
// without it the struct would be shown as raw bytes.
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class GameInRejectTest : public ::testing::TestWithParam<RejectCase> {};

TEST_P(GameInRejectTest, NamesTheMemberAndTheProblem) {
    const auto decoded = game_in_from_json(Json::parse(GetParam().json));
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error(), GetParam().error);
}

// Item positions count from 0, so in `["a.exe",7]` the number is reported as `item 1`. Each
// nesting level puts its own prefix before the innermost problem.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameInRejectTest,
    ::testing::Values(RejectCase{"NotAnObject", R"(["g"])", "expected an object, found array"},
                      RejectCase{"MissingId", R"({"name":"G","processes":[]})", "member `id`: missing required key"},
                      RejectCase{"NumberId", R"({"id":5,"name":"G","processes":[]})",
                                 "member `id`: expected a string, found number"},
                      RejectCase{"NullName", R"({"id":"g","name":null,"processes":[]})",
                                 "member `name`: expected a string, found null"},
                      RejectCase{"ProcessesNotList", R"({"id":"g","name":"G","processes":"a.exe"})",
                                 "member `processes`: expected an array, found string"},
                      RejectCase{"BadProcessItem", R"({"id":"g","name":"G","processes":["a.exe",7]})",
                                 "member `processes`: item 1: expected a string, found number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordDecodersTest, ExtraMembersAreIgnored) {
    const auto decoded = twitch_entry_from_json(Json::parse(R"({"boxArt":"x","id":"1","name":"N","id2":3})"));
    EXPECT_EQ(decoded.value(), (TwitchEntry{"1", "N"}));
}

}  // namespace
}  // namespace tavrel
