#pragma once
// Keeps every event in order of emission, from any thread.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/interfaces.h"

namespace tavrel::fakes {

class FakeEventSink : public EventSink {
public:
    using Event = std::pair<std::string, Json>;
    std::vector<Event> events;  // read directly only while no other thread emits

    void emit(const std::string& event, const Json& payload) override {
        std::lock_guard lock(mutex_);
        events.emplace_back(event, payload);
        arrived_.notify_all();
    }

    int count(const std::string& event) const {
        int total = 0;
        for (const auto& [name, payload] : events) total += name == event ? 1 : 0;
        return total;
    }

    // The events so far once there is at least one (another thread emits),
    // or none after a minute.
    std::vector<Event> wait_for_first() {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::seconds(60), [this] { return !events.empty(); });
        return events;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
};

}  // namespace tavrel::fakes
