/*
 * Checks minisign verification against real signatures made by the command-line tool, both in a
 * single call and fed in pieces through a verifier. The parameterised tests run once per signature
 * algorithm; two further tests fix the algorithm or take the default. The rejection tests pair one
 * bad part with otherwise genuine input, so the expected error text shows which check refused it.
 * The keys are shared by the whole suite, and tests only read them.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include "core/updater/minisign_tool.h"
#include "updater/minisign.h"

namespace tavrel::testing {
namespace {

class MinisignVerify : public TwoKeySuite {
protected:
    const std::vector<uint8_t> installer_ = bytes_of("MZ pretend installer \x01\x02\x03");
};

TEST_P(MinisignVerify, AcceptsTheSignedBytesAndAnswersTheTrustedComment) {
    auto comment =
        verify_minisign(installer_, key_->sign(installer_, GetParam(), "version:0.3.0"), key_->public_key_base64());
    ASSERT_TRUE(comment.ok()) << comment.error();
    EXPECT_EQ(*comment, "version:0.3.0");
}

TEST_P(MinisignVerify, ContentInPiecesVerifiesAsAWhole) {
    std::string signature = key_->sign(installer_, GetParam());
    auto verifier = MinisignVerifier::start(signature, key_->public_key_base64());
    ASSERT_TRUE(verifier.ok()) << verifier.error();
    std::span<const uint8_t> content(installer_);
    // The pieces are 5 bytes, 0 bytes and the rest. An empty piece must not disturb the running
    // state, and the places where the content is cut must not affect the result.
    verifier->update(content.first(5));
    verifier->update(content.subspan(5, 0));
    verifier->update(content.subspan(5));
    EXPECT_TRUE(verifier->finish().ok());

    // A second verifier on the same signature sees all but the last byte, so a truncated download
    // has to fail at finish().
    auto shortened = MinisignVerifier::start(signature, key_->public_key_base64());
    shortened->update(content.first(content.size() - 1));
    EXPECT_EQ(shortened->finish().error(), "The update's signature does not match its content");
}

TEST_P(MinisignVerify, RejectsTamperedBytes) {
    std::string signature = key_->sign(installer_, GetParam());
    auto tampered = installer_;
    // Turns the last byte from 0x03 into 0x02 and keeps the length. The longer copy below tests an
    // appended zero byte instead.
    tampered.back() ^= 0x01;
    auto status = verify_minisign(tampered, signature, key_->public_key_base64());
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "The update's signature does not match its content");
    auto longer = installer_;
    longer.push_back(0);
    EXPECT_FALSE(verify_minisign(longer, signature, key_->public_key_base64()).ok());
}

TEST_P(MinisignVerify, RejectsAnotherKeysSignature) {
    auto status = verify_minisign(installer_, other_key_->sign(installer_, GetParam()), key_->public_key_base64());
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "The update was signed with a different key than the one this build trusts");
}

TEST_P(MinisignVerify, RejectsAnAlteredTrustedComment) {
    // The signature over the content is still genuine here. What stops matching is minisign's
    // second signature, which covers the trusted comment, hence an error of its own.
    std::string signature = with_forged_trusted_comment(key_->sign(installer_, GetParam()));
    auto status = verify_minisign(installer_, signature, key_->public_key_base64());
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "The update signature's trusted comment has been altered");
}

INSTANTIATE_TEST_SUITE_P(BothAlgorithms, MinisignVerify,
                         ::testing::Values(SignatureAlgorithm::prehashed, SignatureAlgorithm::legacy),
                         [](const auto& info) {
                             return info.param == SignatureAlgorithm::prehashed ? "Prehashed" : "Legacy";
                         });

// TEST_F runs this once without a parameter, so GetParam() must not be called in the body.
TEST_F(MinisignVerify, PrehashedSignatureCannotPassAsLegacy) {
    // Flipping the algorithm tag makes the signature cover different bytes.
    std::string signature =
        edit_signature_file(key_->sign(installer_, SignatureAlgorithm::prehashed), [](std::string& text) {
            // The signature is on the second line, after the untrusted comment.
            auto line = text.find('\n') + 1;
            std::string encoded = text.substr(line, text.find('\n', line) - line);
            std::vector<uint8_t> raw(encoded.size());
            size_t length = 0;
            sodium_base642bin(raw.data(), raw.size(), encoded.data(), encoded.size(), nullptr, &length, nullptr,
                              sodium_base64_VARIANT_ORIGINAL);
            raw.resize(length);
            // The first two bytes are the algorithm tag: "ED" marks a prehashed signature, "Ed" a
            // legacy one.
            raw[1] = 'd';
            text.replace(line, encoded.size(), base64_of(raw));
        });
    EXPECT_FALSE(verify_minisign(installer_, signature, key_->public_key_base64()).ok());
}

TEST_F(MinisignVerify, RejectsMalformedInput) {
    std::string good_signature = key_->sign(installer_);
    std::string good_key = key_->public_key_base64();
    EXPECT_EQ(verify_minisign(installer_, good_signature, "not base64!").error(),
              "The update public key is not a valid minisign public key");
    // Valid Base64 this time, but the decoded text has no second line to hold the key.
    EXPECT_EQ(verify_minisign(installer_, good_signature, base64_of(bytes_of("one line"))).error(),
              "The update public key is not a valid minisign public key");
    EXPECT_EQ(verify_minisign(installer_, "%%%", good_key).error(),
              "The update signature is not a valid minisign signature");
    EXPECT_EQ(verify_minisign(installer_, "", good_key).error(),
              "The update signature is not a valid minisign signature");
    std::string no_trusted = edit_signature_file(good_signature, [](std::string& text) {
        // The label is 17 characters long, and the + 1 skips the newline, so the line structure
        // survives and only the label is wrong.
        text.replace(text.find("\ntrusted comment: ") + 1, 17, "distrust comment: ");
    });
    EXPECT_EQ(verify_minisign(installer_, no_trusted, good_key).error(),
              "The update signature is not a valid minisign signature");
}

}  // namespace
}  // namespace tavrel::testing
