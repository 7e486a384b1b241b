/*
 * Builds the executable picker's list. list_processes obtains a source and the extra ids, and
 * list_process_names filters, sorts and thins out the names. Duplicates are dropped by comparing
 * neighbours, so the sort has to come first.
 */
#include "processes/process_list.h"

#include <algorithm>
#include <numeric>

#include "common/unicode.h"
#include "processes/fold_name.h"

namespace tavrel {

namespace {

bool ends_with_exe(const std::string& lowered) { return lowered.ends_with(".exe"); }

// The four-iterator std::equal also compares lengths. Bytes outside A-Z are compared as they are,
// so names that differ in the case of an accented letter both stay in the list.
bool equal_ignoring_ascii_case(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

// Keeps the spelling to show beside its sort key, so a name is lower-cased once and not again in
// every comparison.
struct Candidate {
    std::string name;
    std::string lowered;
};

}  // namespace

std::vector<std::string> list_process_names(const std::vector<ProcessEntry>& processes,
                                            const std::unordered_set<uint32_t>& extra_ids) {
    std::vector<Candidate> accepted;
    for (const auto& process : processes) {
        std::string name = sanitize_utf8(process.executable);
        std::string lowered = lower_name(name);
        if (ends_with_exe(lowered) || extra_ids.contains(process.pid))
            accepted.push_back(Candidate{std::move(name), std::move(lowered)});
    }
    // Stability decides which spelling survives: if "Game.exe" was visited before "game.exe", the
    // list shows "Game.exe".
    std::stable_sort(accepted.begin(), accepted.end(),
                     [](const Candidate& a, const Candidate& b) { return a.lowered < b.lowered; });
    std::vector<std::string> names;
    for (auto& candidate : accepted) {
        if (!names.empty() && equal_ignoring_ascii_case(names.back(), candidate.name)) continue;
        names.push_back(std::move(candidate.name));
    }
    return names;
}

// An empty `extra_ids` function counts as no extra processes. The refresh result is discarded, so
// after a failed refresh the list holds whatever the source returns.
Json list_processes(const ProcessSourceFactory& factory, const ExtraProcessIds& extra_ids) {
    auto source = factory();
    if (!source.ok()) return Json::array();
    (void)(*source)->refresh();
    const auto extra = extra_ids ? extra_ids() : std::unordered_set<uint32_t>{};
    return Json(list_process_names((*source)->processes(), extra));
}

}  // namespace tavrel
