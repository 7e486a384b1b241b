#pragma once
// The pending update: a verified installer waiting for the player's go-ahead.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "updater/manifest.h"

namespace tavrel {

struct PendingUpdate {
    Release release;
    std::filesystem::path file;  // the downloaded package; passed verification when stored
};

// One slot behind its own mutex. Every method only copies or moves under the
// lock, so the lock is never held across network, file or notification work.
class UpdateState {
public:
    bool has_pending() const;
    std::optional<std::string> pending_version() const;
    // Replaces anything waiting and hands that back (its file is the caller's to remove).
    std::optional<PendingUpdate> store(PendingUpdate update);
    // Empties the slot and hands over what was in it.
    std::optional<PendingUpdate> take();

private:
    mutable std::mutex lock_;
    std::optional<PendingUpdate> slot_;
};

}  // namespace tavrel
