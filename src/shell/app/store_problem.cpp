#include "app/store_problem.h"

#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>

namespace tavrel::shell {

namespace {

QString native(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Asks whether to keep the damaged file aside and start fresh.
bool player_wants_fresh_store(const std::filesystem::path& data_dir, const std::string& detail) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tavrel: damaged data"),
                    QStringLiteral("Tavrel's data file is damaged and cannot be read:\n%1\n\n"
                                   "Tavrel can keep the damaged file aside in %2 and start with fresh data: "
                                   "your settings, hotkeys, game bindings and overlay places start over. "
                                   "Your notes are kept apart and are not affected.\n\n"
                                   "Or quit now and restore the file from a backup.")
                        .arg(QString::fromStdString(detail), native(data_dir)));
    QPushButton* fresh = box.addButton(QStringLiteral("&Keep it aside and start fresh"), QMessageBox::AcceptRole);
    QPushButton* quit = box.addButton(QStringLiteral("&Quit"), QMessageBox::RejectRole);
    box.setDefaultButton(quit);
    box.setEscapeButton(quit);
    box.exec();
    return box.clickedButton() == fresh;
}

void tell_player(const StoreProblemText& text) {
    QMessageBox box(QMessageBox::Critical, text.title, text.text, QMessageBox::Close);
    box.exec();
}

}  // namespace

StoreProblemText store_problem_text(StoreProblem problem, const std::filesystem::path& data_dir,
                                    const std::string& detail) {
    const QString dir = native(data_dir);
    const QString reason = QString::fromStdString(detail);
    switch (problem) {
        case StoreProblem::read_only:
            return {QStringLiteral("Tavrel: cannot save"),
                    QStringLiteral("Tavrel cannot write to its data in:\n%1\n\nCheck that the disk is not "
                                   "read-only and that your user may write to the folder and to the file "
                                   "\"tavrel.db\" in it, then start Tavrel again.\n\n(%2)")
                        .arg(dir, reason)};
        case StoreProblem::locked:
            return {QStringLiteral("Tavrel: data in use"),
                    QStringLiteral("Another program is holding Tavrel's data file in:\n%1\n\nClose the program "
                                   "that has it open (a database tool, a backup or sync program, or Tavrel "
                                   "running as another user), then start Tavrel again.\n\n(%2)")
                        .arg(dir, reason)};
        case StoreProblem::disk_full:
            return {QStringLiteral("Tavrel: disk full"),
                    QStringLiteral("The disk that holds Tavrel's data is full:\n%1\n\nFree some space on it, "
                                   "then start Tavrel again.\n\n(%2)")
                        .arg(dir, reason)};
        default:
            return {QStringLiteral("Tavrel: cannot open its data"),
                    QStringLiteral("Tavrel could not open its data in:\n%1\n\n%2").arg(dir, reason)};
    }
}

Result<std::unique_ptr<HostStore>> open_store_with_player(const std::filesystem::path& data_dir) {
    StoreOpening opening = HostStore::open_diagnosed(data_dir);
    if (opening.problem == StoreProblem::corrupt) {
        if (!player_wants_fresh_store(data_dir, opening.detail)) {
            return make_error("the data file is damaged (" + opening.detail + "); kept as it is");
        }
        const std::string stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")).toStdString();
        if (auto aside = set_aside_store(data_dir, stamp); !aside) {
            tell_player(store_problem_text(StoreProblem::other, data_dir, aside.error()));
            return make_error(aside.error());
        }
        opening = HostStore::open_diagnosed(data_dir);
    }
    if (opening.store) return std::move(opening.store);
    // A folder that cannot be made at all is reported on the error line only.
    if (opening.problem != StoreProblem::other)
        tell_player(store_problem_text(opening.problem, data_dir, opening.detail));
    return make_error(std::move(opening.detail));
}

}  // namespace tavrel::shell
