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

bool sodium_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<std::vector<uint8_t>> decode_base64(std::string_view text) {
    std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
    size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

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

std::array<uint8_t, crypto_generichash_BYTES_MAX> blake2b_512(std::span<const uint8_t> bytes) {
    std::array<uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), bytes.data(), bytes.size(), nullptr, 0);
    return digest;
}

bool ed25519_valid(std::span<const uint8_t> signature, std::span<const uint8_t> message, const PublicKey& key) {
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.key.data()) == 0;
}

}  // namespace

Status verify_minisign(std::span<const uint8_t> bytes, std::string_view signature_base64,
                       std::string_view public_key_base64) {
    if (!sodium_ready()) return make_error("The signature library could not be initialised");
    auto key = parse_public_key(public_key_base64);
    if (!key) return make_error(key.error());
    auto signature = parse_signature(signature_base64);
    if (!signature) return make_error(signature.error());
    if (signature->key_id != key->key_id) {
        return make_error("The update was signed with a different key than the one this build trusts");
    }
    bool content_valid = signature->prehashed ? ed25519_valid(signature->signature, blake2b_512(bytes), *key)
                                              : ed25519_valid(signature->signature, bytes, *key);
    if (!content_valid) return make_error("The update's signature does not match its content");

    std::vector<uint8_t> global_message(signature->signature.begin(), signature->signature.end());
    global_message.insert(global_message.end(), signature->trusted_comment.begin(), signature->trusted_comment.end());
    if (!ed25519_valid(signature->global_signature, global_message, *key)) {
        return make_error("The update signature's trusted comment has been altered");
    }
    return {};
}

}  // namespace tavrel
