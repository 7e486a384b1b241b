// Cost of the follow thread's work with the window calls faked out: what a
// tick that changes nothing adds on top of the user32/X11 calls themselves.
#include <benchmark/benchmark.h>

#include "fakes/overlay_rig.h"
#include "overlay/follow_placement.h"

namespace {

using namespace tavrel;

void BM_PlaceInClientArea(benchmark::State& state) {
    const Rect client{100, 100, 1920, 1080};
    const std::optional<Rect> last = Rect{90, 100, 1920, 1080};
    for (auto _ : state) {
        benchmark::DoNotOptimize(place_in_client_area(client, {2100, -40}, {400, 560}, last));
    }
}
BENCHMARK(BM_PlaceInClientArea);

void BM_FollowTickStillGame(benchmark::State& state) {
    fakes::OverlayRig rig;
    OverlayRuntime& runtime = rig.runtime;
    fakes::FakeWindowSystem& windows = rig.windows;
    fakes::FakeOverlayWindow& window = rig.window;
    OverlayController& overlay = rig.overlay;
    // A tied pin over a running game in front, with a few other games listed.
    for (int i = 0; i < 8; ++i) {
        runtime.running.push_back(RunningGame{"other" + std::to_string(i), "other" + std::to_string(i), "Other",
                                              std::nullopt, WindowHandle(0x500 + i)});
    }
    windows.windows[0x1001] = {42, {100, 100, 1600, 900}};
    windows.foreground = 0x1001;
    runtime.running.push_back(RunningGame{"g1", "g1", "Game", std::nullopt, 0x1001});
    (void)overlay.overlay_pin(Pin{"g1", "f", "n", true});
    overlay.follow_tick();  // the first tick places it
    window.moves.clear();
    window.resizes.clear();
    for (auto _ : state) overlay.follow_tick();
    if (!window.moves.empty() || !window.resizes.empty()) state.SkipWithError("a still game moved the overlay");
}
BENCHMARK(BM_FollowTickStillGame);

}  // namespace
