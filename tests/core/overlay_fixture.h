/*
 * Wires an OverlayController to fakes and lets a test stage a game by editing those fakes and the
 * shared OverlayRuntime directly. start_game and stop_game change the fake windows, the foreground
 * and the running list together, so the next controller call sees one consistent state. Nothing
 * ticks by itself here: a test changes state, calls the controller, then reads the fakes.
 */
#pragma once
// A controller wired to fakes, and a running "game" with its window.
#include <gtest/gtest.h>

#include <mutex>

#include "fakes/fake_event_sink.h"
#include "fakes/fake_notifier.h"
#include "fakes/fake_overlay_store.h"
#include "fakes/fake_overlay_window.h"
#include "fakes/fake_window_system.h"
#include "overlay/overlay_controller.h"

namespace tavrel::testing {

inline constexpr WindowHandle GAME_WINDOW = 0x1001;
inline constexpr uint32_t GAME_PID = 4242;
inline constexpr WindowHandle BROWSER_WINDOW = 0x2002;
inline constexpr uint32_t BROWSER_PID = 5151;

class OverlayFixture : public ::testing::Test {
protected:
    OverlayFixture() {
        windows.windows[BROWSER_WINDOW] = {BROWSER_PID, {0, 0, 1920, 1080}};
        window.on_moved_or_resized = [this] { overlay.record_pending_geometry(); };
    }

    // The game runs with its window in front; the watcher has listed it.
    void start_game(const std::string& game_id, WindowHandle handle = GAME_WINDOW, Rect client = {100, 100, 800, 500}) {
        windows.windows[handle] = {GAME_PID, client};
        windows.foreground = handle;
        runtime.running.push_back(RunningGame{game_id, game_id, "Game " + game_id, std::nullopt, handle});
    }

    void stop_game(WindowHandle handle = GAME_WINDOW) {
        windows.windows.erase(handle);
        // Matched by window and not by game id, so the same game running under another handle
        // stays listed.
        std::erase_if(runtime.running, [&](const RunningGame& game) { return game.window == handle; });
        if (windows.foreground == handle) windows.foreground = BROWSER_WINDOW;
    }

    void pin(const std::string& game_id, bool tied = true) {
        ASSERT_TRUE(overlay.overlay_pin(Pin{game_id, "folder-" + game_id, "note-" + game_id, tied}).ok());
    }

    // Needs at least one recorded event: back() on an empty list is undefined.
    const Json& last_status() const { return events.events.back().second; }

    // The controller is built from these members, so it stays last: members are initialised in
    // declaration order and destroyed in reverse.
    std::mutex lock;
    OverlayRuntime runtime;
    fakes::FakeOverlayStore store;
    fakes::FakeOverlayWindow window;
    fakes::FakeWindowSystem windows;
    fakes::FakeEventSink events;
    fakes::FakeNotifier notifier;
    OverlayController overlay{lock, runtime, store, {window, windows, events, notifier}};
};

}  // namespace tavrel::testing
