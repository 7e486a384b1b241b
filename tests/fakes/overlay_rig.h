#pragma once
// An overlay controller wired to fakes, for tests and benchmarks.
#include <mutex>

#include "fakes/fake_event_sink.h"
#include "fakes/fake_notifier.h"
#include "fakes/fake_overlay_store.h"
#include "fakes/fake_overlay_window.h"
#include "fakes/fake_window_system.h"
#include "overlay/overlay_controller.h"

namespace tavrel::fakes {

struct OverlayRig {
    std::mutex lock;
    OverlayRuntime runtime;
    FakeOverlayStore store;
    FakeOverlayWindow window;
    FakeWindowSystem windows;
    FakeEventSink events;
    FakeNotifier notifier;
    OverlayController overlay{lock, runtime, store, {window, windows, events, notifier}};
};

}  // namespace tavrel::fakes
