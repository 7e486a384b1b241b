#pragma once
// The host's EventSink: every emitted event reaches every page of both
// windows. Callable from any thread; delivery happens on the GUI thread.
#include <QObject>
#include <QString>

#include "platform/interfaces.h"

namespace tavrel::shell {

class EventHub : public QObject, public EventSink {
    Q_OBJECT
public:
    explicit EventHub(QObject* parent = nullptr);
    void emit(const std::string& event, const Json& payload) override;

Q_SIGNALS:
    // Payload as JSON text (the web channel drops QJsonValue arguments).
    void host_event(const QString& name, const QString& payload_json);
};

}  // namespace tavrel::shell
