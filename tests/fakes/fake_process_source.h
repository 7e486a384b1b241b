#pragma once
// A process list that reports what the test put in `next` at each refresh.
#include <vector>

#include "platform/interfaces.h"

namespace tavrel::fakes {

class FakeProcessSource : public ProcessSource {
public:
    std::vector<ProcessEntry> next;  // what the next refresh reports
    int refreshes = 0;
    Status refresh() override {
        ++refreshes;
        current_ = next;
        return {};
    }
    const std::vector<ProcessEntry>& processes() const override { return current_; }

private:
    std::vector<ProcessEntry> current_;
};

}  // namespace tavrel::fakes
