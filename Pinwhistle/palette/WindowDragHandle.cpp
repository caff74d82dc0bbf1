#include "palette/WindowDragHandle.h"

#include <QMouseEvent>
#include <QWindow>

#include <cmath>

WindowDragHandle::WindowDragHandle(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(false);
    startSystemMove = [](QWindow* window, const QPoint&) {
        return window && window->startSystemMove();
    };
}

void WindowDragHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_handMove.reset();
    m_systemMove.reset();
    m_pressedAt = event->scenePosition();
    event->accept();
}

void WindowDragHandle::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (m_systemMove) {
        // The window manager takes the pointer for its move; when the moves keep coming here
        // instead, it did not, and the window follows the pointer after all.
        m_handMove = *m_systemMove;
        m_systemMove.reset();
    }
    if (m_handMove) {
        const QPointF delta = event->globalPosition() - m_handMove->pointerStart;
        window()->move(m_handMove->windowStart + delta.toPoint());
        return;
    }
    if (!m_pressedAt)
        return;
    const QPointF moved = event->scenePosition() - *m_pressedAt;
    if (std::hypot(moved.x(), moved.y()) <= slop)
        return;
    m_pressedAt.reset();
    QWidget* top = window();
    const HandMove start{event->globalPosition() - moved, top->pos()};
    // From where the button went down, so that the window keeps its place under the pointer.
    if (startSystemMove && startSystemMove(top->windowHandle(), start.pointerStart.toPoint())) {
        m_systemMove = start;
        return;
    }
    m_handMove = start;
    top->move(m_handMove->windowStart + moved.toPoint());
}

void WindowDragHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    m_handMove.reset();
    m_systemMove.reset();
    if (!m_pressedAt)
        return;
    m_pressedAt.reset();
    if (onClick)
        onClick();
}
