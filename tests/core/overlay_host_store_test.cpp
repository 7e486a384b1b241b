// The overlay over a real store file: what one run leaves, the next finds.
#include <memory>

#include "core/overlay_fixture.h"
#include "core/store_fixture.h"

namespace tavrel::testing {
namespace {

// One run of the host: its own runtime and controller over the store file.
struct HostRun {
    explicit HostRun(HostStore& store, fakes::FakeOverlayWindow& window) : store_port(store), window(window) {
        window.on_moved_or_resized = [this] { overlay.record_pending_geometry(); };
    }
    // The window belongs to the test and outlives the run. Its callback captures this, so it is
    // cleared before the controller is destroyed.
    ~HostRun() { window.on_moved_or_resized = nullptr; }

    std::mutex lock;
    OverlayRuntime runtime;
    OverlayStoreOver<HostStore> store_port;
    // A reference, so that two runs can use the same window one after the other; the caller must
    // keep it alive.
    fakes::FakeOverlayWindow& window;
    fakes::FakeWindowSystem windows;
    fakes::FakeEventSink events;
    fakes::FakeNotifier notifier;
    OverlayController overlay{lock, runtime, store_port, {window, windows, events, notifier}};
};

class OverlayHostStoreTest : public fakes::StoreTest {
protected:
    fakes::FakeOverlayWindow window;
};

TEST_F(OverlayHostStoreTest, PinAndLastPlaceSurviveARestart) {
    {
        // The block ends the first run before the second begins, so its runtime and controller are
        // gone and the store has to carry the pin over.
        HostRun first(*store, window);
        ASSERT_TRUE(first.overlay.overlay_pin(Pin{"g1", "f1", "n1", true}).ok());
        // These two calls reach the controller through the window's callback and wait as pending
        // geometry until the flush writes them.
        window.set_position({640, 120});
        window.set_size({380, 520});
        first.overlay.flush_pending_geometry();  // the tray's quit
    }
    // A new fake has lost the old position and size, so the values checked below have to come from
    // the store.
    window = fakes::FakeOverlayWindow{};
    HostRun second(*store, window);
    const OverlayStatus status = second.overlay.build_overlay_status();
    EXPECT_EQ(status.pin, (Pin{"g1", "f1", "n1", true}));
    EXPECT_FALSE(status.locked);
    EXPECT_TRUE(status.running.empty());

    second.overlay.overlay_select_game("g1");
    EXPECT_EQ(window.position, (Point{640, 120}));
    EXPECT_EQ(window.size, (Size{380, 520}));
    const auto row = store->load_overlay_state("g1");
    // Two layers are checked before use: the load may fail, and a successful load may hold no row.
    ASSERT_TRUE(row.ok() && row.value());
    EXPECT_EQ(row.value()->folder_id, "f1") << "the pin is remembered as the game's selection";
}

TEST_F(OverlayHostStoreTest, StoredPinWithoutTiedReadsAsTied) {
    // Written as raw JSON because a Pin object carries a tied value, while this case needs the key
    // to be absent.
    ASSERT_TRUE(store->write_setting("pin", R"({"gameId":"g1","folderId":"f1","noteId":"n1"})").ok());
    HostRun run(*store, window);
    EXPECT_EQ(run.overlay.build_overlay_status().pin, (Pin{"g1", "f1", "n1", true}));
}

TEST_F(OverlayHostStoreTest, CloseRemovesTheStoredPin) {
    {
        HostRun first(*store, window);
        ASSERT_TRUE(first.overlay.overlay_pin(Pin{"g1", "f1", "n1", false}).ok());
        first.overlay.overlay_close();
    }
    // The read itself must succeed and yield an empty optional, which means the setting is gone
    // and not just blank.
    EXPECT_FALSE(store->read_setting("pin").value().has_value());
    HostRun second(*store, window);
    EXPECT_FALSE(second.overlay.build_overlay_status().pin.has_value());
}

}  // namespace
}  // namespace tavrel::testing
