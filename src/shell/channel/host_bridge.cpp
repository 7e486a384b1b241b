/*
 * Checks the key on each call from a page, then passes commands to the CommandRunner and applies
 * window operations directly to the widget. Commands answer through a future because their bodies
 * run on the runner's pool, while window operations answer at once. Host events take the other
 * direction, relayed signal to signal from the EventHub to the page.
 */
#include "channel/host_bridge.h"

#include <QCryptographicHash>
#include <QWindow>

#include "channel/command_runner.h"
#include "channel/event_hub.h"

namespace tavrel::shell {
namespace {

const QString REFUSED = QStringLiteral("The call was refused: it did not come from a page of this application");

}  // namespace

HostBridge::HostBridge(QString invoke_key, CommandRunner& runner, EventHub& events, QWidget* window, QObject* parent)
    : QObject(parent), invoke_key_(std::move(invoke_key)), runner_(runner), window_(window) {
    connect(&events, &EventHub::host_event, this, &HostBridge::host_event);
}

bool HostBridge::key_matches(const QString& key) const {
    // Compared through digests so the time taken says nothing about the key.
    const auto digest = [](const QString& text) {
        return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    };
    // An empty stored key matches nothing; without this test, a bridge built with no key would
    // accept a call that presents an empty one.
    return !invoke_key_.isEmpty() && digest(key) == digest(invoke_key_);
}

QFuture<QJsonObject> HostBridge::invoke(const QString& key, const QString& command, const QString& args_json) {
    // A refusal is an already finished future, so the page gets the same reply shape as for a
    // failed command.
    if (!key_matches(key)) return QtFuture::makeReadyFuture(failure_reply(REFUSED));
    return runner_.run(command, args_json);
}

QJsonObject HostBridge::window_action(const QString& key, const QString& action) {
    if (!key_matches(key)) return failure_reply(REFUSED);
    // window_ is a QPointer, which turns null when the widget is destroyed before its bridge.
    if (!window_) return failure_reply(QStringLiteral("The window is gone"));
    return apply_window_action(*window_, action);
}

QJsonObject apply_window_action(QWidget& window, const QString& action) {
    // Null until the widget has a native window; dragging and resizing are then skipped.
    QWindow* handle = window.windowHandle();
    if (action == QLatin1String("start_dragging")) {
        if (handle) handle->startSystemMove();
    } else if (action == QLatin1String("start_resize")) {
        if (handle) handle->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
    } else if (action == QLatin1String("minimize")) {
        window.showMinimized();
    } else if (action == QLatin1String("toggle_maximize")) {
        window.isMaximized() ? window.showNormal() : window.showMaximized();
    } else if (action == QLatin1String("close")) {
        window.close();  // the window turns a close into hiding
    } else if (action == QLatin1String("is_maximized")) {
        // The answer travels as JSON text, so a maximized window gives {ok: true, json: "true"}.
        return success_reply(Json(window.isMaximized()));
    } else {
        return failure_reply(QStringLiteral("Unknown window operation: %1").arg(action));
    }
    return success_reply(Json(nullptr));
}

}  // namespace tavrel::shell
