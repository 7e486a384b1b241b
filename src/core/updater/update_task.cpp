/*
 * Carries an update from manifest to announcement. A cycle goes ahead only while the slot is
 * empty: it fetches the manifest, compares versions, downloads the package, verifies it on disk
 * and stores it in the shared UpdateState before announcing it. The steps return their errors
 * upwards, and run_update_cycle turns them into one log line and an outcome. A package that fails
 * verification or is displaced from the slot is deleted here, while the stored one stays on disk
 * for whoever takes it.
 */
#include "updater/update_task.h"

#include <algorithm>

#include "updater/minisign.h"
#include "updater/release_claims.h"
#include "updater/semver.h"

namespace tavrel {
namespace {

Result<HttpResponse> fetch(const std::string& url, const std::string& accept, HttpClient& http) {
    if (!update_url_allowed(url)) return make_error("Update URLs must use HTTPS: " + url);
    return http.get(url, accept);
}

bool success_status(int status) { return status >= 200 && status <= 299; }

// Both strings must parse, otherwise the result is an error and not false. Equal versions are not
// newer: 1.4.0 against 1.4.0 gives false, 1.4.1 against 1.4.0 gives true.
Result<bool> is_newer(const std::string& candidate, const std::string& current) {
    auto candidate_version = parse_semver(candidate);
    if (!candidate_version) return make_error(candidate_version.error());
    auto current_version = parse_semver(current);
    if (!current_version) return make_error(current_version.error());
    return compare_semver(*candidate_version, *current_version) > 0;
}

Status download_and_keep(const Release& release, UpdateTaskContext& context) {
    auto file = download_package(release, context.http, context.system);
    if (!file) return make_error(file.error());
    if (auto verified = verify_package(*file, release, context.config, context.system); !verified) {
        // Nothing else holds this path yet, so a rejected package has to go before the error is
        // returned.
        context.system.remove_file(*file);
        return make_error(verified.error());
    }
    if (auto replaced = context.state.store(PendingUpdate{release, *file})) context.system.remove_file(replaced->file);
    return {};
}

// Diagnostics are one line each, whatever a lower layer put in its message.
std::string one_line(std::string text) {
    // Each character is replaced one for one, so "\r\n" becomes two spaces.
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// Called after the update is stored, so a listener that reacts to the event at once can find it in
// the slot. A failed notification is ignored and the update stays pending.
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
    // The view borrows the response's bytes, so the response must stay alive while the manifest is
    // parsed.
    std::string_view text(reinterpret_cast<const char*>(response->body.data()), response->body.size());
    auto release = parse_manifest(text, config.platform);
    if (!release) return make_error(release.error());
    auto newer = is_newer(release->version, config.current_version);
    if (!newer) return make_error(newer.error());
    // Success with an empty optional means "nothing newer", which callers must keep apart from an
    // error.
    if (!*newer) return std::optional<Release>{};
    return std::optional<Release>{std::move(*release)};
}

Result<std::filesystem::path> download_package(const Release& release, HttpClient& http, InstallSystem& system) {
    if (!update_url_allowed(release.url)) return make_error("Update URLs must use HTTPS: " + release.url);
    auto download = http.download(release.url, "application/octet-stream", system.temp_directory());
    if (!download) return make_error(download.error());
    if (!success_status(download->status) || !download->file) {
        // An error status can still come with a file, which the caller would never learn about.
        if (download->file) system.remove_file(*download->file);
        return make_error("Download request failed with status: " + std::to_string(download->status));
    }
    return *download->file;
}

Result<PackageFormat> verify_package(const std::filesystem::path& file, const Release& release,
                                     const UpdateConfig& config, InstallSystem& system) {
    auto verifier = MinisignVerifier::start(release.signature, config.public_key);
    if (!verifier) return make_error(verifier.error());
    Sha256 digest;
    std::vector<uint8_t> first_bytes;
    // One pass over the file feeds the signature check, the digest and the format detection, so
    // all three judge the same bytes.
    auto read = system.read_file(file, [&](std::span<const uint8_t> chunk) {
        verifier->update(chunk);
        digest.update(chunk);
        // Takes only what is still lacking, even across small chunks. If 8 bytes were wanted,
        // chunks of 5 and 10 would give 5 and then 3, and later chunks 0.
        size_t wanted = std::min(PACKAGE_MAGIC_BYTES - first_bytes.size(), chunk.size());
        first_bytes.insert(first_bytes.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(wanted));
    });
    if (!read) return make_error(read.error());
    auto comment = verifier->finish();
    if (!comment) return make_error(comment.error());
    // The claims come from the comment that finish() returns, so they are not parsed unless the
    // signature check has succeeded.
    auto claims = parse_release_claims(*comment);
    if (!claims) return make_error(claims.error());
    std::string sha256 = digest.hex();
    if (auto checked =
            check_release_claims(*claims, {config.platform, release.version, config.current_version, sha256});
        !checked) {
        return make_error(checked.error());
    }
    return package_format(first_bytes);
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

// The interval counts from the end of a cycle, and the outcome is ignored, so a failed check is
// simply tried again after the next wait.
void run_update_loop(UpdateTaskContext& context, Clock& clock, const std::function<bool()>& keep_running) {
    clock.sleep_for(FIRST_CHECK_DELAY);
    while (keep_running()) {
        run_update_cycle(context);
        clock.sleep_for(CHECK_INTERVAL);
    }
}

}  // namespace tavrel
