#pragma once
// A clock that only moves when slept on; `on_sleep` lets a test end a loop.
#include <chrono>
#include <functional>
#include <vector>

#include "platform/interfaces.h"

namespace tavrel::fakes {

class ManualClock : public Clock {
public:
    std::chrono::steady_clock::time_point current{};
    std::vector<std::chrono::milliseconds> sleeps;
    std::function<void()> on_sleep;

    std::chrono::steady_clock::time_point now() override { return current; }
    void sleep_for(std::chrono::milliseconds duration) override {
        sleeps.push_back(duration);
        current += duration;
        if (on_sleep) on_sleep();
    }
};

}  // namespace tavrel::fakes
