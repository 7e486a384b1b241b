#pragma once
// Starting the watcher for the application: AppState's overlay lock and
// runtime, the host store, the overlay controller's operations.
#include <cstdint>
#include <memory>
#include <thread>

#include "processes/watcher.h"

namespace tavrel {

class OverlayController;

class ControllerWatcherOperations final : public WatcherOverlayOperations {
public:
    explicit ControllerWatcherOperations(OverlayController& controller) : controller_(controller) {}
    void ensure_pin_loaded() override;
    void set_overlay_visible(bool visible) override;
    void emit_overlay_status() override;
    void flush_pending_geometry() override;

private:
    OverlayController& controller_;
};

// `windows` is the watcher's own instance (an X11 connection is not shared
// with other threads' instances). The thread owns it for the process's life.
std::thread start_app_watcher(AppState& app, OverlayController& controller, std::unique_ptr<WindowSystem> windows,
                              Clock& clock, uint32_t own_process_id, ProcessSourceFactory factory);

}  // namespace tavrel
