/*
 * Makes real minisign keys and signatures for the tests by running the command-line tool on
 * temporary files. Constructing a MinisignKey creates the key pair; signing writes the bytes to a
 * scratch file, runs the tool and returns the resulting .minisig as Base64. The editing helpers
 * decode that Base64, change the text and encode it again, so a damaged signature needs no secret
 * key. The minisign program must be on the PATH, otherwise run() throws.
 */
#include "core/updater/minisign_tool.h"

#include <sodium.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tavrel::testing {
namespace fs = std::filesystem;
namespace {

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Input comes from /dev/null, so a tool that reads stdin gets end of file instead of waiting.
// Output is discarded, and a non-zero status becomes an exception that fails the test.
void run(const std::string& command) {
    if (std::system((command + " </dev/null >/dev/null 2>&1").c_str()) != 0) {
        throw std::runtime_error("command failed: " + command);
    }
}

}  // namespace

// Stream buffer iterators copy raw bytes without skipping whitespace. A file that cannot be opened
// gives an empty vector.
std::vector<uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is closed on return, so a tool started next sees all the bytes.
void write_file(const fs::path& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::string base64_of(std::span<const uint8_t> bytes) {
    // The length macro counts a terminating NUL: 3 bytes encode to 4 characters, so the buffer
    // holds 5.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();  // the terminating NUL
    return out;
}

std::string edit_signature_file(const std::string& signature_base64, const std::function<void(std::string&)>& edit) {
    std::vector<uint8_t> raw(signature_base64.size());
    size_t length = 0;
    sodium_base642bin(raw.data(), raw.size(), signature_base64.data(), signature_base64.size(), nullptr, &length,
                      nullptr, sodium_base64_VARIANT_ORIGINAL);
    std::string text(raw.begin(), raw.begin() + static_cast<long>(length));
    edit(text);
    return base64_of(bytes_of(text));
}

std::string with_forged_trusted_comment(const std::string& signature_base64) {
    return edit_signature_file(signature_base64, [](std::string& text) {
        // 18 is the newline plus the 17 characters of the label. The replacement ends before the
        // next newline, so the last line keeps the signature made for the old comment.
        size_t comment = text.find("\ntrusted comment: ") + 18;
        text.replace(comment, text.find('\n', comment) - comment, "timestamp:0\tfile:forged");
    });
}

// dir_ is declared before both paths, so it exists when they are built from it. -W leaves the
// secret key without a password, so signing needs no input.
MinisignKey::MinisignKey() : public_file_(dir_.path() / "key.pub"), secret_file_(dir_.path() / "key.sec") {
    run("minisign -G -W -p " + quoted(public_file_) + " -s " + quoted(secret_file_));
}

std::string MinisignKey::public_key_base64() const { return base64_of(read_file(public_file_)); }

void MinisignKey::sign_file(const fs::path& file, SignatureAlgorithm algorithm,
                            const std::string& trusted_comment) const {
    std::string legacy = algorithm == SignatureAlgorithm::legacy ? " -l" : "";
    // Without -t minisign writes its own comment. The quotes keep the tabs of a release comment
    // inside one argument.
    std::string comment = trusted_comment.empty() ? "" : " -t '" + trusted_comment + "'";
    run("minisign -S" + legacy + " -s " + quoted(secret_file_) + " -m " + quoted(file) + comment);
}

std::string MinisignKey::sign(std::span<const uint8_t> bytes, SignatureAlgorithm algorithm,
                              const std::string& trusted_comment) const {
    fakes::TempDir scratch;
    fs::path file = scratch.path() / "installer.bin";
    write_file(file, bytes);
    sign_file(file, algorithm, trusted_comment);
    return base64_of(read_file(file.string() + ".minisig"));
}

// The digest is that of `bytes`, which a caller may choose to differ from the signed content. The
// timestamp is fixed, so equal arguments give an equal comment.
std::string release_comment(const std::string& version, const std::string& platform, std::span<const uint8_t> bytes) {
    std::array<uint8_t, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), bytes.data(), bytes.size());
    std::string hex(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    hex.pop_back();
    return "timestamp:1797000000\tfile:package\tversion:" + version + "\tplatform:" + platform + "\tsha256:" + hex;
}

std::string MinisignKey::sign_release(std::span<const uint8_t> bytes, const std::string& version,
                                      const std::string& platform, SignatureAlgorithm algorithm) const {
    return sign(bytes, algorithm, release_comment(version, platform, bytes));
}

}  // namespace tavrel::testing
