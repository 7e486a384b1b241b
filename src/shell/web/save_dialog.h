#pragma once
// Files a page offers (an exported note, a folder's archive) reach the disk
// only through a save dialog: the user picks where, the page never does.
#include <QString>
#include <QUrl>

class QWebEngineProfile;

namespace tavrel::shell {

// Whether a download may be offered at all: only blobs the application's own
// pages made (exports), never a saved page or a file from elsewhere.
bool is_offered_file(const QUrl& url, bool save_page);

// The name proposed in the dialog: the page's suggestion without any folder
// part, "download" when nothing usable is left.
QString proposed_file_name(const QString& suggested);

// Answers every download of the profile's pages with a save dialog.
void save_downloads_with_dialog(QWebEngineProfile* profile);

}  // namespace tavrel::shell
