#include "app/single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace tavrel::shell {
namespace {

// How long a second start waits for the first one to answer.
constexpr int HANDOVER_TIMEOUT_MS = 2000;
const QByteArray OPEN_MESSAGE = "open\n";

}  // namespace

QString instance_socket_name(const QString& app_id) {
#ifdef _WIN32
    // Named pipes are per session; the user name keeps users apart.
    return app_id + '-' + qEnvironmentVariable("USERNAME") + ".instance";
#else
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) return QDir(runtime).filePath(app_id + ".instance");
    return QDir(QDir::tempPath()).filePath(app_id + '-' + QString::number(getuid()) + ".instance");
#endif
}

SingleInstance::SingleInstance(QString socket_name, QObject* parent)
    : QObject(parent), socket_name_(std::move(socket_name)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept_connections);
}

bool SingleInstance::hand_over_to_running_instance() {
    QLocalSocket socket;
    socket.connectToServer(socket_name_);
    if (!socket.waitForConnected(HANDOVER_TIMEOUT_MS)) return false;
    socket.write(OPEN_MESSAGE);
    socket.waitForBytesWritten(HANDOVER_TIMEOUT_MS);
    // The first instance answers once it has taken the message.
    socket.waitForReadyRead(HANDOVER_TIMEOUT_MS);
    return true;
}

SingleInstance::Claim SingleInstance::claim(std::function<void()> on_second_start) {
    on_second_start_ = std::move(on_second_start);
    if (server_.listen(socket_name_)) return Claim::running_instance;
    if (server_.serverError() != QAbstractSocket::AddressInUseError) return Claim::failed;
    // Either a start that began at the same moment, or a socket left by an
    // instance that ended without cleaning up (nobody answers it).
    if (hand_over_to_running_instance()) return Claim::handed_over;
    QLocalServer::removeServer(socket_name_);
    return server_.listen(socket_name_) ? Claim::running_instance : Claim::failed;
}

void SingleInstance::accept_connections() {
    while (QLocalSocket* peer = server_.nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            // The later start's command line and directory are not used.
            if (!peer->canReadLine()) return;
            peer->readLine();
            peer->write("ok\n");
            peer->flush();
            peer->disconnectFromServer();
            if (on_second_start_) on_second_start_();
        });
    }
}

}  // namespace tavrel::shell
