#include "channel/event_hub.h"

#include <QMetaObject>

namespace tavrel::shell {

EventHub::EventHub(QObject* parent) : QObject(parent) {}

void EventHub::emit(const std::string& event, const Json& payload) {
    const QString name = QString::fromStdString(event);
    const QString text = QString::fromStdString(to_compact(payload));
    // Queued even on the GUI thread, so an emitter never re-enters page code.
    QMetaObject::invokeMethod(
        this, [this, name, text] { Q_EMIT host_event(name, text); }, Qt::QueuedConnection);
}

}  // namespace tavrel::shell
