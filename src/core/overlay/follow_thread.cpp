#include "overlay/follow_thread.h"

#include <cstdio>
#include <exception>

namespace tavrel {

void run_follow_loop(OverlayController& controller, Clock& clock, std::stop_token stop) {
    while (!stop.stop_requested()) {
        bool more = true;
        try {
            more = controller.follow_tick();
        } catch (const std::exception& error) {
            // Nothing in a tick may end the thread; the next tick starts afresh.
            std::fprintf(stderr, "Tavrel: overlay follow tick failed: %s\n", error.what());
        }
        if (more) {
            clock.sleep_for(FOLLOW_TICK_PERIOD);
        } else {
            controller.follow_wake().wait(stop);
        }
    }
}

FollowThread::FollowThread(OverlayController& controller, Clock& clock)
    : thread_([&controller, &clock](std::stop_token stop) { run_follow_loop(controller, clock, stop); }) {}

}  // namespace tavrel
