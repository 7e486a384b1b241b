#pragma once
// Shared host state. Two locks, never held together and never across window
// calls, notifications, event emission or network work: the overlay lock
// (here) and the store lock (inside HostStore).
#include <mutex>

#include "overlay/overlay_runtime.h"
#include "store/host_store.h"

namespace tavrel {

struct AppState {
    explicit AppState(HostStore& store) : store(store) {}

    HostStore& store;
    std::mutex overlay_lock;
    OverlayRuntime overlay;  // guarded by overlay_lock
};

}  // namespace tavrel
