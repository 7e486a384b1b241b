#include "web/content_policy.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace tavrel::shell {
namespace {

// Secure cloud hosts: the host and every sub-domain of it, over HTTPS and WSS.
// A plain-http URL (a service on this machine during development) is allowed
// exactly, with its WebSocket twin.
QStringList cloud_sources(const QString& cloud_url) {
    const QUrl url(cloud_url);
    if (!url.isValid() || url.host().isEmpty()) return {};
    const QString host = url.host();
    if (url.scheme() == QLatin1String("https")) {
        return {"https://" + host, "https://*." + host, "wss://" + host, "wss://*." + host};
    }
    if (url.scheme() == QLatin1String("http")) {
        const QString authority = url.port() == -1 ? host : host + ':' + QString::number(url.port());
        return {"http://" + authority, "ws://" + authority};
    }
    return {};
}

}  // namespace

QString content_security_policy(const QString& cloud_url, const QStringList& script_hashes) {
    QStringList connect{"'self'"};
    connect += cloud_sources(cloud_url);
    const QStringList scripts = QStringList{"'self'"} + script_hashes;
    const QStringList directives{
        "default-src 'self'",
        "script-src " + scripts.join(' '),
        "style-src 'self' 'unsafe-inline'",
        // Box art of the game library comes from the streaming directory's image host.
        "img-src 'self' data: blob: https://static-cdn.jtvnw.net",
        "font-src 'self' data:",
        "connect-src " + connect.join(' '),
        "base-uri 'self'",
        "form-action 'self'",
    };
    return directives.join("; ");
}

QStringList inline_script_hashes(const QByteArray& html) {
    static const QRegularExpression script_element(
        "<script(\\s[^>]*)?>(.*?)</script\\s*>",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression src_attribute("\\ssrc\\s*=", QRegularExpression::CaseInsensitiveOption);
    QStringList hashes;
    auto matches = script_element.globalMatch(QString::fromUtf8(html));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.captured(1).contains(src_attribute)) continue;
        // The engine hashes the element's text, whose line ends the parser has made LF.
        QString text = match.captured(2);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n');
        const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
        hashes += "'sha256-" + QString::fromLatin1(digest.toBase64()) + "'";
    }
    return hashes;
}

QByteArray with_policy_meta(const QByteArray& html, const QString& policy) {
    const QString escaped = policy.toHtmlEscaped();
    const QByteArray meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" + escaped.toUtf8() + "\">";
    // After the opening <head ...> tag; pages without one get it in front.
    static const QRegularExpression head_tag("<head(\\s[^>]*)?>", QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(html);
    const QRegularExpressionMatch match = head_tag.match(text);
    if (!match.hasMatch()) return meta + html;
    const qsizetype end = match.capturedEnd();
    return text.left(end).toUtf8() + meta + text.mid(end).toUtf8();
}

}  // namespace tavrel::shell
