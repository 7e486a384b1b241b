#pragma once
// For the executable picker on Linux, where native games have no ".exe":
// the current user's processes that own a qualifying top-level window.
#include <cstdint>
#include <string>
#include <unordered_set>

#include "platform/interfaces.h"

namespace tavrel {

std::unordered_set<uint32_t> current_user_window_processes(WindowSystem& windows,
                                                           const std::string& proc_root = "/proc");

}  // namespace tavrel
