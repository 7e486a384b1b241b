#pragma once
// The release manifest served at the update endpoint.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tavrel {

struct Release {
    std::string version;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;  // RFC 3339, as written
    std::string url;                      // the installer
    std::string signature;                // Base64 of the minisign signature file
};

// Reads `version` (or `name`), `notes`, `pub_date` and the download of
// `platform` from `platforms`, falling back to the top-level `url` and
// `signature`. Other members are ignored.
Result<Release> parse_manifest(std::string_view json_text, std::string_view platform);

// Seconds since the Unix epoch of an RFC 3339 date-time ("2026-01-31T12:00:00Z",
// fractions and numeric offsets allowed); nullopt when the text is not one.
std::optional<int64_t> parse_rfc3339(std::string_view text);

}  // namespace tavrel
