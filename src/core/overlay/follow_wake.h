#pragma once
// Lets the follow thread sleep while no tick can do anything (no tied game
// window, the overlay hidden and nothing armed or placed), until the overlay's
// state changes: every such change is sent to the page as "overlay-status",
// and each send wakes the thread.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace tavrel {

class FollowWake {
public:
    // Any thread.
    void wake();
    // Waits until woken since the last wait ended, or until `stop`; a wake
    // that came while the caller was busy ends the next wait at once.
    void wait(std::stop_token stop);
    // Whether a thread is waiting now.
    bool asleep() const { return asleep_; }

private:
    std::mutex mutex_;
    std::condition_variable_any woken_changed_;
    bool woken_ = false;
    std::atomic<bool> asleep_{false};
};

}  // namespace tavrel
