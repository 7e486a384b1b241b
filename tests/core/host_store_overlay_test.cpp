#include <gtest/gtest.h>

#include "store_fixture.h"

namespace tavrel {
namespace {

using fakes::StoreTest;
using OverlayStoreTest = StoreTest;

TEST_F(OverlayStoreTest, AGameNeverSeenHasNoRow) { EXPECT_EQ(store->load_overlay_state("nope").value(), std::nullopt); }

TEST_F(OverlayStoreTest, OpacityAloneLeavesEverythingElseNull) {
    ASSERT_TRUE(store->save_overlay_opacity("g", 0.5).ok());
    const SavedOverlayState expected{"g",          std::nullopt, std::nullopt, std::nullopt,
                                     std::nullopt, 0.5,          std::nullopt, std::nullopt};
    EXPECT_EQ(store->load_overlay_state("g").value(), expected);
    EXPECT_EQ(to_compact(to_json(expected)),
              R"({"gameId":"g","x":null,"y":null,"w":null,"h":null,"opacity":0.5,"folderId":null,"noteId":null})");
}

struct OpacityCase {
    double given;
    double stored;
};

void PrintTo(const OpacityCase& c, std::ostream* os) { *os << c.given << " -> " << c.stored; }

class OpacityClampTest : public StoreTest, public ::testing::WithParamInterface<OpacityCase> {};

TEST_P(OpacityClampTest, ClampsIntoTheAllowedRange) {
    ASSERT_TRUE(store->save_overlay_opacity("g", GetParam().given).ok());
    EXPECT_DOUBLE_EQ(store->load_overlay_state("g").value()->opacity, GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpacityClampTest,
                         ::testing::Values(OpacityCase{0.05, 0.2}, OpacityCase{3, 1.0}, OpacityCase{0.5, 0.5},
                                           OpacityCase{0.2, 0.2}, OpacityCase{1.0, 1.0}, OpacityCase{-1, 0.2}));

TEST_F(OverlayStoreTest, GeometryKeepsTheFullRangeOfItsTypes) {
    ASSERT_TRUE(store->save_overlay_geometry("g", -2147483647 - 1, 2147483647, 4294967295u, 0).ok());
    const auto state = store->load_overlay_state("g").value().value();
    EXPECT_EQ(state.x, -2147483647 - 1);
    EXPECT_EQ(state.y, 2147483647);
    EXPECT_EQ(state.w, 4294967295u);
    EXPECT_EQ(state.h, 0u);
    EXPECT_DOUBLE_EQ(state.opacity, 0.92);
    EXPECT_EQ(state.folder_id, std::nullopt);
}

TEST_F(OverlayStoreTest, ClearingTheSelectionKeepsPlaceSizeAndOpacity) {
    ASSERT_TRUE(store->save_overlay_geometry("g", 10, 20, 300, 400).ok());
    ASSERT_TRUE(store->save_overlay_opacity("g", 0.6).ok());
    ASSERT_TRUE(store->store_overlay_selection("g", "folder", "note").ok());
    const SavedOverlayState selected{"g", 10, 20, 300u, 400u, 0.6, "folder", "note"};
    EXPECT_EQ(store->load_overlay_state("g").value(), selected);
    ASSERT_TRUE(store->store_overlay_selection("g", std::nullopt, std::nullopt).ok());
    const SavedOverlayState cleared{"g", 10, 20, 300u, 400u, 0.6, std::nullopt, std::nullopt};
    EXPECT_EQ(store->load_overlay_state("g").value(), cleared);
}

TEST_F(OverlayStoreTest, ANewSelectionRowGetsTheDefaultOpacity) {
    ASSERT_TRUE(store->store_overlay_selection("g", "folder", std::nullopt).ok());
    const SavedOverlayState expected{"g",          std::nullopt, std::nullopt, std::nullopt,
                                     std::nullopt, 0.92,         "folder",     std::nullopt};
    EXPECT_EQ(store->load_overlay_state("g").value(), expected);
}

struct OutOfRangeCase {
    const char* name;
    const char* column;
    const char* value;
};

void PrintTo(const OutOfRangeCase& c, std::ostream* os) { *os << c.name; }

class OutOfRangeTest : public StoreTest, public ::testing::WithParamInterface<OutOfRangeCase> {};

TEST_P(OutOfRangeTest, IsAnErrorNeverAWrappedValue) {
    peer->exec(std::string("insert into overlay_state (game_id, ") + GetParam().column + ") values ('g', " +
               GetParam().value + ")");
    const auto loaded = store->load_overlay_state("g");
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find(GetParam().value), std::string::npos) << loaded.error();
    EXPECT_NE(loaded.error().find("does not fit"), std::string::npos) << loaded.error();
}

INSTANTIATE_TEST_SUITE_P(Cases, OutOfRangeTest,
                         ::testing::Values(OutOfRangeCase{"XTooBig", "x", "2147483648"},
                                           OutOfRangeCase{"YTooSmall", "y", "-2147483649"},
                                           OutOfRangeCase{"WNegative", "w", "-1"},
                                           OutOfRangeCase{"HTooBig", "h", "4294967296"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OverlayStoreTest, AValueOfAnotherTypeIsAnError) {
    peer->exec("insert into overlay_state (game_id, x) values ('g', 'left')");
    const auto loaded = store->load_overlay_state("g");
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find("x"), std::string::npos) << loaded.error();
}

}  // namespace
}  // namespace tavrel
