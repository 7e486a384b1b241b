#include "qt_http_client.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUrl>

#include <functional>
#include <memory>

namespace tavrel {
namespace {

QNetworkRequest request_for(const std::string& url, const std::string& accept, const std::string& user_agent) {
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setRawHeader("Accept", QByteArray::fromStdString(accept));
    if (!user_agent.empty()) request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString(user_agent));
    // Every redirect target must pass the same HTTPS rule as the first URL.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(QtHttpClient::STALL_TIMEOUT.count()));
    return request;
}

// One request run to its end on a local event loop. `refusal` is set by the
// checks (redirect rule, size limit, `on_data`), which abort the reply.
class Exchange {
public:
    Exchange(const QNetworkRequest& request, const std::function<bool(QNetworkReply&)>& on_data = {})
        : reply_(network_.get(request)) {
        QObject::connect(reply_.get(), &QNetworkReply::redirected, reply_.get(), [this](const QUrl& target) {
            if (update_url_allowed(target.toString().toStdString())) {
                Q_EMIT reply_->redirectAllowed();
                return;
            }
            refuse("Update URLs must use HTTPS: " + target.toString());
        });
        QObject::connect(reply_.get(), &QNetworkReply::downloadProgress, reply_.get(), [this](qint64 received, qint64) {
            if (received > QtHttpClient::MAX_BODY_BYTES)
                refuse(QStringLiteral("The download is larger than the updater accepts"));
        });
        if (on_data) {
            reply_->setReadBufferSize(QtHttpClient::READ_BUFFER_BYTES);
            QObject::connect(reply_.get(), &QNetworkReply::readyRead, reply_.get(), [this, on_data] {
                if (refusal_.isEmpty() && !on_data(*reply_)) refuse(QStringLiteral("Could not write the download"));
            });
        }
        QEventLoop loop;
        QObject::connect(reply_.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply_->isFinished()) loop.exec();
    }

    QNetworkReply& reply() { return *reply_; }

    // The status of a completed reply, or the error that kept it from completing.
    Result<int> status() const {
        if (!refusal_.isEmpty()) return make_error(refusal_.toStdString());
        QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) return make_error(reply_->errorString().toStdString());
        return status.toInt();
    }

private:
    void refuse(const QString& why) {
        refusal_ = why;
        reply_->abort();
    }

    QNetworkAccessManager network_;
    std::unique_ptr<QNetworkReply> reply_;
    QString refusal_;
};

bool success_status(int status) { return status >= 200 && status <= 299; }

}  // namespace

Result<HttpResponse> QtHttpClient::get(const std::string& url, const std::string& accept) {
    Exchange exchange(request_for(url, accept, user_agent_));
    auto status = exchange.status();
    if (!status) return make_error(status.error());
    QByteArray body = exchange.reply().readAll();
    return HttpResponse{*status, std::vector<uint8_t>(body.begin(), body.end())};
}

Result<HttpDownload> QtHttpClient::download(const std::string& url, const std::string& accept,
                                            const std::filesystem::path& directory) {
    const std::filesystem::path target =
        directory /
        ("tavrel-update-" + QString::number(QRandomGenerator::system()->generate64(), 16).toStdString() + ".download");
    // Written to a new temporary file beside `target`; commit() flushes it to
    // disk before it takes the name, and without a commit it is discarded.
    QSaveFile file(QString::fromStdU16String(target.u16string()));
    if (!file.open(QIODevice::WriteOnly)) return make_error("Could not create " + target.string());
    const auto write_out = [&file](QNetworkReply& reply) {
        const QByteArray chunk = reply.readAll();
        return file.write(chunk) == chunk.size();
    };
    Exchange exchange(request_for(url, accept, user_agent_), write_out);
    auto status = exchange.status();
    if (!status) return make_error(status.error());
    if (!success_status(*status)) return HttpDownload{*status, std::nullopt};
    if (!write_out(exchange.reply()) || !file.commit()) {
        return make_error("Could not write " + target.string() + ": " + file.errorString().toStdString());
    }
    return HttpDownload{*status, target};
}

}  // namespace tavrel
