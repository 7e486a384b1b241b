// Game matching over arbitrary executable names, window titles, bindings and
// catalogue and directory entries. Names are drawn from a small pool so that
// matches happen; every running game reported must come from the inputs.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/unicode.h"
#include "processes/fold_name.h"
#include "processes/match.h"

namespace {

using namespace tavrel;

// A name from the pool or a fresh one.
std::string name_from(FuzzedDataProvider& in, const std::vector<std::string>& pool) {
    return in.ConsumeBool() ? pool[in.ConsumeIntegralInRange<size_t>(0, pool.size() - 1)]
                            : in.ConsumeRandomLengthString(24);
}

std::vector<std::string> names_from(FuzzedDataProvider& in, const std::vector<std::string>& pool) {
    std::vector<std::string> names;
    for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n) names.push_back(name_from(in, pool));
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::vector<std::string> pool;
    for (int n = in.ConsumeIntegralInRange(1, 4); n > 0; --n) pool.push_back(in.ConsumeRandomLengthString(24));
    (void)fold_name(pool.front());

    std::vector<ProcessEntry> processes;
    for (int n = in.ConsumeIntegralInRange(0, 6); n > 0; --n)
        processes.push_back({in.ConsumeIntegralInRange<uint32_t>(1, 8), sanitize_utf8(name_from(in, pool))});
    std::vector<WindowInfo> windows;
    for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n)
        windows.push_back({name_from(in, pool), in.ConsumeIntegral<WindowHandle>(), in.ConsumeIntegral<int64_t>(),
                           in.ConsumeIntegralInRange<uint32_t>(0, 8)});
    std::vector<GameBinding> bindings;
    for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n)
        bindings.push_back({in.ConsumeRandomLengthString(12), in.ConsumeRandomLengthString(12), names_from(in, pool),
                            in.ConsumeBool()});
    std::vector<CatalogEntry> catalog;
    for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n)
        catalog.push_back({in.ConsumeRandomLengthString(12), in.ConsumeRandomLengthString(12), names_from(in, pool)});
    std::vector<TwitchEntry> twitch;
    for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n)
        twitch.push_back({in.ConsumeRandomLengthString(12), name_from(in, pool)});

    const auto running = match_running_games(build_process_snapshot(processes), windows, bindings, catalog, twitch,
                                             in.ConsumeIntegralInRange<uint32_t>(0, 8));
    for (const auto& game : running) {
        bool known = false;
        for (const auto& binding : bindings) known |= game.key == binding.game_id;
        for (const auto& entry : catalog) known |= game.key == "catalog:" + entry.slug;
        for (const auto& entry : twitch) known |= game.key == "twitch:" + entry.id;
        if (!known) std::abort();
    }
    return 0;
}
