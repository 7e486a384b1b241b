// The watcher's scan over a real host store file: games, bindings and the
// detection lists as the commands store them.
#include <gtest/gtest.h>

#include "fakes/fake_process_source.h"
#include "fakes/fake_window_system.h"
#include "fakes/temp_dir.h"
#include "processes/watcher.h"
#include "store/host_store.h"

namespace tavrel {
namespace {

using namespace fakes;

// Three games are found by three routes: u1 through its stored binding, u2 through the catalogue,
// and Minecraft through a window title alone.
TEST(WatcherStoreTest, DetectsFromWhatTheStoreHolds) {
    fakes::TempDir dir;
    auto store = HostStore::open(dir.path() / "data");
    ASSERT_TRUE(store.ok()) << store.error();
    // u2 has no process names of its own, so it can only be found through the catalogue entry that
    // shares its name, Hades II.
    ASSERT_TRUE((*store)->replace_games({{"u1", "Counter-Strike 2", {"cs2.exe"}}, {"u2", "Hades II", {}}}).ok());
    ASSERT_TRUE((*store)->set_binding("u1", std::string("CS2_custom.exe")).ok());
    ASSERT_TRUE((*store)
                    ->write_setting("catalog", R"([{"slug":"hades-ii","name":"Hades II","processes":["Hades2.exe"]}])")
                    .ok());
    ASSERT_TRUE((*store)->write_setting("twitch", R"([{"id":"9","name":"Minecraft"}])").ok());

    HostStoreDetection detection(**store);
    FakeProcessSource source;
    // The case differs from the stored names on purpose: cs2_custom.exe has to match
    // CS2_custom.exe. No list names javaw.exe.
    source.next = {{10, "cs2_custom.exe"}, {11, "hades2.exe"}, {12, "javaw.exe"}};
    FakeWindowSystem windows;
    // The last number is the process id, which ties this window to javaw.exe; its title only
    // starts with the listed name.
    windows.listed = {{"Minecraft 1.21", 77, 900000, 12}};
    DetectionInputCache cache;
    const auto running = scan_running_games(source, windows, detection, cache, 1);

    ASSERT_EQ(running.size(), 3u);
    EXPECT_EQ(to_json(running[0]), Json::parse(R"({"key":"u1","gameId":"u1","name":"Counter-Strike 2","slug":null})"));
    // The slug comes from the catalogue, but key and gameId stay those of the stored game.
    EXPECT_EQ(to_json(running[1]), Json::parse(R"({"key":"u2","gameId":"u2","name":"Hades II","slug":"hades-ii"})"));
    EXPECT_EQ(to_json(running[2]), Json::parse(R"({"key":"twitch:9","gameId":null,"name":"Minecraft","slug":null})"));
    EXPECT_EQ(running[2].window, 77u);
}

}  // namespace
}  // namespace tavrel
