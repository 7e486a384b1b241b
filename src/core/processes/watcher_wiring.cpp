/*
 * Assembles what the application's watcher needs and starts its thread. AppWatcher bundles the
 * store adapter, the overlay operations, the window system and the context built from them; the
 * thread takes ownership of the bundle and runs the loop on its context.
 */
#include "processes/watcher_wiring.h"

#include "app/app_state.h"
#include "overlay/overlay_controller.h"

namespace tavrel {

// These forward straight to the controller on the calling thread, with no locking or queueing of
// their own.
void ControllerWatcherOperations::ensure_pin_loaded() { controller_.ensure_pin_loaded(); }
void ControllerWatcherOperations::set_overlay_visible(bool visible) { controller_.set_overlay_visible(visible); }
void ControllerWatcherOperations::emit_overlay_status() { controller_.emit_overlay_status(); }
void ControllerWatcherOperations::flush_pending_geometry() { controller_.flush_pending_geometry(); }

namespace {

// Member order matters: members are initialised in declaration order, and `context` is built from
// `store`, `operations` and `*windows`, so it must stay last.
struct AppWatcher {
    AppWatcher(AppState& app, OverlayController& controller, std::unique_ptr<WindowSystem> window_system,
               Clock& clock, uint32_t own_process_id)
        : store(app.store),
          operations(controller),
          windows(std::move(window_system)),
          context{app.overlay_lock, app.overlay, store, operations, *windows, clock, own_process_id} {}
    HostStoreDetection store;
    ControllerWatcherOperations operations;
    std::unique_ptr<WindowSystem> windows;
    WatcherContext context;
};

}  // namespace

std::thread start_app_watcher(AppState& app, OverlayController& controller, std::unique_ptr<WindowSystem> windows,
                              Clock& clock, uint32_t own_process_id, ProcessSourceFactory factory) {
    // Allocated on the heap so that its address stays fixed when ownership moves into the thread;
    // the context refers to sibling members, and moving the object itself would leave those
    // references behind.
    auto watcher = std::make_unique<AppWatcher>(app, controller, std::move(windows), clock, own_process_id);
    return std::thread([watcher = std::move(watcher), factory = std::move(factory)] {
        run_watcher(watcher->context, factory);
    });
}

}  // namespace tavrel
