// The executable name read from /proc texts: the NUL-separated command line,
// the exe link's target and the kernel's short name, all arbitrary bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "common/unicode.h"
#include "proc_process_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string comm = in.ConsumeRandomLengthString(32);
    const std::string exe = in.ConsumeRandomLengthString(256);
    const std::string cmdline = in.ConsumeRemainingBytesAsString();
    const std::string name = tavrel::executable_name_from(cmdline, exe, comm);
    // The name is shown to the player and stored: always valid UTF-8.
    if (tavrel::sanitize_utf8(name) != name) std::abort();
    return 0;
}
