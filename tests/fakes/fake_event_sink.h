#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/interfaces.h"

namespace tavrel::fakes {

// Keeps every event in order of emission.
class FakeEventSink : public EventSink {
public:
    std::vector<std::pair<std::string, Json>> events;

    void emit(const std::string& event, const Json& payload) override { events.emplace_back(event, payload); }

    int count(const std::string& event) const {
        int total = 0;
        for (const auto& [name, payload] : events) total += name == event ? 1 : 0;
        return total;
    }
};

}  // namespace tavrel::fakes
