#pragma once
// What the crash writers write and how the harness checks it afterwards. Each
// write carries a sequence number; write n is of kind n % WRITE_KINDS, and
// every value a write stores is derived from n, so a half-written record shows
// as two different numbers.
#include <cstdint>
#include <string>

namespace tavrel::crash {

// settings, binding, overlay geometry, overlay selection, game list, two keys at once
constexpr uint64_t WRITE_KINDS = 6;
constexpr int GAME_COUNT = 5;

inline std::string game_id(int index) { return "g" + std::to_string(index); }
inline std::string game_name(uint64_t seq, int index) {
    return "gen " + std::to_string(seq) + " #" + std::to_string(index);
}

}  // namespace tavrel::crash
