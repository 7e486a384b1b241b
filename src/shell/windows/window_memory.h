#pragma once
// Remembers the main window's place, size, maximised and fullscreen state
// across runs in a small JSON file of the data directory. The overlay is
// never remembered here: its place is per game, in the host store.
#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>
#include <optional>

class QWidget;

namespace tavrel::shell {

struct RememberedWindow {
    QRect normal_geometry;  // logical pixels, the un-maximised place
    bool maximized = false;
    bool fullscreen = false;
    bool operator==(const RememberedWindow&) const = default;
};

QByteArray to_json_text(const RememberedWindow& state);
// None for unreadable text or a geometry without area.
std::optional<RememberedWindow> remembered_window_from_json(const QByteArray& text);

// Replaces the file whole (a new file renamed over the old one): a reader
// sees the previous state or the new one, never a part. False on failure.
bool write_remembered_window(const QString& file_path, const RememberedWindow& state);

class WindowMemory : public QObject {
    Q_OBJECT
public:
    WindowMemory(QWidget& window, QString file_path, QObject* parent = nullptr);

    // Applies the remembered state when the file holds one that still fits
    // on a connected screen; keeps the window's own place otherwise.
    void restore();
    // Saves from now on whenever the window moves, resizes or changes state.
    void track();
    // Writes now (before quitting).
    void save_now();

private:
    QWidget& window_;
    QString file_path_;
    QTimer save_timer_;
};

}  // namespace tavrel::shell
