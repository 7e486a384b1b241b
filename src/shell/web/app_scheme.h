#pragma once
// The application's own origin, tavrel://app, and the handler that serves the
// embedded web client on it.
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <functional>
#include <optional>

namespace tavrel::shell {

inline constexpr char APP_SCHEME[] = "tavrel";
inline constexpr char APP_ORIGIN[] = "tavrel://app";

// Must run before the QApplication exists.
void register_app_scheme();

// tavrel://app/<path>, for page paths such as "app/" or "overlay/".
QUrl app_url(const QString& page_path);
bool is_app_origin(const QUrl& url);

// Maps a request path to a file of the bundle the way a static site does:
// "/app/" and "/app" answer app/index.html; a path that names no file is not
// found. `exists` answers for bundle-relative file names ("app/index.html").
std::optional<QString> resolve_bundle_file(const QString& url_path, const std::function<bool(const QString&)>& exists);

// The page answered for a missing page path: the bundle's 404.html when it
// has one, otherwise its index.html.
QString not_found_page(const std::function<bool(const QString&)>& exists);

// Serves files of a directory (a Qt resource prefix such as ":/web") with
// their MIME types; HTML carries the content security policy, its own inline
// scripts allowed by their hashes.
class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    AppSchemeHandler(QString bundle_root, QString cloud_url, QObject* parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    bool bundle_has(const QString& file) const;

    QString bundle_root_;
    QString cloud_url_;
};

}  // namespace tavrel::shell
