#include "web/content_policy.h"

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

QString content_security_policy(const QString& cloud_url) {
    QStringList connect{"'self'"};
    connect += cloud_sources(cloud_url);
    const QStringList directives{
        "default-src 'self'",
        "script-src 'self' 'unsafe-inline'",
        "style-src 'self' 'unsafe-inline'",
        "img-src 'self' data: blob: https:",
        "font-src 'self' data:",
        "connect-src " + connect.join(' '),
        "base-uri 'self'",
        "form-action 'self'",
    };
    return directives.join("; ");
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
