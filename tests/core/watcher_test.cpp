// The watcher's cycle: the scan result it hands back, and what the overlay
// controller makes of a run of such results.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "fakes/fake_detection_store.h"
#include "fakes/fake_process_source.h"
#include "fakes/fake_window_system.h"
#include "fakes/manual_clock.h"
#include "fakes/overlay_rig.h"
#include "processes/watcher.h"

namespace tavrel {
namespace {

using namespace fakes;

// The ids need only differ from one another, so that no game process shares the id given to the
// context as its own.
constexpr uint32_t OWN_PID = 1;
constexpr uint32_t PID_A = 100;
constexpr uint32_t PID_B = 200;
constexpr uint32_t PID_CATALOG = 300;

// What applying one scan did to the overlay.
struct Effects {
    // Both counts are differences over one scan, not totals since the test began.
    int shows = 0;
    int status_events = 0;
    bool operator==(const Effects&) const = default;
};

// Lets GoogleTest print readable values when a comparison of Effects fails.
std::ostream& operator<<(std::ostream& out, const Effects& effects) {
    return out << "{shows " << effects.shows << ", status events " << effects.status_events << "}";
}

// The overlay's own "show" emits a status too, so a shown game gives two.
constexpr Effects SHOWN{1, 2};
// The overlay's state changed and was announced, but the window was not shown.
constexpr Effects EMITTED{0, 1};
constexpr Effects UNCHANGED{0, 0};

// Joins the two halves under test: a watcher cycle that reads the fakes and returns a scan, and
// the controller in the rig that turns the scan into overlay state, shows and events. Since rig
// and overlay live as long as the test, successive run calls build on one another.
class WatcherTest : public testing::Test {
protected:
    WatcherTest() {
        // A and B are linked games, while the catalogue and twitch entries below belong to no
        // stored game. That difference decides what may become the detected game.
        store.bindings = {{"A", "Game A", {"a.exe"}, false}, {"B", "Game B", {"b.exe"}, false}};
        store.settings["catalog"] = R"([{"slug":"cat","name":"Catalogue Game","processes":["cat.exe"]}])";
        store.settings["twitch"] = R"([{"id":"77","name":"Hades II"}])";
        overlay.pin_loaded = true;  // nothing stored
    }

    // One cycle, its result applied to the controller.
    Effects run(std::initializer_list<ProcessEntry> processes) {
        source.next = processes;
        // The rig's counters keep growing, so they are read before and after. With 2 status events
        // before and 3 after, and no new show, the result is {0, 1}.
        const int shows = rig.window.shows;
        const int emitted = rig.events.count("overlay-status");
        rig.overlay.apply_scan(run_watcher_cycle(context, source));
        return {rig.window.shows - shows, rig.events.count("overlay-status") - emitted};
    }

    // Gives nullopt when nothing is detected, so a comparison with a key fails cleanly instead of
    // reading an empty optional.
    std::optional<std::string> detected_key() {
        return overlay.detected ? std::optional(overlay.detected->key) : std::nullopt;
    }

    FakeProcessSource source;
    FakeWindowSystem windows;
    FakeDetectionStore store;
    ManualClock clock;
    // Members are initialised in the order they are declared, so the fakes passed in here must
    // stay above this line, and rig must stay above overlay.
    WatcherContext context{store, windows, clock, OWN_PID};
    fakes::OverlayRig rig;
    // The controller's own state, not a copy: setting pin or selected here changes what the next
    // apply_scan sees.
    OverlayRuntime& overlay = rig.runtime;
};

const ProcessEntry A{PID_A, "a.exe"};
const ProcessEntry B{PID_B, "b.exe"};
// Capitalised unlike the catalogue's cat.exe, so each use also relies on matching that ignores
// case.
const ProcessEntry CATALOG{PID_CATALOG, "Cat.exe"};

TEST_F(WatcherTest, AutoShowWithoutPinShowsForANewDetectedGame) {
    store.auto_show = true;
    EXPECT_EQ(run({A}), SHOWN);
    EXPECT_EQ(detected_key(), "A");
    ASSERT_EQ(overlay.running.size(), 1u);
}

TEST_F(WatcherTest, AutoShowOffOnlyEmits) {
    EXPECT_EQ(run({A}), EMITTED);
    EXPECT_EQ(detected_key(), "A");
    // The setting is read once even though it turns out to be off, because a linked game is
    // running.
    EXPECT_EQ(store.settings_loads, 1);
}

TEST_F(WatcherTest, PinForTheDetectedGameAutoShows) {
    store.auto_show = true;
    overlay.pin = Pin{"A", "f", "n", true};
    EXPECT_EQ(run({A}), SHOWN);
}

TEST_F(WatcherTest, PinForAnotherGameNeverAutoShowsAndDetectedSticks) {
    store.auto_show = true;
    overlay.pin = Pin{"A", "f", "n", true};
    // B becomes the detected game, but the pin names A, so auto-show holds back and only the
    // status goes out.
    EXPECT_EQ(run({B}), EMITTED);
    EXPECT_EQ(detected_key(), "B");

    // A is listed first, but B stays detected while it runs
    EXPECT_EQ(run({A, B}), EMITTED);
    EXPECT_EQ(detected_key(), "B");
    EXPECT_EQ(overlay.running.size(), 2u);
}

TEST_F(WatcherTest, DetectedGameHandsOverAndClearsSelection) {
    store.auto_show = true;
    // With nothing detected before, the first linked game in the list is taken, which is A.
    run({A, B});
    EXPECT_EQ(detected_key(), "A");
    overlay.selected = "A";

    // A is gone and B takes over. That counts as a new detection, so the overlay shows again and
    // the selection made for A is dropped.
    EXPECT_EQ(run({B}), SHOWN);
    EXPECT_EQ(detected_key(), "B");
    EXPECT_FALSE(overlay.selected.has_value());

    overlay.selected = "B";
    EXPECT_EQ(run({}), EMITTED);
    EXPECT_FALSE(overlay.detected.has_value());
    EXPECT_EQ(overlay.selected, "B");  // nothing detected: the selection stays
}

TEST_F(WatcherTest, UnlinkedDetectionsRunButAreNeverDetected) {
    store.auto_show = true;
    // Process 400 is found through this window's title, as no list names hades2.
    windows.listed = {{"Hades II", 9, 500000, 400}};
    EXPECT_EQ(run({CATALOG, {400, "hades2"}}), EMITTED);
    ASSERT_EQ(overlay.running.size(), 2u);
    EXPECT_EQ(overlay.running[0].key, "catalog:cat");
    EXPECT_EQ(overlay.running[1].key, "twitch:77");
    EXPECT_FALSE(overlay.detected.has_value());
    // Auto-show is on, yet the setting is not even read, because no linked game runs.
    EXPECT_EQ(store.settings_loads, 0);
}

TEST_F(WatcherTest, ExclusiveFullscreenToggleEmitsOncePerChange) {
    // This first scan changes the running list and emits for that reason; its result is ignored so
    // that the later ones reflect only the fullscreen flag.
    run({A});
    windows.fullscreen_running = true;
    EXPECT_EQ(run({A}), EMITTED);
    EXPECT_TRUE(overlay.exclusive_fullscreen);
    EXPECT_EQ(run({A}), UNCHANGED);
    windows.fullscreen_running = false;
    EXPECT_EQ(run({A}), EMITTED);
    EXPECT_FALSE(overlay.exclusive_fullscreen);
}

TEST_F(WatcherTest, NoChangeEmitsNothingButStillFlushes) {
    windows.listed = {{"Game A", 5, 500000, PID_A}};
    run({A});
    EXPECT_EQ(run({A}), UNCHANGED);
}

TEST_F(WatcherTest, NewMainWindowEmitsAndIsTakenOverWithoutReshowing) {
    store.auto_show = true;
    windows.listed = {{"Game A", 5, 500000, PID_A}};
    run({A});
    // Both windows belong to A's process. The one with the larger third value, 900000 against
    // 500000, becomes the game's window. The game itself is the same, so there is no second show
    // even with auto-show on.
    windows.listed = {{"Game A", 5, 500000, PID_A}, {"Game A", 6, 900000, PID_A}};
    EXPECT_EQ(run({A}), EMITTED);
    ASSERT_TRUE(overlay.detected.has_value());
    EXPECT_EQ(overlay.detected->window, 6u);
}

TEST_F(WatcherTest, FailingStoreReadsGiveEmptyInputs) {
    store.fail_reads = true;
    // Failed reads count as empty lists, so nothing matches, and the empty result equals the state
    // the overlay started with.
    EXPECT_EQ(run({A, CATALOG}), UNCHANGED);
    EXPECT_TRUE(overlay.running.empty());
}

TEST_F(WatcherTest, UnparsableCatalogueGivesAnEmptyCatalogue) {
    // The second element has a number for its slug and no name. One bad element discards the whole
    // list, including the valid first one.
    store.settings["catalog"] = R"([{"slug":"cat","name":"Catalogue Game","processes":["cat.exe"]},{"slug":1}])";
    run({CATALOG});
    EXPECT_TRUE(overlay.running.empty());
}

TEST_F(WatcherTest, ChangedDetectionListsTakeEffectNextCycle) {
    run({CATALOG});
    EXPECT_EQ(overlay.running.at(0).key, "catalog:cat");
    // The same process now maps to another slug, so a cycle that kept using the earlier parsed
    // list would still report catalog:cat.
    store.settings["catalog"] = R"([{"slug":"cat2","name":"Renamed","processes":["cat.exe"]}])";
    run({CATALOG});
    EXPECT_EQ(overlay.running.at(0).key, "catalog:cat2");
    store.settings.erase("catalog");
    run({CATALOG});
    EXPECT_TRUE(overlay.running.empty());
}

TEST_F(WatcherTest, ACycleHandsBackWhatRunsAndWritesNoOverlayState) {
    windows.fullscreen_running = true;
    source.next = {B, CATALOG};
    // Called without apply_scan, so the overlay must keep its initial values whatever the scan
    // found.
    const ScanResult scan = run_watcher_cycle(context, source);
    ASSERT_EQ(scan.running.size(), 2u);
    EXPECT_EQ(scan.running[0].key, "B");
    EXPECT_EQ(scan.running[0].game_id, "B");
    EXPECT_EQ(scan.running[1].key, "catalog:cat");
    EXPECT_TRUE(scan.exclusive_fullscreen);
    EXPECT_TRUE(overlay.running.empty());
    EXPECT_FALSE(overlay.exclusive_fullscreen);
}

TEST_F(WatcherTest, AutoShowIsReadOnlyWhileALinkedGameRuns) {
    struct Case {
        std::vector<ProcessEntry> processes;
        bool stored;
        bool expected;
        int loads;
    };
    // Without a linked game the scan reports false even when true is stored, and the setting is
    // not loaded. With one, the stored value is passed on after exactly one load.
    for (const Case& example : {Case{{A}, true, true, 1}, Case{{A}, false, false, 1}, Case{{CATALOG}, true, false, 0},
                                Case{{}, true, false, 0}}) {
        store.auto_show = example.stored;
        // The counter is shared by all cases, so it starts from zero for each.
        store.settings_loads = 0;
        source.next = example.processes;
        EXPECT_EQ(run_watcher_cycle(context, source).auto_show, example.expected) << example.processes.size();
        EXPECT_EQ(store.settings_loads, example.loads);
    }
}

TEST(WatcherStartTest, RetriesEveryThirtySecondsWithAMessage) {
    ManualClock clock;
    std::ostringstream errors;
    int attempts = 0;
    auto source = create_process_source(
        [&]() -> Result<std::unique_ptr<ProcessSource>> {
            // Attempts 1 and 2 fail and the third succeeds, which gives two messages and two
            // pauses. The manual clock only records the pauses, so the test does not really wait a
            // minute.
            if (++attempts < 3) return make_error("no /proc");
            return std::unique_ptr<ProcessSource>(std::make_unique<FakeProcessSource>());
        },
        clock, errors);
    EXPECT_NE(source, nullptr);
    EXPECT_EQ(errors.str(), "Tavrel: process list unavailable: no /proc\nTavrel: process list unavailable: no /proc\n");
    EXPECT_EQ(clock.sleeps,
              (std::vector<std::chrono::milliseconds>{std::chrono::seconds(30), std::chrono::seconds(30)}));
}

// A backend that fails once in the middle of a cycle.
class FailingOnceSource : public FakeProcessSource {
public:
    Status refresh() override {
        if (!failed_) {
            // Set before the throw, so the next refresh goes through to the base class.
            failed_ = true;
            throw std::runtime_error("snapshot lost");
        }
        return FakeProcessSource::refresh();
    }

private:
    bool failed_ = false;
};

TEST_F(WatcherTest, AFailedCycleIsReportedAndTheNextOneDetectsAsUsual) {
    FailingOnceSource failing;
    failing.next = {A};
    std::ostringstream errors;
    const ScanHandler apply = [this](ScanResult scan) { rig.overlay.apply_scan(std::move(scan)); };
    // The exception is caught inside the guarded cycle and written to errors, and the overlay's
    // running list stays empty. The second call must work with the same context and source.
    run_guarded_watcher_cycle(context, failing, apply, errors);
    EXPECT_EQ(errors.str(), "Tavrel: game detection cycle failed: snapshot lost\n");
    EXPECT_TRUE(overlay.running.empty());
    run_guarded_watcher_cycle(context, failing, apply, errors);
    EXPECT_EQ(detected_key(), "A");
}

}  // namespace
}  // namespace tavrel
