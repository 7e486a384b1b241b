#pragma once
// Semantic versions (MAJOR.MINOR.PATCH[-pre][+build]) and their precedence.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tavrel {

struct SemVer {
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t patch = 0;
    std::vector<std::string> pre_release;  // dot-separated identifiers, empty for a release
    std::string build;                     // ignored for precedence
};

// Accepts an optional leading "v". Errors name the offending text.
Result<SemVer> parse_semver(std::string_view text);

// Precedence: negative, zero or positive. Build metadata is ignored; a
// pre-release ranks below its release; identifiers compare numerically when
// both are numbers, numbers rank below words, and a longer list of equal
// leading identifiers ranks higher.
int compare_semver(const SemVer& a, const SemVer& b);

}  // namespace tavrel
