#pragma once
// Processes from a Toolhelp snapshot: process id and executable file name.
#include <memory>

#include "platform/interfaces.h"

namespace tavrel::win {

class WinProcessSource final : public ProcessSource {
public:
    static Result<std::unique_ptr<ProcessSource>> create();

    // Keeps the previous list when no snapshot can be taken.
    Status refresh() override;
    const std::vector<ProcessEntry>& processes() const override { return processes_; }

private:
    WinProcessSource() = default;
    std::vector<ProcessEntry> processes_;
};

}  // namespace tavrel::win
