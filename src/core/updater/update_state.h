#pragma once
// The pending update: a verified installer waiting for the player's go-ahead.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "updater/manifest.h"

namespace tavrel {

struct PendingUpdate {
    Release release;
    std::vector<uint8_t> bytes;  // passed signature verification when stored
};

// One slot behind its own mutex. Every method only copies or moves under the
// lock, so the lock is never held across network, file or notification work.
class UpdateState {
public:
    bool has_pending() const;
    std::optional<std::string> pending_version() const;
    // Replaces anything waiting.
    void store(PendingUpdate update);
    // Empties the slot and hands over what was in it.
    std::optional<PendingUpdate> take();

private:
    mutable std::mutex lock_;
    std::optional<PendingUpdate> slot_;
};

}  // namespace tavrel
