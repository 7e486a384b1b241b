#pragma once
// The background update task: check, download, verify, keep, announce.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/interfaces.h"
#include "updater/http_client.h"
#include "updater/manifest.h"
#include "updater/update_state.h"

namespace tavrel {

struct UpdateConfig {
    std::string endpoint;          // the release manifest's URL
    std::string public_key;        // Base64 text of the minisign public-key file
    std::string current_version;   // the running version
    std::string platform;          // key in the manifest's `platforms`
};

inline constexpr std::chrono::seconds FIRST_CHECK_DELAY{15};
inline constexpr std::chrono::seconds CHECK_INTERVAL{21600};

inline constexpr const char* UPDATE_READY_EVENT = "update-ready";
inline constexpr const char* UPDATE_NOTIFICATION_TITLE = "Tavrel update ready";
std::string update_notification_body(const std::string& version);

// The newer release the endpoint offers, or nullopt when there is none.
Result<std::optional<Release>> check_for_update(const UpdateConfig& config, HttpClient& http);

// The whole installer, fetched with Accept "application/octet-stream".
Result<std::vector<uint8_t>> download_installer(const Release& release, HttpClient& http);

// What the task needs from the rest of the host.
struct UpdateTaskContext {
    const UpdateConfig& config;
    UpdateState& state;
    HttpClient& http;
    EventSink& events;
    Notifier& notifier;
    std::ostream& errors;  // standard error in the shell
};

enum class CycleOutcome { still_pending, up_to_date, announced, failed };

// One pass: skipped while an update waits; otherwise check, download, verify,
// store, emit "update-ready" and notify. Errors become one
// "Tavrel: update check failed: " line and leave the slot untouched.
CycleOutcome run_update_cycle(UpdateTaskContext& context);

// Waits FIRST_CHECK_DELAY, then runs a cycle every CHECK_INTERVAL for as long
// as `keep_running` says so (checked after every wait).
void run_update_loop(UpdateTaskContext& context, Clock& clock, const std::function<bool()>& keep_running);

}  // namespace tavrel
