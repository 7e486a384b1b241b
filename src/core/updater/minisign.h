#pragma once
// Minisign signatures checked with libsodium.
#include <sodium.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tavrel {

// Checks content given in pieces (a file read chunk by chunk) against a
// minisign signature. `public_key_base64` is the Base64 text of the whole
// public-key file; `signature_base64` the Base64 text of the whole signature
// file. Both algorithms are accepted: "ED" (BLAKE2b-512 of the content is
// signed, so the content is never held) and the legacy "Ed" (the content
// itself is signed and is kept until `finish`). The key ids must match, and
// the global signature must cover the signature and its trusted comment.
class MinisignVerifier {
public:
    // Fails when the key or the signature cannot be read, or the signature
    // names another key.
    static Result<MinisignVerifier> start(std::string_view signature_base64, std::string_view public_key_base64);

    void update(std::span<const uint8_t> chunk);
    // The trusted comment, once the content and the comment are both proven.
    Result<std::string> finish();

private:
    MinisignVerifier() = default;

    bool prehashed_ = false;
    std::array<uint8_t, crypto_sign_PUBLICKEYBYTES> key_{};
    std::array<uint8_t, crypto_sign_BYTES> signature_{};
    std::string trusted_comment_;
    std::array<uint8_t, crypto_sign_BYTES> global_signature_{};
    crypto_generichash_state hash_{};
    std::vector<uint8_t> legacy_content_;
};

// The same for content held in memory: the verified trusted comment.
Result<std::string> verify_minisign(std::span<const uint8_t> bytes, std::string_view signature_base64,
                                    std::string_view public_key_base64);

}  // namespace tavrel
