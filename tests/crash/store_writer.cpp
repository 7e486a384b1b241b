// Writes to the host store through its own routines, without end, and reports
// each write on standard output ("<seq>\n") once the routine has returned
// success: the harness kills this process at some point and then checks that
// every reported write is in the file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "crash/crash_writes.h"
#include "store/host_store.h"

namespace {

using namespace tavrel;
using namespace tavrel::crash;

Status write(HostStore& store, uint64_t seq) {
    const std::string n = std::to_string(seq);
    switch (seq % WRITE_KINDS) {
        case 0: return store.save_settings(Settings{"Alt+N", n, seq % 2 == 0, {}});
        case 1: return store.set_binding(game_id(0), "p" + n + ".exe");
        case 2:
            return store.save_overlay_geometry("kill", static_cast<int32_t>(seq), -static_cast<int32_t>(seq), 640, 480);
        case 3: return store.store_overlay_selection("kill", "f" + n, "n" + n);
        case 4: {
            std::vector<GameIn> games;
            for (int i = 0; i < GAME_COUNT; ++i)
                games.push_back({game_id(i), game_name(seq, i), {"game" + n + ".exe"}});
            return store.replace_games(games);
        }
        default: return store.write_settings({{"kill.a", n}, {"kill.b", n}});
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tavrel_store_writer <data dir> <first sequence number>\n";
        return 2;
    }
    auto store = HostStore::open(argv[1]);
    if (!store) {
        std::cerr << store.error() << '\n';
        return 1;
    }
    for (uint64_t seq = std::strtoull(argv[2], nullptr, 10);; ++seq) {
        if (auto written = write(**store, seq); !written) {
            std::cerr << "write " << seq << ": " << written.error() << '\n';
            return 1;
        }
        const std::string ack = std::to_string(seq) + "\n";
        if (::write(STDOUT_FILENO, ack.data(), ack.size()) != static_cast<ssize_t>(ack.size())) return 1;
    }
}
