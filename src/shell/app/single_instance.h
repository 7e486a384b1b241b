#pragma once
// One running instance per user. A later start hands over to the first and
// ends; the first then brings its main window forward.
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>

namespace tavrel::shell {

// The local socket name for this app and user: a path in the user's runtime
// directory when there is one, else in the temporary directory with the user id.
QString instance_socket_name(const QString& app_id);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString socket_name, QObject* parent = nullptr);

    // True when another instance took the hand-over: this process should end.
    bool hand_over_to_running_instance();
    enum class Claim { running_instance, handed_over, failed };
    // Becomes the running instance, or hands over to one that won a race;
    // `on_second_start` runs on each later start.
    Claim claim(std::function<void()> on_second_start);

private:
    void accept_connections();

    QString socket_name_;
    QLocalServer server_;
    std::function<void()> on_second_start_;
};

}  // namespace tavrel::shell
