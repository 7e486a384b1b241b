/*
 * Holds at most one waiting update and takes the mutex for each access to it.
 */
#include "updater/update_state.h"

namespace tavrel {

bool UpdateState::has_pending() const {
    std::lock_guard guard(lock_);
    return slot_.has_value();
}

std::optional<std::string> UpdateState::pending_version() const {
    std::lock_guard guard(lock_);
    if (!slot_) return std::nullopt;
    return slot_->release.version;
}

std::optional<PendingUpdate> UpdateState::store(PendingUpdate update) {
    std::lock_guard guard(lock_);
    return std::exchange(slot_, std::move(update));
}

std::optional<PendingUpdate> UpdateState::take() {
    std::lock_guard guard(lock_);
    // Moving out of the slot would leave it engaged with a moved-from value; the exchange empties
    // it, so a second take gives nullopt.
    return std::exchange(slot_, std::nullopt);
}

}  // namespace tavrel
