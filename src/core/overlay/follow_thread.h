#pragma once
// The follow thread: one follow tick every 150 ms until stopped, asleep
// while a tick finds nothing to follow until the overlay's state changes.
#include <chrono>
#include <stop_token>
#include <thread>

#include "overlay/overlay_controller.h"
#include "platform/interfaces.h"

namespace tavrel {

// Short enough that a dragged game window carries the overlay along smoothly,
// long enough that a still game costs next to nothing.
inline constexpr std::chrono::milliseconds FOLLOW_TICK_PERIOD{150};

// Runs ticks through the injected clock until `stop` is requested; between
// ticks that find nothing to follow, waits on the controller's follow wake.
void run_follow_loop(OverlayController& controller, Clock& clock, std::stop_token stop);

class FollowThread {
public:
    FollowThread(OverlayController& controller, Clock& clock);
    // Stops and joins; the thread ends after at most one tick period.
    ~FollowThread() = default;

private:
    std::jthread thread_;
};

}  // namespace tavrel
