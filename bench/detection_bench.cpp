// One watcher cycle's CPU work on a synthetic system (500 processes, 100
// windows, 500 directory entries, 60 user games), and the real /proc and
// X11 reads of this machine.
#include <benchmark/benchmark.h>

#include "fakes/fake_detection_store.h"
#include "fakes/fake_process_source.h"
#include "fakes/fake_window_system.h"
#include "fakes/manual_clock.h"
#include "fakes/overlay_rig.h"
#include "processes/match.h"
#include "processes/watcher.h"

#if defined(TAVREL_HAS_PLATFORM) && defined(__linux__)
#include "proc_process_source.h"
#include "x11_window_system.h"
#endif

namespace tavrel {
namespace {

using namespace fakes;

// Input for the two synthetic benchmarks. The lists are kept both as records and, for the
// catalogue and the directory, as compact JSON text, because the watcher cycle gets those two from
// the store's settings while the match benchmark parses them itself.
struct SyntheticSystem {
    std::vector<ProcessEntry> processes;
    std::vector<WindowInfo> windows;
    std::vector<GameBinding> bindings;
    std::string catalog_json;
    std::string twitch_json;
};

// Builds the same data on every call, so runs are comparable. The overlaps between its lists
// decide how many lookups can succeed.
SyntheticSystem make_system() {
    SyntheticSystem system;
    // Every 50th process is a "Game" one: Game0.EXE, Game50.EXE, up to Game450.EXE. Bindings below
    // use multiples of 7 in lower case, so only game0.exe and game350.exe coincide with a process,
    // and only when case is ignored.
    for (uint32_t i = 0; i < 500; ++i)
        system.processes.push_back({1000 + i, i % 50 == 0 ? "Game" + std::to_string(i) + ".EXE"
                                                          : "service_host_" + std::to_string(i) + ".exe"});
    // The shift binds tighter than the or, so the second value is 1048576 + i and stays distinct
    // for each window. The last value runs from 1000 to 1495 in steps of five, and each equals the
    // first value of one synthetic process.
    for (uint32_t i = 0; i < 100; ++i)
        system.windows.push_back(
            {"Some Window Title " + std::to_string(i) + " - Application", 1u << 20 | i, 200000 + i, 1000 + i * 5});
    // This title contains the name of the extra directory entry appended below; the other titles
    // are generic.
    system.windows[7].title = "Minecraft 1.20.4";
    for (int i = 0; i < 60; ++i)
        system.bindings.push_back({"game-" + std::to_string(i),
                                   "User Game " + std::to_string(i),
                                   {"game" + std::to_string(i * 7) + ".exe", "other" + std::to_string(i) + ".exe"},
                                   false});
    // No synthetic process is named "cat...", so the catalogue adds lookup work without a process
    // name to find.
    Json catalog = Json::array();
    for (int i = 0; i < 100; ++i)
        catalog.push_back(
            {{"slug", "slug-" + std::to_string(i)},
             {"name", "Catalogue Game " + std::to_string(i)},
             {"processes", {"cat" + std::to_string(i) + ".exe", "cat" + std::to_string(i) + "_dx12.exe"}}});
    Json twitch = Json::array();
    for (int i = 0; i < 500; ++i)
        twitch.push_back({{"id", std::to_string(10000 + i)}, {"name", "Directory Game Number " + std::to_string(i)}});
    twitch.push_back({{"id", "27471"}, {"name", "Minecraft"}});
    system.catalog_json = to_compact(catalog);
    system.twitch_json = to_compact(twitch);
    return system;
}

void BM_WatcherCycleCpu(benchmark::State& state) {
    const SyntheticSystem system = make_system();
    FakeProcessSource source;
    source.next = system.processes;
    FakeWindowSystem windows;
    windows.listed = system.windows;
    FakeDetectionStore store;
    store.bindings = system.bindings;
    store.settings["catalog"] = system.catalog_json;
    store.settings["twitch"] = system.twitch_json;
    ManualClock clock;
    WatcherContext context{store, windows, clock, 1};
    fakes::OverlayRig overlay;
    // Setup stays outside the loop. The context and the overlay live across iterations, so later
    // cycles run on whatever state the first one left, and applying the result is timed with the
    // cycle.
    for (auto _ : state) overlay.overlay.apply_scan(run_watcher_cycle(context, source));
    state.counters["running"] = static_cast<double>(overlay.runtime.running.size());
}
BENCHMARK(BM_WatcherCycleCpu)->Unit(benchmark::kMicrosecond);

// Parses both lists once before timing, which leaves JSON decoding out of the figure. The process
// snapshot is rebuilt in each iteration and therefore counts towards it.
void BM_MatchOnly(benchmark::State& state) {
    const SyntheticSystem system = make_system();
    const auto catalog = parse_catalog(system.catalog_json);
    const auto twitch = parse_twitch(system.twitch_json);
    for (auto _ : state) {
        const auto snapshot = build_process_snapshot(system.processes);
        benchmark::DoNotOptimize(match_running_games(snapshot, system.windows, system.bindings, catalog, twitch, 1));
    }
}
BENCHMARK(BM_MatchOnly)->Unit(benchmark::kMicrosecond);

#if defined(TAVREL_HAS_PLATFORM) && defined(__linux__)
void BM_ProcRefresh(benchmark::State& state) {
    auto source = ProcProcessSource::create().value();
    for (auto _ : state) benchmark::DoNotOptimize(source->refresh());
    // The time depends on how many processes this machine runs, so the count is reported beside
    // it.
    state.counters["processes"] = static_cast<double>(source->processes().size());
}
BENCHMARK(BM_ProcRefresh)->Unit(benchmark::kMicrosecond);

void BM_X11WindowList(benchmark::State& state) {
    auto system = X11WindowSystem::create();
    // Without a window system the benchmark must return before its loop, as dereferencing the
    // failed result would be invalid.
    if (!system.ok()) {
        state.SkipWithError("no X display");
        return;
    }
    size_t count = 0;
    for (auto _ : state) count = (*system)->list_game_windows().size();
    state.counters["windows"] = static_cast<double>(count);
}
BENCHMARK(BM_X11WindowList)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
}  // namespace tavrel
