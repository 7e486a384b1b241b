#pragma once
// The update task's own thread: runs the update loop until stopped.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "updater/update_task.h"

namespace tavrel {

// The build's update settings, or nullopt when it was built without an
// endpoint. The platform is left to the install (platform_key).
std::optional<UpdateConfig> built_in_update_config();

// Steady time whose sleeps end early when stopped.
class StoppableClock : public Clock {
public:
    std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
    void sleep_for(std::chrono::milliseconds duration) override;
    void stop();
    bool stopped() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
};

class UpdateRuntime {
public:
    // `events` and `notifier` are called from the update thread and must be
    // safe to call from there (the shell marshals them to its main thread).
    UpdateRuntime(UpdateConfig config, UpdateState& state, HttpClient& http, EventSink& events, Notifier& notifier,
                  InstallSystem& system, StoppableClock* clock = nullptr);
    ~UpdateRuntime();
    UpdateRuntime(const UpdateRuntime&) = delete;
    UpdateRuntime& operator=(const UpdateRuntime&) = delete;

    void start();
    // Interrupts any wait and joins the thread; a check in progress finishes first.
    void stop();

private:
    UpdateConfig config_;
    UpdateState& state_;
    HttpClient& http_;
    EventSink& events_;
    Notifier& notifier_;
    InstallSystem& system_;
    StoppableClock own_clock_;
    StoppableClock& clock_;
    std::thread thread_;
};

}  // namespace tavrel
