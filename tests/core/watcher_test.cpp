#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "fakes/detection_fakes.h"
#include "processes/watcher.h"

namespace tavrel {
namespace {

using namespace detection_fakes;
using Calls = std::vector<std::string>;

constexpr uint32_t OWN_PID = 1;
constexpr uint32_t PID_A = 100;
constexpr uint32_t PID_B = 200;
constexpr uint32_t PID_CATALOG = 300;

class WatcherTest : public testing::Test {
protected:
    WatcherTest() {
        store.bindings = {{"A", "Game A", {"a.exe"}, false}, {"B", "Game B", {"b.exe"}, false}};
        store.settings["catalog"] = R"([{"slug":"cat","name":"Catalogue Game","processes":["cat.exe"]}])";
        store.settings["twitch"] = R"([{"id":"77","name":"Hades II"}])";
    }

    void run(std::initializer_list<ProcessEntry> processes) {
        source.next = processes;
        operations.calls.clear();
        run_watcher_cycle(context, source);
    }

    std::optional<std::string> detected_key() {
        return overlay.detected ? std::optional(overlay.detected->key) : std::nullopt;
    }

    FakeProcessSource source;
    FakeWindowSystem windows;
    FakeDetectionStore store;
    ManualClock clock;
    std::mutex overlay_lock;
    OverlayRuntime overlay;
    RecordingOverlayOperations operations{overlay_lock};
    WatcherContext context{overlay_lock, overlay, store, operations, windows, clock, OWN_PID};
};

const ProcessEntry A{PID_A, "a.exe"};
const ProcessEntry B{PID_B, "b.exe"};
const ProcessEntry CATALOG{PID_CATALOG, "Cat.exe"};

TEST_F(WatcherTest, AutoShowWithoutPinShowsForANewDetectedGame) {
    store.auto_show = true;
    run({A});
    EXPECT_EQ(operations.calls, (Calls{"ensure_pin_loaded", "show", "emit", "flush"}));
    EXPECT_EQ(detected_key(), "A");
    ASSERT_EQ(overlay.running.size(), 1u);
}

TEST_F(WatcherTest, AutoShowOffOnlyEmits) {
    run({A});
    EXPECT_EQ(operations.calls, (Calls{"ensure_pin_loaded", "emit", "flush"}));
    EXPECT_EQ(detected_key(), "A");
    EXPECT_EQ(store.settings_loads, 1);
}

TEST_F(WatcherTest, PinForTheDetectedGameAutoShows) {
    store.auto_show = true;
    overlay.pin = Pin{"A", "f", "n", true};
    run({A});
    EXPECT_EQ(operations.calls, (Calls{"ensure_pin_loaded", "show", "emit", "flush"}));
}

TEST_F(WatcherTest, PinForAnotherGameNeverAutoShowsAndDetectedSticks) {
    store.auto_show = true;
    overlay.pin = Pin{"A", "f", "n", true};
    run({B});
    EXPECT_EQ(operations.calls, (Calls{"ensure_pin_loaded", "emit", "flush"}));
    EXPECT_EQ(detected_key(), "B");

    run({A, B});  // A is listed first, but B stays detected while it runs
    EXPECT_EQ(operations.calls, (Calls{"ensure_pin_loaded", "emit", "flush"}));
    EXPECT_EQ(detected_key(), "B");
    EXPECT_EQ(overlay.running.size(), 2u);
}

TEST_F(WatcherTest, DetectedGameHandsOverAndClearsSelection) {
    store.auto_show = true;
    run({A, B});
    EXPECT_EQ(detected_key(), "A");
    overlay.selected = "A";

    run({B});
    EXPECT_EQ(detected_key(), "B");
    EXPECT_FALSE(overlay.selected.has_value());
    EXPECT_EQ(operations.calls, (Calls{"ensure_pin_loaded", "show", "emit", "flush"}));

    overlay.selected = "B";
    run({});
    EXPECT_FALSE(overlay.detected.has_value());
    EXPECT_EQ(overlay.selected, "B");  // nothing detected: the selection stays
    EXPECT_EQ(operations.calls, (Calls{"ensure_pin_loaded", "emit", "flush"}));
}

TEST_F(WatcherTest, UnlinkedDetectionsRunButAreNeverDetected) {
    store.auto_show = true;
    windows.windows = {{"Hades II", 9, 500000, 400}};
    run({CATALOG, {400, "hades2"}});
    ASSERT_EQ(overlay.running.size(), 2u);
    EXPECT_EQ(overlay.running[0].key, "catalog:cat");
    EXPECT_EQ(overlay.running[1].key, "twitch:77");
    EXPECT_FALSE(overlay.detected.has_value());
    EXPECT_EQ(operations.calls, (Calls{"ensure_pin_loaded", "emit", "flush"}));
    EXPECT_EQ(store.settings_loads, 0);
}

TEST_F(WatcherTest, ExclusiveFullscreenToggleEmitsOncePerChange) {
    run({A});
    windows.exclusive = true;
    run({A});
    EXPECT_EQ(operations.calls, (Calls{"ensure_pin_loaded", "emit", "flush"}));
    EXPECT_TRUE(overlay.exclusive_fullscreen);
    run({A});
    EXPECT_EQ(operations.calls, (Calls{"ensure_pin_loaded", "flush"}));
    windows.exclusive = false;
    run({A});
    EXPECT_EQ(operations.calls, (Calls{"ensure_pin_loaded", "emit", "flush"}));
    EXPECT_FALSE(overlay.exclusive_fullscreen);
}

TEST_F(WatcherTest, NoChangeEmitsNothingButStillFlushes) {
    windows.windows = {{"Game A", 5, 500000, PID_A}};
    run({A});
    run({A});
    EXPECT_EQ(operations.calls, (Calls{"ensure_pin_loaded", "flush"}));
}

TEST_F(WatcherTest, NewMainWindowEmitsAndIsTakenOverWithoutReshowing) {
    store.auto_show = true;
    windows.windows = {{"Game A", 5, 500000, PID_A}};
    run({A});
    windows.windows = {{"Game A", 5, 500000, PID_A}, {"Game A", 6, 900000, PID_A}};
    run({A});
    EXPECT_EQ(operations.calls, (Calls{"ensure_pin_loaded", "emit", "flush"}));
    ASSERT_TRUE(overlay.detected.has_value());
    EXPECT_EQ(overlay.detected->window, 6u);
}

TEST_F(WatcherTest, FailingStoreReadsGiveEmptyInputs) {
    store.fail_reads = true;
    run({A, CATALOG});
    EXPECT_TRUE(overlay.running.empty());
    EXPECT_EQ(operations.calls, (Calls{"ensure_pin_loaded", "flush"}));
}

TEST_F(WatcherTest, UnparsableCatalogueGivesAnEmptyCatalogue) {
    store.settings["catalog"] = R"([{"slug":"cat","name":"Catalogue Game","processes":["cat.exe"]},{"slug":1}])";
    run({CATALOG});
    EXPECT_TRUE(overlay.running.empty());
}

TEST_F(WatcherTest, ChangedDetectionListsTakeEffectNextCycle) {
    run({CATALOG});
    EXPECT_EQ(overlay.running.at(0).key, "catalog:cat");
    store.settings["catalog"] = R"([{"slug":"cat2","name":"Renamed","processes":["cat.exe"]}])";
    run({CATALOG});
    EXPECT_EQ(overlay.running.at(0).key, "catalog:cat2");
    store.settings.erase("catalog");
    run({CATALOG});
    EXPECT_TRUE(overlay.running.empty());
}

TEST(WatcherStartTest, RetriesEveryThirtySecondsWithAMessage) {
    ManualClock clock;
    std::ostringstream errors;
    int attempts = 0;
    auto source = create_process_source(
        [&]() -> Result<std::unique_ptr<ProcessSource>> {
            if (++attempts < 3) return make_error("no /proc");
            return std::unique_ptr<ProcessSource>(std::make_unique<FakeProcessSource>());
        },
        clock, errors);
    EXPECT_NE(source, nullptr);
    EXPECT_EQ(errors.str(), "Tavrel: process list unavailable: no /proc\nTavrel: process list unavailable: no /proc\n");
    EXPECT_EQ(clock.sleeps, (std::vector<std::chrono::milliseconds>{std::chrono::seconds(30), std::chrono::seconds(30)}));
}

// A backend that fails once in the middle of a cycle.
class FailingOnceSource : public FakeProcessSource {
public:
    Status refresh() override {
        if (!failed_) {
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
    run_guarded_watcher_cycle(context, failing, errors);
    EXPECT_EQ(errors.str(), "Tavrel: game detection cycle failed: snapshot lost\n");
    EXPECT_TRUE(overlay.running.empty());
    run_guarded_watcher_cycle(context, failing, errors);
    EXPECT_EQ(detected_key(), "A");
}

}  // namespace
}  // namespace tavrel
