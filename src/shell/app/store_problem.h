#pragma once
// What the player sees when the store cannot be opened: a window saying what
// went wrong and what to do. A damaged store is kept aside under a dated name
// and a fresh one made only when the player agrees.
#include <QString>
#include <filesystem>

#include "store/host_store.h"

namespace tavrel::shell {

struct StoreProblemText {
    QString title;
    QString text;
};

// The window's texts for a problem other than a damaged store.
StoreProblemText store_problem_text(StoreProblem problem, const std::filesystem::path& data_dir,
                                    const std::string& detail);

// Opens the store, asking the player about a damaged one; none when the
// player was told why it cannot be opened (or declined a fresh one), with the
// reason for the error line.
Result<std::unique_ptr<HostStore>> open_store_with_player(const std::filesystem::path& data_dir);

}  // namespace tavrel::shell
