/*
 * Parses version texts strictly and orders the results. parse_semver cuts the text from the right,
 * build metadata first, then the pre-release, then the three core numbers, and checks every piece.
 * compare_semver relies on those checks: its numeric comparison holds only because identifiers
 * with leading zeros were refused.
 */
#include "updater/semver.h"

#include <algorithm>
#include <charconv>

namespace tavrel {
namespace {

bool is_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

bool has_leading_zero(std::string_view digits) { return digits.size() > 1 && digits.front() == '0'; }

// There is always at least one part, and empty ones are kept: "1..2" gives "1", "" and "2". The
// callers' checks then reject the empty part, which is how doubled or trailing separators are
// caught.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t pos; (pos = text.find(separator, start)) != std::string_view::npos; start = pos + 1) {
        parts.push_back(text.substr(start, pos - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

bool parse_number(std::string_view digits, uint64_t& out) {
    if (!is_digits(digits) || has_leading_zero(digits)) return false;
    // from_chars reports a number beyond 64 bits as an error, so 18446744073709551616 is refused
    // instead of wrapping round.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return error == std::errc{} && end == digits.data() + digits.size();
}

// Numbers are compared as text, so their length has no limit: "9" is below "10" because it is
// shorter, and with equal lengths text order is numeric order.
int compare_identifier(const std::string& a, const std::string& b) {
    bool a_numeric = is_digits(a);
    bool b_numeric = is_digits(b);
    if (a_numeric && b_numeric) {
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;  // no leading zeros
        return a.compare(b);
    }
    if (a_numeric != b_numeric) return a_numeric ? -1 : 1;
    return a.compare(b);
}

int sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
    auto invalid = [&] { return make_error("Invalid version: \"" + std::string(text) + "\""); };
    std::string_view rest = text;
    if (!rest.empty() && rest.front() == 'v') rest.remove_prefix(1);

    SemVer version;
    // The plus is looked for before the dash because build metadata may contain dashes: in
    // "1.0.0+a-b" there is no pre-release.
    if (size_t plus = rest.find('+'); plus != std::string_view::npos) {
        std::string_view build = rest.substr(plus + 1);
        for (auto part : split(build, '.')) {
            if (!is_identifier(part)) return invalid();
        }
        version.build = std::string(build);
        rest = rest.substr(0, plus);
    }
    // Only the first dash separates; later ones belong to identifiers, so "1.0.0-rc-1.2" has
    // "rc-1" and "2". A leading zero is refused in "01" but allowed in "0a", which is not a
    // number.
    if (size_t dash = rest.find('-'); dash != std::string_view::npos) {
        for (auto part : split(rest.substr(dash + 1), '.')) {
            if (!is_identifier(part) || (is_digits(part) && has_leading_zero(part))) return invalid();
            version.pre_release.emplace_back(part);
        }
        rest = rest.substr(0, dash);
    }
    auto core = split(rest, '.');
    if (core.size() != 3 || !parse_number(core[0], version.major) || !parse_number(core[1], version.minor) ||
        !parse_number(core[2], version.patch)) {
        return invalid();
    }
    return version;
}

int compare_semver(const SemVer& a, const SemVer& b) {
    if (a.major != b.major) return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
    if (a.pre_release.empty() || b.pre_release.empty()) {
        // For 1.0.0 against 1.0.0-rc this is 1 - 0, so the release ranks higher; two releases give
        // 0.
        return static_cast<int>(a.pre_release.empty()) - static_cast<int>(b.pre_release.empty());
    }
    size_t shared = std::min(a.pre_release.size(), b.pre_release.size());
    for (size_t i = 0; i < shared; ++i) {
        if (int order = compare_identifier(a.pre_release[i], b.pre_release[i])) return sign(order);
    }
    // The shared identifiers are equal here, so length decides: "alpha" ranks below "alpha.1".
    if (a.pre_release.size() == b.pre_release.size()) return 0;
    return a.pre_release.size() < b.pre_release.size() ? -1 : 1;
}

}  // namespace tavrel
