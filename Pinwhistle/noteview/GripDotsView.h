#pragma once

#include "noteview/Animation.h"

#include <QColor>
#include <QSet>
#include <QWidget>

#include <array>

// The 2 × 4 grip dots of a title bar: circles of 4 points, 3 apart (a 25 × 11 grid), in the
// ink at 1.0 when lit, else 0.2 while the title bar is hovered and 0.1 when not; lit dots are
// drawn at scale 1.1, others at 0.9. A dot's change animates 0.15 s ease-out; the hover change
// of the whole grid 0.2 s ease-in-out. Takes no input.
class GripDotsView : public QWidget {
public:
    explicit GripDotsView(Clock& clock, QWidget* parent = nullptr);

    static constexpr double dotSize = 4;
    static constexpr double spacing = 3;

    void setInk(const QColor& ink);
    QColor ink() const { return m_ink; }
    void setLitDots(const QSet<int>& dots);
    const QSet<int>& litDots() const { return m_lit; }
    void setTitlebarHovered(bool hovered);

    // The opacity (relative to the ink) and scale a dot is drawn with now.
    double dotOpacity(int index) const;
    double dotScale(int index) const;
    // The dot's circle at scale 1, in this widget.
    QRectF dotRect(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool animating(double now) const;

    QColor m_ink;
    QSet<int> m_lit;
    bool m_hovered = false;
    std::array<AnimatedValue, 8> m_litProgress{};
    AnimatedValue m_hoverProgress;
    FrameTicker m_ticker;
};
