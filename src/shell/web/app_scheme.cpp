#include "web/app_scheme.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "web/content_policy.h"

namespace tavrel::shell {
namespace {

bool is_page_like(const QString& file) {
    const QString suffix = QFileInfo(file).suffix();
    return suffix.isEmpty() || suffix == QLatin1String("html");
}

QByteArray mime_type_of(const QString& file) {
    // Module scripts are refused without a JavaScript type, so the common
    // web types are fixed here rather than left to the system's database.
    static const QHash<QString, QByteArray> known{
        {"html", "text/html"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"css", "text/css"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"webp", "image/webp"},
        {"ico", "image/x-icon"},
        {"woff2", "font/woff2"},
        {"woff", "font/woff"},
        {"wasm", "application/wasm"},
        {"txt", "text/plain"},
        {"webmanifest", "application/manifest+json"},
    };
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (auto it = known.find(suffix); it != known.end()) return *it;
    return QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).name().toUtf8();
}

}  // namespace

void register_app_scheme() {
    QWebEngineUrlScheme scheme(APP_SCHEME);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl app_url(const QString& page_path) { return QUrl(QString(APP_ORIGIN) + '/' + page_path); }

bool is_app_origin(const QUrl& url) {
    return url.scheme() == QLatin1String(APP_SCHEME) && url.host() == QLatin1String("app") && url.port() == -1;
}

std::optional<QString> resolve_bundle_file(const QString& url_path, const std::function<bool(const QString&)>& exists) {
    QString path = url_path;
    while (path.startsWith('/')) path.remove(0, 1);
    // Requests never leave the bundle: QUrl has already resolved dot segments,
    // anything left that climbs is refused. The path arrives decoded; a
    // backslash (a separator to the resource engine on Windows) or a percent
    // sign (an escape decoded twice) has no business in a bundle file name.
    if (path.contains('\\') || path.contains('%')) return std::nullopt;
    if (path.split('/').contains(QStringLiteral(".."))) return std::nullopt;
    if (path.isEmpty() || path.endsWith('/')) path += QStringLiteral("index.html");
    if (exists(path)) return path;
    const QString as_directory = path + QStringLiteral("/index.html");
    if (QFileInfo(path).suffix().isEmpty() && exists(as_directory)) return as_directory;
    return std::nullopt;
}

QString not_found_page(const std::function<bool(const QString&)>& exists) {
    return exists(QStringLiteral("404.html")) ? QStringLiteral("404.html") : QStringLiteral("index.html");
}

AppSchemeHandler::AppSchemeHandler(QString bundle_root, QString cloud_url, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), bundle_root_(std::move(bundle_root)), cloud_url_(std::move(cloud_url)) {}

bool AppSchemeHandler::bundle_has(const QString& file) const {
    const QFileInfo info(bundle_root_ + '/' + file);
    return info.exists() && info.isFile();
}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (!is_app_origin(job->requestUrl())) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const auto exists = [this](const QString& file) { return bundle_has(file); };
    const QString path = job->requestUrl().path();
    std::optional<QString> file = resolve_bundle_file(path, exists);
    if (!file && is_page_like(path)) file = not_found_page(exists);
    if (!file) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QFile source(bundle_root_ + '/' + *file);
    if (!source.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QByteArray body = source.readAll();
    const QByteArray mime = mime_type_of(*file);
    const bool is_html = mime == "text/html";
    const QString policy = content_security_policy(cloud_url_, is_html ? inline_script_hashes(body) : QStringList{});
    if (is_html) body = with_policy_meta(body, policy);
    auto* buffer = new QBuffer(job);
    buffer->setData(body);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    QMultiHash<QByteArray, QByteArray> headers;
    headers.insert("Content-Security-Policy", policy.toUtf8());
    job->setAdditionalResponseHeaders(headers);
#endif
    job->reply(mime, buffer);
}

}  // namespace tavrel::shell
