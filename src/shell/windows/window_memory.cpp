#include "windows/window_memory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QScreen>
#include <QWidget>

#include "windows/web_window.h"

namespace tavrel::shell {
namespace {

// Moves and resizes come in bursts while dragging; one write per pause.
constexpr int SAVE_DELAY_MS = 400;

bool on_some_screen(const QRect& geometry) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(geometry)) return true;
    }
    return false;
}

}  // namespace

QByteArray to_json_text(const RememberedWindow& state) {
    const QRect& g = state.normal_geometry;
    const QJsonObject object{{"x", g.x()},
                             {"y", g.y()},
                             {"width", g.width()},
                             {"height", g.height()},
                             {"maximized", state.maximized},
                             {"fullscreen", state.fullscreen}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<RememberedWindow> remembered_window_from_json(const QByteArray& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    for (const char* key : {"x", "y", "width", "height"}) {
        if (!object.value(key).isDouble()) return std::nullopt;
    }
    RememberedWindow state;
    state.normal_geometry =
        QRect(object["x"].toInt(), object["y"].toInt(), object["width"].toInt(), object["height"].toInt());
    if (state.normal_geometry.width() <= 0 || state.normal_geometry.height() <= 0) return std::nullopt;
    state.maximized = object["maximized"].toBool();
    state.fullscreen = object["fullscreen"].toBool();
    return state;
}

bool write_remembered_window(const QString& file_path, const RememberedWindow& state) {
    QDir().mkpath(QFileInfo(file_path).absolutePath());
    QSaveFile file(file_path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(to_json_text(state));
    return file.commit();
}

WindowMemory::WindowMemory(QWidget& window, QString file_path, QObject* parent)
    : QObject(parent), window_(window), file_path_(std::move(file_path)) {
    save_timer_.setSingleShot(true);
    save_timer_.setInterval(SAVE_DELAY_MS);
    connect(&save_timer_, &QTimer::timeout, this, &WindowMemory::save_now);
}

void WindowMemory::restore() {
    QFile file(file_path_);
    if (!file.open(QIODevice::ReadOnly)) return;
    const std::optional<RememberedWindow> state = remembered_window_from_json(file.readAll());
    if (!state || !on_some_screen(state->normal_geometry)) return;
    window_.setGeometry(state->normal_geometry);
    Qt::WindowStates states = Qt::WindowNoState;
    if (state->maximized) states |= Qt::WindowMaximized;
    if (state->fullscreen) states |= Qt::WindowFullScreen;
    window_.setWindowState(states);
}

void WindowMemory::track() {
    if (auto* web_window = qobject_cast<WebWindow*>(&window_)) {
        const auto later = [this] { save_timer_.start(); };
        connect(web_window, &WebWindow::moved, this, later);
        connect(web_window, &WebWindow::resized, this, later);
        connect(web_window, &WebWindow::window_state_changed, this, later);
    }
}

void WindowMemory::save_now() {
    save_timer_.stop();
    RememberedWindow state;
    state.normal_geometry = window_.normalGeometry().isValid() ? window_.normalGeometry() : window_.geometry();
    state.maximized = window_.isMaximized();
    state.fullscreen = window_.isFullScreen();
    write_remembered_window(file_path_, state);
}

}  // namespace tavrel::shell
