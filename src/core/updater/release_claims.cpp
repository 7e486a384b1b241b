/*
 * Reads the claims in a signature's trusted comment and compares them with what the updater
 * expects. parse_release_claims extracts the three required fields, check_release_claims returns
 * the first disagreement as an error, and Sha256 produces the digest text in the form the claims
 * use. The comment must already have been verified, since nothing here checks a signature.
 */
#include "updater/release_claims.h"

#include <array>
#include <optional>

#include "updater/semver.h"

namespace tavrel {
namespace {

// The colon must follow the key directly, so "versions:1" does not match "version", while a value
// may itself contain colons. On a duplicate the last value is returned and `repeated` is set; it
// is never reset, so one flag serves several lookups.
std::optional<std::string> field(std::string_view comment, std::string_view key, bool& repeated) {
    std::optional<std::string> found;
    while (!comment.empty()) {
        size_t end = comment.find('\t');
        std::string_view part = comment.substr(0, end);
        if (part.size() > key.size() && part.starts_with(key) && part[key.size()] == ':') {
            if (found) repeated = true;
            found = std::string(part.substr(key.size() + 1));
        }
        if (end == std::string_view::npos) break;
        comment.remove_prefix(end + 1);
    }
    return found;
}

}  // namespace

Result<ReleaseClaims> parse_release_claims(std::string_view trusted_comment) {
    bool repeated = false;
    auto version = field(trusted_comment, "version", repeated);
    auto platform = field(trusted_comment, "platform", repeated);
    auto sha256 = field(trusted_comment, "sha256", repeated);
    const auto missing = [](const std::optional<std::string>& value) { return !value || value->empty(); };
    // An empty value such as "version:" counts as missing, and a repeated field is refused because
    // it would leave open which value was meant.
    if (missing(version) || missing(platform) || missing(sha256) || repeated) {
        return make_error("The update's signature does not name its version, platform and digest");
    }
    return ReleaseClaims{*version, *platform, *sha256};
}

Status check_release_claims(const ReleaseClaims& claims, const ReleaseExpectation& expected) {
    if (claims.platform != expected.platform) {
        return make_error("The update is signed for " + claims.platform + ", not for " +
                          std::string(expected.platform));
    }
    // The digests are compared as text, so both must be lowercase hex.
    if (claims.sha256 != expected.sha256) return make_error("The update's signed digest does not match its content");
    auto signed_version = parse_semver(claims.version);
    if (!signed_version) return make_error(signed_version.error());
    auto running = parse_semver(expected.running_version);
    if (!running) return make_error(running.error());
    // Equal precedence is refused along with older versions: 1.2.3+5 does not replace 1.2.3,
    // because build metadata does not count.
    if (compare_semver(*signed_version, *running) <= 0) {
        return make_error("The update's signed version " + claims.version + " is not newer than " +
                          std::string(expected.running_version));
    }
    // This comparison is on the exact text, so "v1.3.0" and "1.3.0" differ here although both
    // parse to the same version.
    if (claims.version != expected.announced_version) {
        return make_error("The release manifest announces " + std::string(expected.announced_version) +
                          " but the update is signed as " + claims.version);
    }
    return {};
}

Sha256::Sha256() { crypto_hash_sha256_init(&state_); }

void Sha256::update(std::span<const uint8_t> chunk) { crypto_hash_sha256_update(&state_, chunk.data(), chunk.size()); }

// Finalising ends the hash state, so this is called once, after the last update.
std::string Sha256::hex() {
    std::array<uint8_t, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&state_, digest.data());
    // sodium_bin2hex also writes a terminating zero, so 32 bytes need 65 characters; pop_back
    // drops the zero and leaves 64.
    std::string text(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), digest.data(), digest.size());
    text.pop_back();
    return text;
}

}  // namespace tavrel
