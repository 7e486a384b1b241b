#include "overlay/follow_wake.h"

namespace tavrel {

void FollowWake::wake() {
    {
        std::lock_guard guard(mutex_);
        woken_ = true;
    }
    woken_changed_.notify_all();
}

void FollowWake::wait(std::stop_token stop) {
    std::unique_lock guard(mutex_);
    asleep_ = true;
    woken_changed_.wait(guard, stop, [this] { return woken_; });
    asleep_ = false;
    woken_ = false;
}

}  // namespace tavrel
