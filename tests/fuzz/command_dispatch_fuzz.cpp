// Every host command with arbitrary arguments, through the registry the app
// uses, over a real store in a throw-away directory and fakes for the rest.
// The arguments are either JSON text as a page would send it, or an object
// holding the command's own argument names with values of any type.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <utility>
#include <vector>

#include "fakes/host_command_rig.h"
#include "fuzz_input.h"

namespace {

using namespace tavrel;

// The rig with its commands' argument names, read once.
struct Host {
    fakes::HostCommandRig rig;
    std::vector<std::pair<std::string, std::vector<std::string>>> described;

    Host() {
        const Json description = rig.commands.describe();
        for (const auto& [name, arguments] : description.items())
            described.emplace_back(name, arguments.get<std::vector<std::string>>());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Host host;
    FuzzedDataProvider in(data, size);
    const auto& [name, arguments] = host.described[in.ConsumeIntegralInRange<size_t>(0, host.described.size() - 1)];
    Json args;
    if (in.ConsumeBool()) {
        args = Json::object();
        for (const auto& argument : arguments) {
            if (in.ConsumeIntegralInRange(0, 7) != 0) args[argument] = fuzz::json_value(in);
        }
    } else {
        args = Json::parse(in.ConsumeRemainingBytesAsString(), nullptr, false);
        if (args.is_discarded()) return 0;
    }
    // Any answer is fine; what is checked is that none crashes or misbehaves.
    (void)host.rig.commands.dispatch(name, args);
    return 0;
}
