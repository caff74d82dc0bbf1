/*
 * Computes eased values from steady time and repaints a widget while they change. An AnimatedValue
 * stores end points, start, duration and curve, and works out its number through TimingCurve when
 * asked. FrameTicker leaves the decision to go on to the owner's callback, so the owner starts its
 * animation before calling kick().
 */
#include "noteview/Animation.h"

#include <algorithm>
#include <cmath>

namespace {

// One coordinate of the curve: the end points 0 and 1 leave no term for the first and a plain t³
// for the last.
double bezier(double t, double p1, double p2) {
    const double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

double bezierSlope(double t, double p1, double p2) {
    const double u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

} // namespace

double TimingCurve::value(double t) const {
    t = std::clamp(t, 0.0, 1.0);
    if (t == 0 || t == 1)
        return t;
    // Solve x(s) = t for the curve parameter: Newton steps, then bisection when the slope is
    // too flat to trust.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(s, x1, x2) - t;
        if (std::fabs(error) < 1e-7)
            return bezier(s, y1, y2);
        const double slope = bezierSlope(s, x1, x2);
        if (std::fabs(slope) < 1e-6)
            break;
        s -= error / slope;
    }
    double lo = 0, hi = 1;
    s = t;
    // Each step halves the interval around the solution, which works because x rises with s when
    // x1 and x2 lie within 0 to 1.
    for (int i = 0; i < 40; ++i) {
        const double x = bezier(s, x1, x2);
        if (std::fabs(x - t) < 1e-7)
            break;
        (x < t ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bezier(s, y1, y2);
}

void AnimatedValue::animateTo(double target, double now, double duration, TimingCurve curve) {
    // The same target leaves a running animation alone, and the new duration and curve are
    // ignored.
    if (target == m_to)
        return;
    // Must be read before the other fields change: a linear move from 0 to 1 turned back halfway
    // starts from 0.5.
    m_from = value(now);
    m_to = target;
    m_start = now;
    m_duration = std::max(0.0, duration);
    m_curve = curve;
}

void AnimatedValue::setImmediately(double v) {
    m_from = m_to = v;
    m_duration = 0;
}

double AnimatedValue::value(double now) const {
    if (!isRunning(now))
        return m_to;
    const double progress = m_curve.value((now - m_start) / m_duration);
    return m_from + (m_to - m_from) * progress;
}

FrameTicker::FrameTicker(QWidget* widget, Clock& clock, std::function<bool(double)> running)
    : m_widget(widget)
    , m_clock(clock)
    , m_running(std::move(running)) {
    m_timer = m_clock.makeTimer([this] { tick(); }, true, Clock::Precision::Precise);
}

void FrameTicker::kick() {
    if (m_widget)
        m_widget->update();
    if (!m_timer->isActive())
        m_timer->start(Clock::Milliseconds(16));
}

void FrameTicker::tick() {
    // The repaint is requested before the callback is asked, so the tick that finds the animation
    // over still draws its end value.
    if (m_widget)
        m_widget->update();
    if (!m_running || !m_running(m_clock.uptime()))
        m_timer->stop();
}
