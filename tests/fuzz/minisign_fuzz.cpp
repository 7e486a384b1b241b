// Minisign public keys, signatures and verification over arbitrary files:
// the key and the signature arrive as Base64 text, the content in pieces.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "updater/minisign.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (sodium_init() < 0) std::abort();
    FuzzedDataProvider in(data, size);
    const std::string key = in.ConsumeRandomLengthString(256);
    const std::string signature = in.ConsumeRandomLengthString(512);
    const std::vector<uint8_t> content = in.ConsumeRemainingBytes<uint8_t>();
    auto verifier = tavrel::MinisignVerifier::start(signature, key);
    if (verifier) {
        const size_t half = content.size() / 2;
        verifier->update({content.data(), half});
        verifier->update({content.data() + half, content.size() - half});
        (void)verifier->finish();
    }
    (void)tavrel::verify_minisign(content, signature, key);
    return 0;
}
