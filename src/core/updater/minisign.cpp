/*
 * Checks a minisign signature in two steps: the content against the main signature, then that
 * signature plus its trusted comment against the global one. MinisignVerifier::start decodes the
 * key and signature files and copies what is needed into the verifier; update takes the content in
 * order, and finish gives the verdict once. verify_minisign runs the same three calls over a
 * single buffer. Key and signature are Base64 twice over: the whole file is encoded, and so are
 * the binary lines inside it.
 */
#include "updater/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tavrel {
namespace {

constexpr size_t KEY_ID_BYTES = 8;
constexpr std::string_view TRUSTED_PREFIX = "trusted comment: ";

struct PublicKey {
    std::array<uint8_t, KEY_ID_BYTES> key_id{};
    std::array<uint8_t, crypto_sign_PUBLICKEYBYTES> key{};
};

struct Signature {
    bool prehashed = false;
    std::array<uint8_t, KEY_ID_BYTES> key_id{};
    std::array<uint8_t, crypto_sign_BYTES> signature{};
    std::string trusted_comment;
    std::array<uint8_t, crypto_sign_BYTES> global_signature{};
};

// sodium_init returns 1 when the library was already initialised, so only a negative value is a
// failure. The static keeps the first outcome for later calls.
bool sodium_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<std::vector<uint8_t>> decode_base64(std::string_view text) {
    // Four characters hold at most three bytes, and the extra three cover a remainder: 10
    // characters get a buffer of 9. It is cut to the decoded length below.
    std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
    size_t length = 0;
    const char* end = nullptr;
    // Whitespace is skipped, so wrapped text decodes too. Given an `end` pointer, libsodium
    // reports where it stopped instead of failing on trailing characters, hence the comparison
    // with the end of the text.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

// The lines are views into `text`, whose owner must outlive them. "a\r\nb\n" gives "a" and "b":
// the last newline adds no empty line, but blank lines in between are kept and count towards the
// positions the parsers use.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::optional<std::string> decode_text(std::string_view base64) {
    auto bytes = decode_base64(base64);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

Result<PublicKey> parse_public_key(std::string_view public_key_base64) {
    auto invalid = make_error("The update public key is not a valid minisign public key");
    auto file = decode_text(public_key_base64);
    if (!file) return invalid;
    auto lines = lines_of(*file);
    if (lines.size() < 2) return invalid;
    auto raw = decode_base64(lines[1]);
    // The first line is a comment and is not examined. The second must decode to 42 bytes: 2 for
    // the algorithm, 8 for the key id and 32 for the key. The size test comes first, so the two
    // index reads stay in range.
    if (!raw || raw->size() != 2 + KEY_ID_BYTES + crypto_sign_PUBLICKEYBYTES || (*raw)[0] != 'E' || (*raw)[1] != 'd') {
        return invalid;
    }
    PublicKey key;
    std::copy_n(raw->begin() + 2, KEY_ID_BYTES, key.key_id.begin());
    std::copy_n(raw->begin() + 2 + KEY_ID_BYTES, key.key.size(), key.key.begin());
    return key;
}

Result<Signature> parse_signature(std::string_view signature_base64) {
    auto invalid = make_error("The update signature is not a valid minisign signature");
    auto file = decode_text(signature_base64);
    if (!file) return invalid;
    auto lines = lines_of(*file);
    if (lines.size() < 4 || !lines[2].starts_with(TRUSTED_PREFIX)) return invalid;
    auto raw = decode_base64(lines[1]);
    auto global = decode_base64(lines[3]);
    // The signature line is 2 + 8 + 64 = 74 bytes and the global signature 64. These exact sizes
    // are what the fixed-size copies below rely on.
    if (!raw || raw->size() != 2 + KEY_ID_BYTES + crypto_sign_BYTES || !global || global->size() != crypto_sign_BYTES) {
        return invalid;
    }
    Signature signature;
    if ((*raw)[0] != 'E' || ((*raw)[1] != 'D' && (*raw)[1] != 'd')) {
        return make_error("The update signature uses an unsupported algorithm");
    }
    signature.prehashed = (*raw)[1] == 'D';
    std::copy_n(raw->begin() + 2, KEY_ID_BYTES, signature.key_id.begin());
    std::copy_n(raw->begin() + 2 + KEY_ID_BYTES, crypto_sign_BYTES, signature.signature.begin());
    signature.trusted_comment = std::string(lines[2].substr(TRUSTED_PREFIX.size()));
    std::copy(global->begin(), global->end(), signature.global_signature.begin());
    return signature;
}

// `signature` must span 64 bytes, because its length is not passed on to libsodium; the callers
// pass arrays of that size.
bool ed25519_valid(std::span<const uint8_t> signature, std::span<const uint8_t> message,
                   const std::array<uint8_t, crypto_sign_PUBLICKEYBYTES>& key) {
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.data()) == 0;
}

}  // namespace

Result<MinisignVerifier> MinisignVerifier::start(std::string_view signature_base64,
                                                 std::string_view public_key_base64) {
    if (!sodium_ready()) return make_error("The signature library could not be initialised");
    auto key = parse_public_key(public_key_base64);
    if (!key) return make_error(key.error());
    auto signature = parse_signature(signature_base64);
    if (!signature) return make_error(signature.error());
    // A differing id gets its own message instead of a later mismatch in finish. Equal ids prove
    // nothing yet, as the id is only a label stored beside the key.
    if (signature->key_id != key->key_id) {
        return make_error("The update was signed with a different key than the one this build trusts");
    }
    MinisignVerifier verifier;
    verifier.prehashed_ = signature->prehashed;
    verifier.key_ = key->key;
    verifier.signature_ = signature->signature;
    verifier.trusted_comment_ = std::move(signature->trusted_comment);
    verifier.global_signature_ = signature->global_signature;
    // No key and the 64-byte output length make this BLAKE2b-512. finish must ask for the same
    // length, or the digest would not be the one that was signed.
    crypto_generichash_init(&verifier.hash_, nullptr, 0, crypto_generichash_BYTES_MAX);
    return verifier;
}

void MinisignVerifier::update(std::span<const uint8_t> chunk) {
    if (prehashed_) {
        crypto_generichash_update(&hash_, chunk.data(), chunk.size());
    } else {
        // Memory grows with the size of the content in this mode, since Ed25519 needs the whole
        // message at once.
        legacy_content_.insert(legacy_content_.end(), chunk.begin(), chunk.end());
    }
}

Result<std::string> MinisignVerifier::finish() {
    bool content_valid = false;
    if (prehashed_) {
        std::array<uint8_t, crypto_generichash_BYTES_MAX> digest{};
        // This ends the hash state, so neither update nor finish may follow on this verifier.
        crypto_generichash_final(&hash_, digest.data(), digest.size());
        content_valid = ed25519_valid(signature_, digest, key_);
    } else {
        content_valid = ed25519_valid(signature_, legacy_content_, key_);
        // Swapping with an empty vector gives the buffer's memory back at once, where clear()
        // would keep the capacity.
        std::vector<uint8_t>().swap(legacy_content_);
    }
    if (!content_valid) return make_error("The update's signature does not match its content");

    // The global message is the 64 signature bytes followed by the comment without its "trusted
    // comment: " prefix; a 20-character comment makes 84 bytes. Including the signature ties the
    // comment to this content, so it cannot be moved to another release.
    std::vector<uint8_t> global_message(signature_.begin(), signature_.end());
    global_message.insert(global_message.end(), trusted_comment_.begin(), trusted_comment_.end());
    if (!ed25519_valid(global_signature_, global_message, key_)) {
        return make_error("The update signature's trusted comment has been altered");
    }
    return trusted_comment_;
}

Result<std::string> verify_minisign(std::span<const uint8_t> bytes, std::string_view signature_base64,
                                    std::string_view public_key_base64) {
    auto verifier = MinisignVerifier::start(signature_base64, public_key_base64);
    if (!verifier) return make_error(verifier.error());
    verifier->update(bytes);
    return verifier->finish();
}

}  // namespace tavrel
