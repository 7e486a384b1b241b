#pragma once
// Minisign signatures checked with libsodium.
#include <cstdint>
#include <span>
#include <string_view>

#include "common/result.h"

namespace tavrel {

// Verifies `bytes` against a minisign signature. `public_key_base64` is the
// Base64 text of the whole public-key file; `signature_base64` the Base64
// text of the whole signature file. Both algorithms are accepted: "ED"
// (BLAKE2b-512 of the bytes is signed) and the legacy "Ed" (the bytes
// themselves). The key ids must match, and the global signature must cover
// the signature and its trusted comment.
Status verify_minisign(std::span<const uint8_t> bytes, std::string_view signature_base64,
                       std::string_view public_key_base64);

}  // namespace tavrel
