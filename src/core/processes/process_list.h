#pragma once
// The executable picker's list: `list_processes`.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/interfaces.h"

namespace tavrel {

// Process ids whose names are listed whatever their extension. Empty on
// Windows; on Linux the current user's processes that own a game-sized
// window, since native Linux games have no ".exe".
using ExtraProcessIds = std::function<std::unordered_set<uint32_t>()>;

// Names ending in ".exe" (any case) plus the extra processes, sorted by the
// bytes of their lower-cased forms (stable), runs that differ only in ASCII
// case reduced to their first element.
std::vector<std::string> list_process_names(const std::vector<ProcessEntry>& processes,
                                            const std::unordered_set<uint32_t>& extra_ids = {});

// The picker's list from a fresh source (created and refreshed per call);
// an empty array when none can be created.
Json list_processes(const ProcessSourceFactory& factory, const ExtraProcessIds& extra_ids);

}  // namespace tavrel
