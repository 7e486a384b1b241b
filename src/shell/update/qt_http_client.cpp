#include "qt_http_client.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace tavrel {
namespace {

QNetworkRequest request_for(const std::string& url, const std::string& accept) {
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setRawHeader("Accept", QByteArray::fromStdString(accept));
    // Every redirect target must pass the same HTTPS rule as the first URL.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(QtHttpClient::STALL_TIMEOUT.count()));
    return request;
}

}  // namespace

Result<HttpResponse> QtHttpClient::get(const std::string& url, const std::string& accept) {
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(request_for(url, accept)));
    QString refusal;
    QObject::connect(reply.get(), &QNetworkReply::redirected, reply.get(), [&](const QUrl& target) {
        if (update_url_allowed(target.toString().toStdString())) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        refusal = "Update URLs must use HTTPS: " + target.toString();
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(), [&](qint64 received, qint64) {
        if (received <= MAX_BODY_BYTES) return;
        refusal = QStringLiteral("The download is larger than the updater accepts");
        reply->abort();
    });
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();

    if (!refusal.isEmpty()) return make_error(refusal.toStdString());
    QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return make_error(reply->errorString().toStdString());
    QByteArray body = reply->readAll();
    return HttpResponse{status.toInt(), std::vector<uint8_t>(body.begin(), body.end())};
}

}  // namespace tavrel
