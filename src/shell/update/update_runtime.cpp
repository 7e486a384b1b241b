#include "update_runtime.h"

#include <iostream>

namespace tavrel {

void StoppableClock::sleep_for(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, duration, [this] { return stopped_; });
}

void StoppableClock::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

bool StoppableClock::stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

UpdateRuntime::UpdateRuntime(UpdateConfig config, UpdateState& state, HttpClient& http, EventSink& events,
                             Notifier& notifier, InstallSystem& system, StoppableClock* clock)
    : config_(std::move(config)),
      state_(state),
      http_(http),
      events_(events),
      notifier_(notifier),
      system_(system),
      clock_(clock ? *clock : own_clock_) {}

UpdateRuntime::~UpdateRuntime() { stop(); }

void UpdateRuntime::start() {
    if (thread_.joinable()) return;
    thread_ = std::thread([this] {
        UpdateTaskContext context{config_, state_, http_, events_, notifier_, system_, std::cerr};
        run_update_loop(context, clock_, [this] { return !clock_.stopped(); });
    });
}

void UpdateRuntime::stop() {
    clock_.stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace tavrel
