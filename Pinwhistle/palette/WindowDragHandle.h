#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

// An invisible hit area that moves its window by a drag and still gives the same place a
// plain click: a press becomes a drag once the pointer has moved more than `slop` points from
// where it went down, so a click never nudges the window and a drag never clicks. The drag is
// the window manager's own move when it offers one and takes the pointer, else the window
// follows the pointer until the button is released. Either way the move is the user's, as a drag of
// the window would be.
class WindowDragHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr double slop = 3;

    explicit WindowDragHandle(QWidget* parent = nullptr);

    // Run on a press and release without a drag.
    std::function<void()> onClick;
    // Asks the window manager to move the window with the pointer, from the global position
    // where the button went down; false when it cannot. Qt's own request by default; the palette's
    // window asks its window services.
    std::function<bool(QWindow*, const QPoint&)> startSystemMove;

    // Where the pending press began, in window coordinates; none when no press is pending.
    std::optional<QPointF> pressedAt() const { return m_pressedAt; }
    bool isMovingByHand() const { return m_handMove.has_value(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct HandMove {
        QPointF pointerStart; // global
        QPoint windowStart;
    };

    std::optional<QPointF> m_pressedAt;
    std::optional<HandMove> m_systemMove; // asked for; the pointer's moves tell whether it runs
    std::optional<HandMove> m_handMove;
};
