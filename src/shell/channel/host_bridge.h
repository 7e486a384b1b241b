#pragma once
// The object each page reaches through the web channel as "host". Every call
// presents the run's invoke key; a call without it is refused before any
// command or window operation runs.
#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace tavrel::shell {

class CommandRunner;
class EventHub;

class HostBridge : public QObject {
    Q_OBJECT
public:
    HostBridge(QString invoke_key, CommandRunner& runner, EventHub& events, QWidget* window, QObject* parent = nullptr);

    // Runs a host command; the reply is {ok, json} or {ok: false, error}.
    Q_INVOKABLE QFuture<QJsonObject> invoke(const QString& key, const QString& command, const QString& args_json);
    // Window operations on the page's own window: "start_dragging",
    // "start_resize", "minimize", "toggle_maximize", "close", "is_maximized".
    Q_INVOKABLE QJsonObject window_action(const QString& key, const QString& action);

Q_SIGNALS:
    void host_event(const QString& name, const QString& payload_json);

private:
    bool key_matches(const QString& key) const;

    QString invoke_key_;
    CommandRunner& runner_;
    QPointer<QWidget> window_;
};

// Applies one window operation; the reply carries is_maximized's answer.
QJsonObject apply_window_action(QWidget& window, const QString& action);

}  // namespace tavrel::shell
