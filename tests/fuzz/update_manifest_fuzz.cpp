// The update manifest and its dates, as served by the network.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "updater/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string platform = in.ConsumeRandomLengthString(24);
    const std::string text = in.ConsumeRemainingBytesAsString();
    const auto release = tavrel::parse_manifest(text, platform);
    if (release && release->pub_date) (void)tavrel::parse_rfc3339(*release->pub_date);
    (void)tavrel::parse_rfc3339(text);
    return 0;
}
