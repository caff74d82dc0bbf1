#pragma once

#include "platform/Clock.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

// Timing curves as cubic Bézier curves from (0, 0) to (1, 1), as the views name them.
struct TimingCurve {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;

    static constexpr TimingCurve linear() { return {0, 0, 1, 1}; }
    static constexpr TimingCurve easeIn() { return {0.42, 0, 1, 1}; }
    static constexpr TimingCurve easeOut() { return {0, 0, 0.58, 1}; }
    static constexpr TimingCurve easeInOut() { return {0.42, 0, 0.58, 1}; }

    // The eased progress at linear progress `t` (clamped to 0...1).
    double value(double t) const;
};

// A number that moves to a new target over a duration along a curve, as a function of the
// clock's steady time: no state changes per frame. A retarget starts from the value shown at
// that moment, so an interrupted animation never jumps.
class AnimatedValue {
public:
    AnimatedValue() = default;
    explicit AnimatedValue(double value)
        : m_from(value)
        , m_to(value) {}

    // Moves to `target`, starting at steady time `now`; a zero duration jumps.
    void animateTo(double target, double now, double duration, TimingCurve curve);
    void setImmediately(double value);

    double value(double now) const;
    double target() const { return m_to; }
    bool isRunning(double now) const { return m_duration > 0 && now < m_start + m_duration; }

private:
    double m_from = 0;
    double m_to = 0;
    double m_start = 0;
    double m_duration = 0;
    TimingCurve m_curve;
};

// Repaints a widget at display rate while any of its animations runs, and not otherwise. The
// owner calls kick() after starting an animation; the ticker asks `running` on every frame.
class FrameTicker {
public:
    FrameTicker(QWidget* widget, Clock& clock, std::function<bool(double now)> running);

    void kick();
    double now() const { return m_clock.uptime(); }
    Clock& clock() const { return m_clock; }

private:
    void tick();

    QPointer<QWidget> m_widget;
    Clock& m_clock;
    std::function<bool(double)> m_running;
    std::unique_ptr<Clock::Timer> m_timer;
};
