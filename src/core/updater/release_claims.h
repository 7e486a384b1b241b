#pragma once
// What a release's signature vouches for. The release script writes the
// version, the platform key and the package's SHA-256 into the signature's
// trusted comment ("timestamp:…\tfile:…\tversion:1.2.3\tplatform:linux-x86_64\t
// sha256:<hex>"), which the global signature covers; the manifest around the
// signature is not signed, so these claims are what an install relies on.
#include <sodium.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tavrel {

struct ReleaseClaims {
    std::string version;
    std::string platform;
    std::string sha256;  // lowercase hex
};

// Reads the tab-separated "key:value" fields; other fields are ignored.
Result<ReleaseClaims> parse_release_claims(std::string_view trusted_comment);

// What the downloaded package must match: the platform this build updates
// from, the version the manifest announced, the running version (the signed
// version must be strictly newer) and the file's digest.
struct ReleaseExpectation {
    std::string_view platform;
    std::string_view announced_version;
    std::string_view running_version;
    std::string_view sha256;
};
Status check_release_claims(const ReleaseClaims& claims, const ReleaseExpectation& expected);

// SHA-256 of content given in pieces, as lowercase hex.
class Sha256 {
public:
    Sha256();
    void update(std::span<const uint8_t> chunk);
    std::string hex();

private:
    crypto_hash_sha256_state state_{};
};

}  // namespace tavrel
