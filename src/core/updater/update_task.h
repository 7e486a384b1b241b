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
#include "updater/installer.h"
#include "updater/manifest.h"
#include "updater/update_state.h"

namespace tavrel {

struct UpdateConfig {
    std::string endpoint;         // the release manifest's URL
    std::string public_key;       // Base64 text of the minisign public-key file
    std::string current_version;  // the running version
    std::string platform;         // key in the manifest's `platforms` (platform_key)
};

inline constexpr std::chrono::seconds FIRST_CHECK_DELAY{15};
inline constexpr std::chrono::seconds CHECK_INTERVAL{21600};

inline constexpr const char* UPDATE_READY_EVENT = "update-ready";
inline constexpr const char* UPDATE_NOTIFICATION_TITLE = "Tavrel update ready";
std::string update_notification_body(const std::string& version);

// The newer release the endpoint offers, or nullopt when there is none.
Result<std::optional<Release>> check_for_update(const UpdateConfig& config, HttpClient& http);

// The release's package in a new file of the temp directory, fetched with
// Accept "application/octet-stream".
Result<std::filesystem::path> download_package(const Release& release, HttpClient& http, InstallSystem& system);

// Checks the package on disk against the release's signature and what the
// signature vouches for (release_claims.h): signed for `config.platform`, for
// the file's digest, for the announced version, and newer than the running
// one. Answers the package's format.
Result<PackageFormat> verify_package(const std::filesystem::path& file, const Release& release,
                                     const UpdateConfig& config, InstallSystem& system);

// What the task needs from the rest of the host.
struct UpdateTaskContext {
    const UpdateConfig& config;
    UpdateState& state;
    HttpClient& http;
    EventSink& events;
    Notifier& notifier;
    InstallSystem& system;  // the downloaded files
    std::ostream& errors;   // standard error in the shell
};

enum class CycleOutcome { still_pending, up_to_date, announced, failed };

// One pass: skipped while an update waits; otherwise check, download, verify,
// store, emit "update-ready" and notify. Errors become one
// "Tavrel: update check failed: " line, leave the slot untouched and no
// downloaded file behind.
CycleOutcome run_update_cycle(UpdateTaskContext& context);

// Waits FIRST_CHECK_DELAY, then runs a cycle every CHECK_INTERVAL for as long
// as `keep_running` says so (checked after every wait).
void run_update_loop(UpdateTaskContext& context, Clock& clock, const std::function<bool()>& keep_running);

}  // namespace tavrel
