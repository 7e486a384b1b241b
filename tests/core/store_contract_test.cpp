// The store ports' contract, run against the fakes the other tests use and
// against the adapters over a real store file: what a test learns through a
// fake holds for the app.
#include <gtest/gtest.h>

#include <memory>

#include "fakes/fake_detection_store.h"
#include "fakes/fake_overlay_store.h"
#include "fakes/temp_dir.h"
#include "overlay/overlay_status.h"
#include "overlay/overlay_store.h"
#include "processes/detection_inputs.h"
#include "store/host_store.h"

namespace tavrel {
namespace {

// A real store file in a fresh temporary directory.
struct RealStore {
    RealStore() {
        auto opened = HostStore::open(dir.path() / "data");
        if (!opened) throw std::runtime_error(opened.error());
        store = std::move(opened).value();
    }
    fakes::TempDir dir;
    std::unique_ptr<HostStore> store;
};

// One port's fixture: `Rig` holds the implementation and gives its port.
template <typename Rig>
class PortContract : public ::testing::Test {
protected:
    Rig rig;
    decltype(rig.port()) store = rig.port();
};

// ---- OverlayStore ----

struct FakeOverlayStoreRig {
    fakes::FakeOverlayStore fake;
    OverlayStore& port() { return fake; }
};

struct HostOverlayStoreRig {
    RealStore real;
    OverlayStoreOver<HostStore> adapter{*real.store};
    OverlayStore& port() { return adapter; }
};

template <typename Rig>
class OverlayStoreContract : public PortContract<Rig> {};

using OverlayStores = ::testing::Types<FakeOverlayStoreRig, HostOverlayStoreRig>;
TYPED_TEST_SUITE(OverlayStoreContract, OverlayStores);

TYPED_TEST(OverlayStoreContract, ASettingReadsBackAsWrittenUntilDeleted) {
    OverlayStore& store = this->store;
    EXPECT_EQ(store.read_setting("pin").value(), std::nullopt);
    ASSERT_TRUE(store.write_setting("pin", R"({"gameId":"a"})").ok());
    ASSERT_TRUE(store.write_setting("pin", R"({"gameId":"b"})").ok());
    EXPECT_EQ(store.read_setting("pin").value(), R"({"gameId":"b"})");
    ASSERT_TRUE(store.delete_setting("pin").ok());
    EXPECT_EQ(store.read_setting("pin").value(), std::nullopt);
    EXPECT_TRUE(store.delete_setting("pin").ok()) << "deleting what is not there is no failure";
}

TYPED_TEST(OverlayStoreContract, AGameWithoutARowHasNone) {
    EXPECT_EQ(this->store.load_overlay_state("g").value(), std::nullopt);
}

TYPED_TEST(OverlayStoreContract, GeometryAndSelectionShareTheGamesRow) {
    OverlayStore& store = this->store;
    ASSERT_TRUE(store.save_overlay_geometry("g", -10, 20, 300, 400).ok());
    ASSERT_TRUE(store.store_overlay_selection("g", std::string("f"), std::nullopt).ok());
    ASSERT_TRUE(store.store_overlay_selection("h", std::string("f2"), std::string("n2")).ok());
    EXPECT_EQ(store.load_overlay_state("g").value(),
              (SavedOverlayState{"g", -10, 20, 300u, 400u, 0.92, std::string("f"), std::nullopt}));
    EXPECT_EQ(store.load_overlay_state("h").value(),
              (SavedOverlayState{"h", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0.92, "f2", "n2"}));
    ASSERT_TRUE(store.save_overlay_geometry("h", 1, 2, 3, 4).ok());
    EXPECT_EQ(store.load_overlay_state("h").value()->note_id, "n2") << "a move keeps the selection";
}

TYPED_TEST(OverlayStoreContract, MovingAGameTakesItsRowAndAPinNamingIt) {
    OverlayStore& store = this->store;
    ASSERT_TRUE(store.save_overlay_geometry("old", 1, 2, 3, 4).ok());
    ASSERT_TRUE(store.store_overlay_selection("new", std::string("stale"), std::nullopt).ok());
    ASSERT_TRUE(store.write_setting("pin", R"({"gameId":"old","folderId":"f","noteId":"n","tied":false})").ok());
    ASSERT_TRUE(store.move_game_data("old", "new").ok());
    EXPECT_EQ(store.load_overlay_state("old").value(), std::nullopt);
    EXPECT_EQ(store.load_overlay_state("new").value(),
              (SavedOverlayState{"new", 1, 2, 3u, 4u, 0.92, std::nullopt, std::nullopt}));
    EXPECT_EQ(parse_pin(store.read_setting("pin").value().value()), (Pin{"new", "f", "n", false}));

    ASSERT_TRUE(store.move_game_data("elsewhere", "new").ok()) << "a game with nothing stored moves nothing";
    EXPECT_EQ(store.load_overlay_state("new").value()->x, 1);
    EXPECT_EQ(parse_pin(store.read_setting("pin").value().value())->game_id, "new");
}

// ---- DetectionStore ----

struct FakeDetectionStoreRig {
    fakes::FakeDetectionStore fake;
    DetectionStore& port() { return fake; }
    void store_game(const GameIn& game, const std::optional<std::string>& process) {
        fake.bindings.push_back(
            {game.id, game.name, process ? std::vector{*process} : game.processes, process.has_value()});
    }
    void store_setting(const std::string& key, const std::string& text) { fake.settings[key] = text; }
    void store_auto_show(bool on) { fake.auto_show = on; }
};

struct HostDetectionStoreRig {
    RealStore real;
    HostStoreDetection adapter{*real.store};
    std::vector<GameIn> games;
    DetectionStore& port() { return adapter; }
    void store_game(const GameIn& game, const std::optional<std::string>& process) {
        games.push_back(game);
        ASSERT_TRUE(real.store->replace_games(games).ok());
        ASSERT_TRUE(real.store->set_binding(game.id, process).ok());
    }
    void store_setting(const std::string& key, const std::string& text) {
        ASSERT_TRUE(real.store->write_setting(key, text).ok());
    }
    void store_auto_show(bool on) {
        Settings settings = DEFAULT_SETTINGS;
        settings.auto_show = on;
        ASSERT_TRUE(real.store->save_settings(settings).ok());
    }
};

template <typename Rig>
class DetectionStoreContract : public PortContract<Rig> {};

using DetectionStores = ::testing::Types<FakeDetectionStoreRig, HostDetectionStoreRig>;
TYPED_TEST_SUITE(DetectionStoreContract, DetectionStores);

TYPED_TEST(DetectionStoreContract, AFreshStoreHoldsNothingAndTheDefaultSettings) {
    DetectionStore& store = this->store;
    EXPECT_TRUE(store.list_game_bindings().value().empty());
    EXPECT_EQ(store.read_setting("catalog").value(), std::nullopt);
    EXPECT_EQ(store.load_settings(), DEFAULT_SETTINGS);
}

TYPED_TEST(DetectionStoreContract, GamesReadBackWithTheirExecutablesOrTheOverride) {
    this->rig.store_game({"u1", "Counter-Strike 2", {"cs2.exe", "cs2_dx12.exe"}}, std::nullopt);
    this->rig.store_game({"u2", "Hades II", {"Hades2.exe"}}, std::string("custom.exe"));
    EXPECT_EQ(this->store.list_game_bindings().value(),
              (std::vector<GameBinding>{{"u1", "Counter-Strike 2", {"cs2.exe", "cs2_dx12.exe"}, false},
                                        {"u2", "Hades II", {"custom.exe"}, true}}));
}

TYPED_TEST(DetectionStoreContract, StoredListsAndAutoShowReadBack) {
    this->rig.store_setting("twitch", R"([{"id":"9","name":"Minecraft"}])");
    this->rig.store_auto_show(true);
    EXPECT_EQ(this->store.read_setting("twitch").value(), R"([{"id":"9","name":"Minecraft"}])");
    EXPECT_TRUE(this->store.load_settings().auto_show);
}

}  // namespace
}  // namespace tavrel
