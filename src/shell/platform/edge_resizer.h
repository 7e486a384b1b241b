#pragma once
// Resizing a frameless window from its edges and corners: the window has no
// system frame to grab, so presses near its border start the window
// manager's own resize, and the pointer shows the resize cursor there.
#include <QObject>
#include <QPoint>
#include <QSize>

class QWidget;

namespace tavrel::shell {

// How close to the border, in pixels, a press starts a resize.
constexpr int RESIZE_BORDER = 6;

// The edges a point (in window coordinates) is near; none inside the border
// or outside the window.
Qt::Edges resize_edges_at(QPoint point, QSize window, int border = RESIZE_BORDER);

class EdgeResizer : public QObject {
    Q_OBJECT
public:
    // Watches the events of every widget inside `window` (the web view's own
    // widgets receive the pointer, not the window).
    explicit EdgeResizer(QWidget* window);
    ~EdgeResizer() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::Edges edges_under_pointer(QObject* watched, QPoint global) const;
    void show_cursor_for(Qt::Edges edges);

    QWidget* window_;
    Qt::Edges cursor_edges_;
};

}  // namespace tavrel::shell
