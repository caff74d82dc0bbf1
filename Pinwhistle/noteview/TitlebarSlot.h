#pragma once

#include "noteview/Animation.h"
#include "platform/Clock.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QMouseEvent;

// One button place of a title bar (the note's pin, grip dots, close …; the palette's drag
// handle): the full height of the bar, a fixed width or the content's width plus 8 points on
// each side, a faint fill of the ink while the pointer is over it (0.07) or its control is on
// (0.10; both 0.17), animated 0.12 s ease-out, and a hairline of the ink at 0.12, one device
// pixel wide, on its leading or trailing edge, stopping one device pixel above the bottom.
//
// The slot draws nothing else. Its content is shown centred and takes no mouse input: every
// press, release, move and double click anywhere on the slot (its margins too) goes to the
// slot's callbacks, and the content decides nothing about clicks. Accessibility sees the slot
// as a button with its accessible name; its press action calls onAccessibilityPress.
class TitlebarSlot : public QWidget {
    Q_OBJECT
public:
    enum class Separator { leading, trailing };

    TitlebarSlot(Separator separator, std::optional<double> width, QColor ink, bool isActive,
                 QWidget* content, Clock& clock = Clock::system(), QWidget* parent = nullptr);

    Separator separator() const { return m_separator; }
    std::optional<double> fixedSlotWidth() const { return m_width; }
    QColor ink() const { return m_ink; }
    void setInk(const QColor& ink);
    bool isActive() const { return m_isActive; }
    void setActive(bool active);
    bool isHovered() const { return m_isHovered; }
    QWidget* content() const { return m_content; }

    // The fill the slot is moving to: (0.10 when active) + (0.07 when hovered).
    double fillOpacity() const;
    // The fill drawn at this moment of the animation.
    double displayedFillOpacity() const;
    // The hairline's rectangle in the slot, for a display of the given scale.
    QRectF hairlineRect(double displayScale) const;

    std::function<void(QMouseEvent*)> onPress;
    std::function<void(QMouseEvent*)> onMove;
    std::function<void(QMouseEvent*)> onRelease;
    std::function<void(QMouseEvent*)> onDoubleClick;
    std::function<void()> onAccessibilityPress;

signals:
    void hoveredChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setHovered(bool hovered);
    void animateFill();

    Separator m_separator;
    std::optional<double> m_width;
    QColor m_ink;
    bool m_isActive;
    bool m_isHovered = false;
    QWidget* m_content; // a child
    AnimatedValue m_fill;
    FrameTicker m_ticker;
};
