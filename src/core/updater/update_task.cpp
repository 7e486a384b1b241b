#include "updater/update_task.h"

#include "updater/minisign.h"
#include "updater/semver.h"

namespace tavrel {
namespace {

Result<HttpResponse> fetch(const std::string& url, const std::string& accept, HttpClient& http) {
    if (!update_url_allowed(url)) return make_error("Update URLs must use HTTPS: " + url);
    return http.get(url, accept);
}

bool success_status(int status) { return status >= 200 && status <= 299; }

Result<bool> is_newer(const std::string& candidate, const std::string& current) {
    auto candidate_version = parse_semver(candidate);
    if (!candidate_version) return make_error(candidate_version.error());
    auto current_version = parse_semver(current);
    if (!current_version) return make_error(current_version.error());
    return compare_semver(*candidate_version, *current_version) > 0;
}

Status download_and_keep(const Release& release, UpdateTaskContext& context) {
    auto bytes = download_installer(release, context.http);
    if (!bytes) return make_error(bytes.error());
    auto verified = verify_minisign(*bytes, release.signature, context.config.public_key);
    if (!verified) return verified;
    context.state.store(PendingUpdate{release, std::move(*bytes)});
    return {};
}

// Diagnostics are one line each, whatever a lower layer put in its message.
std::string one_line(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

void announce(const std::string& version, UpdateTaskContext& context) {
    context.events.emit(UPDATE_READY_EVENT, Json(version));
    (void)context.notifier.notify(UPDATE_NOTIFICATION_TITLE, update_notification_body(version));
}

}  // namespace

std::string update_notification_body(const std::string& version) {
    return "Version " + version + " is downloaded. Click the green arrow in Tavrel to restart and update.";
}

Result<std::optional<Release>> check_for_update(const UpdateConfig& config, HttpClient& http) {
    auto response = fetch(config.endpoint, "application/json", http);
    if (!response) return make_error(response.error());
    if (!success_status(response->status)) {
        return make_error("Update check request failed with status: " + std::to_string(response->status));
    }
    std::string_view text(reinterpret_cast<const char*>(response->body.data()), response->body.size());
    auto release = parse_manifest(text, config.platform);
    if (!release) return make_error(release.error());
    auto newer = is_newer(release->version, config.current_version);
    if (!newer) return make_error(newer.error());
    if (!*newer) return std::optional<Release>{};
    return std::optional<Release>{std::move(*release)};
}

Result<std::vector<uint8_t>> download_installer(const Release& release, HttpClient& http) {
    auto response = fetch(release.url, "application/octet-stream", http);
    if (!response) return make_error(response.error());
    if (!success_status(response->status)) {
        return make_error("Download request failed with status: " + std::to_string(response->status));
    }
    return std::move(response->body);
}

CycleOutcome run_update_cycle(UpdateTaskContext& context) {
    if (context.state.has_pending()) return CycleOutcome::still_pending;
    auto fail = [&](const std::string& message) {
        context.errors << "Tavrel: update check failed: " << one_line(message) << '\n' << std::flush;
        return CycleOutcome::failed;
    };
    auto release = check_for_update(context.config, context.http);
    if (!release) return fail(release.error());
    if (!*release) return CycleOutcome::up_to_date;
    auto kept = download_and_keep(**release, context);
    if (!kept) return fail(kept.error());
    announce((*release)->version, context);
    return CycleOutcome::announced;
}

void run_update_loop(UpdateTaskContext& context, Clock& clock, const std::function<bool()>& keep_running) {
    clock.sleep_for(FIRST_CHECK_DELAY);
    while (keep_running()) {
        run_update_cycle(context);
        clock.sleep_for(CHECK_INTERVAL);
    }
}

}  // namespace tavrel
