#pragma once
// Keys and signatures made at test time with the minisign command-line tool.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/temp_dir.h"

namespace tavrel::testing {

std::vector<uint8_t> read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::span<const uint8_t> bytes);
std::vector<uint8_t> bytes_of(const std::string& text);
std::string base64_of(std::span<const uint8_t> bytes);

// Decodes a Base64 signature file, lets `edit` change its text, encodes it again.
std::string edit_signature_file(const std::string& signature_base64, const std::function<void(std::string&)>& edit);

// The trusted comment the release script writes.
std::string release_comment(const std::string& version, const std::string& platform, std::span<const uint8_t> bytes);

// A signature whose trusted comment was changed after signing.
std::string with_forged_trusted_comment(const std::string& signature_base64);

enum class SignatureAlgorithm { prehashed, legacy };

// An unencrypted minisign key pair in its own temp dir.
class MinisignKey {
public:
    MinisignKey();
    // Base64 text of the public-key file, the form the build is configured with.
    std::string public_key_base64() const;
    const std::filesystem::path& public_key_file() const { return public_file_; }
    // Base64 text of the signature file for `bytes`, with minisign's own
    // trusted comment unless one is given.
    std::string sign(std::span<const uint8_t> bytes, SignatureAlgorithm algorithm = SignatureAlgorithm::prehashed,
                     const std::string& trusted_comment = "") const;
    // Signs a package as the release script does: the trusted comment names
    // `version`, `platform` and the SHA-256 of `bytes`.
    std::string sign_release(std::span<const uint8_t> bytes, const std::string& version,
                             const std::string& platform = "linux-x86_64",
                             SignatureAlgorithm algorithm = SignatureAlgorithm::prehashed) const;
    // Signs a file in place, leaving `file`.minisig beside it.
    void sign_file(const std::filesystem::path& file, SignatureAlgorithm algorithm,
                   const std::string& trusted_comment = "") const;

private:
    fakes::TempDir dir_;
    std::filesystem::path public_file_;
    std::filesystem::path secret_file_;
};

// A suite run once per signature algorithm, with two keys made once for the
// whole suite (making a key runs the minisign tool).
class TwoKeySuite : public ::testing::TestWithParam<SignatureAlgorithm> {
protected:
    static void SetUpTestSuite() {
        key_ = new MinisignKey();
        other_key_ = new MinisignKey();
    }
    static void TearDownTestSuite() {
        delete key_;
        delete other_key_;
    }
    static inline MinisignKey* key_ = nullptr;
    static inline MinisignKey* other_key_ = nullptr;
};

}  // namespace tavrel::testing
