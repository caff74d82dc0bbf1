/*
 * Turns clock time into eased progress for a callback until the duration has passed. The
 * constructor starts a repeating timer, and tick derives progress from the uptime, so a late tick
 * jumps ahead instead of stretching the animation. Ending by tick, finish or stop goes through
 * endTimer, and the null m_timer it leaves makes later ticks and finishes do nothing.
 */
#include "windows/ClockTween.h"

#include <QCoreApplication>
#include <QEasingCurve>

QEasingCurve toEasingCurve(const TimingCurve& curve) {
    QEasingCurve easing(QEasingCurve::BezierSpline);
    easing.addCubicBezierSegment(QPointF(curve.x1, curve.y1), QPointF(curve.x2, curve.y2),
                                 QPointF(1, 1));
    return easing;
}

ClockTween::ClockTween(double duration, TimingCurve curve, std::function<bool(double)> step,
                       std::function<void()> completion, Clock& clock)
    : m_start(clock.uptime())
    , m_duration(duration)
    , m_curve(curve)
    , m_clock(clock)
    , m_step(std::move(step))
    , m_completion(std::move(completion)) {
    m_timer = m_clock.makeTimer([this] { tick(); }, true, Clock::Precision::Precise);
    m_timer->start(tickInterval);
}

ClockTween::~ClockTween() = default;

void ClockTween::endTimer() {
    if (!m_timer)
        return;
    m_timer->stop();
    m_clock.releaseLater(QCoreApplication::instance(), std::move(m_timer));
}

void ClockTween::tick() {
    if (!m_timer)
        return;
    const double elapsed = m_clock.uptime() - m_start;
    // Deciding this before the division keeps a zero duration from dividing by zero.
    const bool done = m_duration <= elapsed;
    if (!m_step(done ? 1 : m_curve.value(elapsed / m_duration))) {
        stop();
        return;
    }
    if (done)
        complete();
}

void ClockTween::finish() {
    if (!m_timer)
        return;
    m_step(1);
    complete();
}

void ClockTween::complete() {
    // The timer goes first, so isRunning() is already false while the completion runs.
    endTimer();
    // Last: the completion may release this tween.
    const std::function<void()> completion = std::move(m_completion);
    if (completion)
        completion();
}

void ClockTween::stop() {
    endTimer();
    m_completion = nullptr;
}
