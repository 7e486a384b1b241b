/*
 * Turns the JSON text of a release manifest into a Release for one platform, or into an error that
 * says what was wrong. parse_manifest reads the text members first, has parse_rfc3339 check the
 * date, and lets pick_download choose the url and signature last. The date parser moves one shared
 * position through the text; its helpers advance that position only on success, so the calls must
 * follow the order of the format.
 */
#include "updater/manifest.h"

#include <cctype>

#include "common/json.h"

namespace tavrel {
namespace {

// Reads `count` digits at `pos`, advancing it; -1 when they are not there.
int read_digits(std::string_view text, size_t& pos, size_t count) {
    // The length is checked before any character is read, so a short text gives -1 and leaves
    // `pos` where it was.
    if (pos + count > text.size()) return -1;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return value;
}

// Consumes one character if it is among those in `allowed`; at the end of the text or on another
// character it returns false and `pos` stays put.
bool expect(std::string_view text, size_t& pos, std::string_view allowed) {
    if (pos >= text.size() || allowed.find(text[pos]) == std::string_view::npos) return false;
    ++pos;
    return true;
}

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must already be within 1 to 12, since it indexes the table; parse_rfc3339 checks the
// month before it asks for the day's limit.
int days_in_month(int year, int month) {
    static constexpr int DAYS_IN_MONTH[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : DAYS_IN_MONTH[month - 1];
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t days_from_civil(int64_t y, int m, int d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at the very end. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe
    // 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Unlike string_member, a value of the wrong type counts as absent here, so pick_download reports
// it as a missing url or signature.
std::optional<std::string> optional_string(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Absent or null gives nullopt; any type but a string is an error.
Result<std::optional<std::string>> string_member(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::optional<std::string>{};
    if (!it->is_string()) return make_error(std::string("The release manifest's ") + key + " is not a string");
    return std::optional<std::string>{it->get<std::string>()};
}

struct Download {
    std::string url;
    std::string signature;
};

// Both members are needed: an object with only one of them gives nullopt, as does a value that is
// not an object.
std::optional<Download> download_in(const Json& object) {
    if (!object.is_object()) return std::nullopt;
    auto url = optional_string(object, "url");
    auto signature = optional_string(object, "signature");
    if (!url || !signature) return std::nullopt;
    return Download{*url, *signature};
}

Result<Download> pick_download(const Json& manifest, std::string_view platform) {
    auto platforms = manifest.find("platforms");
    if (platforms != manifest.end() && platforms->is_object()) {
        auto entry = platforms->find(std::string(platform));
        if (entry != platforms->end()) {
            // An entry for the platform settles the matter: if it is incomplete the result is an
            // error, not the top-level download, which is consulted only when no entry exists.
            if (auto download = download_in(*entry)) return *download;
            return make_error("The release's entry for " + std::string(platform) + " lacks a url or signature");
        }
    }
    if (auto download = download_in(manifest)) return *download;
    return make_error("The release has no download for platform " + std::string(platform));
}

}  // namespace

std::optional<int64_t> parse_rfc3339(std::string_view text) {
    size_t pos = 0;
    int year = read_digits(text, pos, 4);
    if (year < 0 || !expect(text, pos, "-")) return std::nullopt;
    int month = read_digits(text, pos, 2);
    if (month < 1 || month > 12 || !expect(text, pos, "-")) return std::nullopt;
    int day = read_digits(text, pos, 2);
    if (day < 1 || day > days_in_month(year, month) || !expect(text, pos, "Tt ")) return std::nullopt;
    int hour = read_digits(text, pos, 2);
    if (hour < 0 || hour > 23 || !expect(text, pos, ":")) return std::nullopt;
    int minute = read_digits(text, pos, 2);
    if (minute < 0 || minute > 59 || !expect(text, pos, ":")) return std::nullopt;
    int second = read_digits(text, pos, 2);
    // 23:59:60 yields the same number as 00:00:00 of the next day.
    if (second < 0 || second > 60) return std::nullopt;  // 60: leap second
    if (pos < text.size() && text[pos] == '.') {
        // Fractional digits are skipped and do not reach the result, but at least one must follow
        // the dot, so "12:00:00.Z" is refused.
        size_t first = ++pos;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
        if (pos == first) return std::nullopt;
    }
    int64_t offset = 0;
    if (expect(text, pos, "Zz")) {
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        int direction = text[pos++] == '+' ? 1 : -1;
        int offset_hours = read_digits(text, pos, 2);
        if (offset_hours < 0 || offset_hours > 23 || !expect(text, pos, ":")) return std::nullopt;
        int offset_minutes = read_digits(text, pos, 2);
        if (offset_minutes < 0 || offset_minutes > 59) return std::nullopt;
        // The offset is how far local time runs ahead of UTC, so it is subtracted at the end:
        // 12:00:00+01:00 gives 3600 and becomes 11:00:00 UTC.
        offset = direction * (offset_hours * 3600 + offset_minutes * 60);
    } else {
        return std::nullopt;
    }
    // Text left over after the zone makes the whole date invalid.
    if (pos != text.size()) return std::nullopt;
    return days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
}

Result<Release> parse_manifest(std::string_view json_text, std::string_view platform) {
    // With exceptions switched off, malformed JSON comes back as a discarded value, which the next
    // check turns into an error.
    Json manifest = Json::parse(json_text, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object()) {
        return make_error("The release manifest is not a valid JSON object");
    }
    auto version = string_member(manifest, "version");
    // `name` is read only if `version` is absent or null. A `version` of the wrong type keeps its
    // error, and an empty string counts as present.
    if (version && !*version) version = string_member(manifest, "name");
    auto notes = string_member(manifest, "notes");
    auto pub_date = string_member(manifest, "pub_date");
    // Errors are returned here, before the results are dereferenced below; with several bad
    // members the first in this order is reported.
    for (const auto* member : {&version, &notes, &pub_date}) {
        if (!*member) return make_error(member->error());
    }
    if (!*version) return make_error("The release manifest has no version");
    if (*pub_date && !parse_rfc3339(**pub_date)) {
        return make_error("The release's pub_date is not an RFC 3339 date-time: " + **pub_date);
    }
    Release release{**version, *notes, *pub_date, "", ""};
    auto download = pick_download(manifest, platform);
    if (!download) return make_error(download.error());
    release.url = download->url;
    release.signature = download->signature;
    return release;
}

}  // namespace tavrel
