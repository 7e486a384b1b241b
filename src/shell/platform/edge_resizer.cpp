#include "platform/edge_resizer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace tavrel::shell {
namespace {

Qt::CursorShape cursor_for(Qt::Edges edges) {
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    if ((left && top) || (right && bottom)) return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom)) return Qt::SizeBDiagCursor;
    if (left || right) return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

}  // namespace

Qt::Edges resize_edges_at(QPoint point, QSize window, int border) {
    Qt::Edges edges;
    if (point.x() < 0 || point.y() < 0 || point.x() >= window.width() || point.y() >= window.height()) return edges;
    if (point.x() < border) edges |= Qt::LeftEdge;
    if (point.x() >= window.width() - border) edges |= Qt::RightEdge;
    if (point.y() < border) edges |= Qt::TopEdge;
    if (point.y() >= window.height() - border) edges |= Qt::BottomEdge;
    return edges;
}

EdgeResizer::EdgeResizer(QWidget* window) : QObject(window), window_(window) { qApp->installEventFilter(this); }

EdgeResizer::~EdgeResizer() {
    qApp->removeEventFilter(this);
    show_cursor_for({});
}

Qt::Edges EdgeResizer::edges_under_pointer(QObject* watched, QPoint global) const {
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window_) return {};
    if (window_->isMaximized() || window_->isFullScreen()) return {};
    return resize_edges_at(window_->mapFromGlobal(global), window_->size());
}

bool EdgeResizer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->buttons() == Qt::NoButton) {
                show_cursor_for(edges_under_pointer(watched, mouse->globalPosition().toPoint()));
            }
            return false;
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const Qt::Edges edges = edges_under_pointer(watched, mouse->globalPosition().toPoint());
            if (mouse->button() != Qt::LeftButton || !edges || !window_->windowHandle()) return false;
            // The page never sees this press: the border belongs to the frame.
            return window_->windowHandle()->startSystemResize(edges);
        }
        case QEvent::Leave:
            if (watched == window_) show_cursor_for({});
            return false;
        default: return false;
    }
}

// An override cursor, because the page sets the view's own cursor whenever
// the pointer moves.
void EdgeResizer::show_cursor_for(Qt::Edges edges) {
    if (edges == cursor_edges_) return;
    if (!edges) {
        QApplication::restoreOverrideCursor();
    } else if (!cursor_edges_) {
        QApplication::setOverrideCursor(cursor_for(edges));
    } else {
        QApplication::changeOverrideCursor(cursor_for(edges));
    }
    cursor_edges_ = edges;
}

}  // namespace tavrel::shell
