#include "web/save_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "web/app_scheme.h"

namespace tavrel::shell {

bool is_offered_file(const QUrl& url, bool save_page) {
    if (save_page || url.scheme() != QLatin1String("blob")) return false;
    // A blob's address carries the origin that made it: "blob:tavrel://app/<uuid>".
    return is_app_origin(QUrl(url.path()));
}

QString proposed_file_name(const QString& suggested) {
    QString name = suggested;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1).trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return QStringLiteral("download");
    return name;
}

namespace {

QString start_folder() {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QDir::homePath() : downloads;
}

void answer(QWebEngineDownloadRequest* download) {
    if (!is_offered_file(download->url(), download->isSavePageDownload())) {
        download->cancel();
        return;
    }
    QWidget* parent = download->page() ? QWebEngineView::forPage(download->page()) : nullptr;
    const QString proposed = QDir(start_folder()).filePath(proposed_file_name(download->suggestedFileName()));
    const QString chosen =
        QFileDialog::getSaveFileName(parent ? parent->window() : nullptr, QObject::tr("Save a copy"), proposed);
    if (chosen.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo target(chosen);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    download->accept();
}

}  // namespace

void save_downloads_with_dialog(QWebEngineProfile* profile) {
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile, &answer);
}

}  // namespace tavrel::shell
