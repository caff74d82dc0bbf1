#pragma once

#include "noteview/Animation.h"
#include "platform/Clock.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;

// The trigger widget's whole surface: a 4 × 2 grid of dots that turns clicks, Ctrl+clicks,
// middle clicks (what a touchpad makes of a three-finger tap), drags, right clicks, the wheel
// and text drops into callbacks, and plays short dot pulses combined into waves, row sweeps
// and bursts. The dots brighten while the pointer is over it and take their colour from the
// app's accent colour in the current appearance. Dots are numbered row × 4 + column from the
// top left. Everything it shows is a function of the clock's time, so tests step a manual
// clock and read the dots. Main thread only.
class TriggerDotView : public QWidget {
    Q_OBJECT
public:
    static constexpr int cols = 4;
    static constexpr int rows = 2;
    static constexpr int dotCount = cols * rows;
    static constexpr double dotSize = 4;
    static constexpr double dotSpacing = 3;
    static constexpr double restingOpacity = 0.3;
    static constexpr double hoverOpacity = 0.5;
    static constexpr double restingScale = 0.9;
    static constexpr double peakScale = 1.1;
    static constexpr double restingChange = 0.15; // seconds
    static constexpr double pulseDuration = 0.35;
    static constexpr double stepDelay = 0.05;  // between the steps of a sequence
    static constexpr double sweepDelay = 0.04; // between the dots of the scroll sweep
    static constexpr double dragThreshold = 3; // points from the press
    static constexpr double preciseScrollThreshold = 6;
    static constexpr double lineScrollThreshold = 3;
    static constexpr double lineScrollFactor = 5;
    static constexpr int angleUnitsPerLine = 120;
    static constexpr double scrollCooldown = 0.25;
    static constexpr Clock::Milliseconds scrollResetDelay{300};
    static constexpr qsizetype defaultMaxDropBytes = 524288;

    // One dot as drawn at a moment.
    struct Dot {
        double opacity = restingOpacity;
        double scale = restingScale;
    };

    // A pulse's opacity and scale `elapsed` seconds after it began, from `rest` up to 1.0 at
    // the half (ease-out) and back (ease-in); none outside the pulse.
    static std::optional<Dot> pulse(double elapsed, double rest);
    // Dot i's 4 × 4 frame at scale 1: the 25 × 11 grid centred in `bounds`.
    static QRectF dotFrame(int index, const QSizeF& bounds);
    // The steps of each animation, each a list of dot indices played 0.05 s apart.
    static std::vector<std::vector<int>> waveSteps(bool hiding);
    static std::vector<std::vector<int>> collapseSteps(bool collapsing);
    static std::vector<std::vector<int>> burstSteps();
    // White, or black at alpha 0.85, as the accent colour over a note body decides in the
    // current appearance.
    static QColor dotColorForCurrentAccent();
    // The text of a drop that may land: none without plain text, for blank text, or for text
    // longer than `maxBytes` in UTF-8; otherwise the text as it came.
    static std::optional<QString> acceptableString(const QMimeData* data, qsizetype maxBytes);

    explicit TriggerDotView(Clock& clock = Clock::system(), QWidget* parent = nullptr);
    ~TriggerDotView() override;

    std::function<void()> onClicked;
    // The secondary action: Ctrl+click, middle click, three-finger tap.
    std::function<void()> onDoubleClicked;
    // One step of a drag: that event's own movement, y growing down.
    std::function<void(QPointF)> onDragged;
    std::function<void()> onDragEnded;
    // Right button pressed, at this point of the window.
    std::function<void(QPointF)> onRightClick;
    // A scroll past its threshold: +1 (away from the user) or −1.
    std::function<void(int)> onScroll;
    std::function<void(const QString&)> onDropText;

    qsizetype maxDropBytes = defaultMaxDropBytes;

    void refreshDotColor();
    void updateRestingOpacity();
    void animateWave(bool hiding);
    void animateCollapse(bool collapsing);
    void animateBurst();
    void animateSequence(const std::vector<std::vector<int>>& steps);
    // Pulses one dot after `delay` seconds, replacing a pulse it has; an index outside the
    // dots does nothing.
    void bumpDot(int index, double delay);

    bool isHovering() const { return m_isHovering; }
    bool didDrag() const { return m_didDrag; }
    double scrollAccumulator() const { return m_scrollAccumulator; }
    QColor dotColor() const { return m_dotColor; }
    // Dot i as drawn now.
    Dot dot(int index) const;
    bool isAnimating() const;

    QSize sizeHint() const override { return QSize(56, 28); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct DotState {
        AnimatedValue rest{restingOpacity};
        std::optional<double> pulseStart; // the clock's uptime
        double pulseRest = restingOpacity;
    };

    double now() const { return m_ticker.now(); }
    double currentRest() const { return m_isHovering ? hoverOpacity : restingOpacity; }
    bool isPulsing(const DotState& dot, double now) const;
    void secondaryClick();
    void setHovering(bool hovering);
    void scrolled(double delta, bool precise);

    Clock& m_clock;
    std::array<DotState, dotCount> m_dots{};
    QColor m_dotColor;
    bool m_isHovering = false;
    std::optional<QPointF> m_mouseDownPoint; // global: the window follows the drag
    QPointF m_lastDragPoint;
    bool m_didDrag = false;
    double m_scrollAccumulator = 0;
    double m_scrollCooldownUntil = 0;
    std::unique_ptr<Clock::Timer> m_scrollResetTimer;
    FrameTicker m_ticker;
};
