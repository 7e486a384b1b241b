/*
 * Turns one snapshot of processes and windows into the list of running games. match_running_games
 * indexes the user's games by folded name, then runs three passes in falling priority: user games
 * and catalogue games by executable, directory games by window title. The passes share one
 * MatchContext, whose `matched` set holds the folded names already reported, so the later passes
 * skip a game that an earlier one found. Results stay in the order they were found.
 */
#include "processes/match.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "processes/fold_name.h"
#include "processes/ignored_executables.h"

namespace tavrel {

// The set is built once, on first use, and its views point into string literals, so they stay
// valid. The lookup is exact: callers must pass a lower-case name, as the snapshot's names are.
bool is_ignored_executable(std::string_view lowered_name) {
    static const std::unordered_set<std::string_view> ignored(IGNORED_EXECUTABLES.begin(), IGNORED_EXECUTABLES.end());
    return ignored.contains(lowered_name);
}

namespace {

using NameToGame = std::unordered_map<std::string, std::string>;

// Directory candidates by folded name; a later entry with the same folded
// name replaces an earlier one, which is the tie rule for equal lengths.
using DirectoryCandidates = std::unordered_map<std::string, const TwitchEntry*>;

constexpr size_t MIN_DIRECTORY_NAME_BYTES = 3;

struct MatchContext {
    const ProcessSnapshot& snapshot;
    BestWindows best;
    NameToGame name_to_game;
    std::unordered_set<std::string> matched;
    std::vector<RunningGame> out;
};

// The order of `processes` decides, not that of the snapshot: with "a.exe" listed before "b.exe"
// and both running, "a.exe" is returned. The result is lower-cased because find_game_window looks
// it up in by_name.
std::optional<std::string> first_running(const ProcessSnapshot& snapshot, const std::vector<std::string>& processes) {
    for (const auto& process : processes) {
        std::string lowered = lower_name(process);
        if (snapshot.by_name.contains(lowered)) return lowered;
    }
    return std::nullopt;
}

// The index covers all the user's games, running or not, so a game whose own executables were not
// found can still get its user id through the catalogue or directory pass.
std::optional<std::string> linked_game(const MatchContext& context, const std::string& folded) {
    const auto game = context.name_to_game.find(folded);
    if (game == context.name_to_game.end()) return std::nullopt;
    return game->second;
}

void match_user_games(MatchContext& context, const std::vector<GameBinding>& bindings) {
    for (const auto& binding : bindings) {
        const auto process = first_running(context.snapshot, binding.processes);
        if (!process) continue;
        context.out.push_back(RunningGame{binding.game_id, binding.game_id, binding.name, std::nullopt,
                                          find_game_window(context.snapshot, context.best, *process)});
        context.matched.insert(fold_name(binding.name));
    }
}

void match_catalog(MatchContext& context, const std::vector<CatalogEntry>& catalog) {
    for (const auto& entry : catalog) {
        std::string folded = fold_name(entry.name);
        if (context.matched.contains(folded)) continue;
        const auto process = first_running(context.snapshot, entry.processes);
        if (!process) continue;
        const auto game_id = linked_game(context, folded);
        context.out.push_back(RunningGame{game_id ? *game_id : "catalog:" + entry.slug, game_id, entry.name, entry.slug,
                                          find_game_window(context.snapshot, context.best, *process)});
        context.matched.insert(std::move(folded));
    }
}

// The longest directory name that is the folded title itself or the title
// minus a tail of ASCII digits ("minecraft1204" -> "minecraft").
const TwitchEntry* best_directory_match(const DirectoryCandidates& candidates, const std::string& title,
                                        std::string* folded_name) {
    // For "minecraft1204" digits_start stops at 9, so lengths 13 down to 9 are tried. For "2048"
    // it reaches 0 and the minimum takes over: "2048", then "204". Since only ASCII digits are cut
    // off, a UTF-8 character is never split.
    size_t digits_start = title.size();
    while (digits_start > 0 && title[digits_start - 1] >= '0' && title[digits_start - 1] <= '9') --digits_start;
    const size_t shortest = std::max(digits_start, MIN_DIRECTORY_NAME_BYTES);
    for (size_t length = title.size(); length >= shortest && length > 0; --length) {
        const auto candidate = candidates.find(title.substr(0, length));
        if (candidate != candidates.end()) {
            *folded_name = candidate->first;
            return candidate->second;
        }
    }
    return nullptr;
}

bool is_ignored_window(const MatchContext& context, const WindowInfo& window, uint32_t own_process_id) {
    if (window.process_id == own_process_id) return true;
    // A process id missing from the snapshot has no name to check, so its window stays a
    // candidate.
    const auto name = context.snapshot.by_process.find(window.process_id);
    return name != context.snapshot.by_process.end() && is_ignored_executable(name->second);
}

void match_directory(MatchContext& context, const std::vector<WindowInfo>& windows,
                     const std::vector<TwitchEntry>& twitch, uint32_t own_process_id) {
    DirectoryCandidates candidates;
    candidates.reserve(twitch.size());
    for (const auto& entry : twitch) candidates.insert_or_assign(fold_name(entry.name), &entry);
    for (const auto& window : windows) {
        if (is_ignored_window(context, window, own_process_id)) continue;
        const std::string title = fold_name(window.title);
        if (title.empty()) continue;
        std::string folded;
        const TwitchEntry* entry = best_directory_match(candidates, title, &folded);
        // insert() both tests and records the name: two windows with the same title give one game,
        // with the handle of the window listed first.
        if (!entry || !context.matched.insert(folded).second) continue;
        const auto game_id = linked_game(context, folded);
        context.out.push_back(
            RunningGame{game_id ? *game_id : "twitch:" + entry->id, game_id, entry->name, std::nullopt, window.handle});
    }
}

}  // namespace

std::vector<RunningGame> match_running_games(const ProcessSnapshot& snapshot, const std::vector<WindowInfo>& windows,
                                             const std::vector<GameBinding>& bindings,
                                             const std::vector<CatalogEntry>& catalog,
                                             const std::vector<TwitchEntry>& twitch, uint32_t own_process_id) {
    MatchContext context{snapshot, best_window_per_process(windows), {}, {}, {}};
    // Must be filled before the passes, since linked_game reads it; when two games fold to one
    // name, the later binding's id stays.
    for (const auto& binding : bindings)
        context.name_to_game.insert_or_assign(fold_name(binding.name), binding.game_id);
    match_user_games(context, bindings);
    match_catalog(context, catalog);
    match_directory(context, windows, twitch, own_process_id);
    // A member of a local is not moved implicitly; without std::move the vector would be copied.
    return std::move(context.out);
}

}  // namespace tavrel
