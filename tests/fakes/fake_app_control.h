#pragma once
// Records what was asked of the application.
#include <vector>

#include "platform/interfaces.h"

namespace tavrel::fakes {

class FakeAppControl : public AppControl {
public:
    int main_window_opens = 0;
    std::vector<int> exit_codes;
    void open_main_window() override { ++main_window_opens; }
    void exit(int code) override { exit_codes.push_back(code); }
};

}  // namespace tavrel::fakes
