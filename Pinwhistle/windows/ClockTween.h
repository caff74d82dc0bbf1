#pragma once

#include "noteview/Animation.h"
#include "platform/Clock.h"

#include <functional>
#include <memory>

// The named curves of the window animations, cubic Bézier curves from (0, 0) to (1, 1).
namespace WindowCurves {
inline constexpr TimingCurve easeIn = TimingCurve::easeIn();
inline constexpr TimingCurve easeOut = TimingCurve::easeOut();
inline constexpr TimingCurve easeInOut = TimingCurve::easeInOut();
// Frames that change size on a command (reset size, fit height, arrangements).
inline constexpr TimingCurve sizeChange{0.2, 0.9, 0.3, 1};
} // namespace WindowCurves

// The same curve for a QPropertyAnimation or a QVariantAnimation: a Bézier spline, never one
// of Qt's polynomial presets, which differ from these curves.
class QEasingCurve;
QEasingCurve toEasingCurve(const TimingCurve& curve);

// Drives one animation on the clock: every 1/60 s (a precise timer) it hands `step` the eased
// progress of the time elapsed since it started; the last step gets exactly 1, then the
// completion runs once. A zero duration takes its one step of 1 at the first tick. `step`
// returns false when what it moves is gone: the tween then stops without the completion. The
// completion may release the tween. Main thread only.
class ClockTween {
public:
    ClockTween(double duration, TimingCurve curve, std::function<bool(double progress)> step,
               std::function<void()> completion, Clock& clock = Clock::system());
    ~ClockTween();
    ClockTween(const ClockTween&) = delete;
    ClockTween& operator=(const ClockTween&) = delete;

    static constexpr Clock::Milliseconds tickInterval{16};

    void tick();
    // Ends it now, as its owner may: the last step, then the completion (when running), also
    // when what it moves is gone.
    void finish();
    // Ends it where it is, without the completion.
    void stop();

    bool isRunning() const { return m_timer != nullptr; }
    double duration() const { return m_duration; }
    TimingCurve curve() const { return m_curve; }

private:
    // Ends the timer; it is released on a later turn, so that a tick that ends the tween never
    // destroys the timer that runs it.
    void endTimer();
    void complete();

    double m_start = 0;
    double m_duration = 0;
    TimingCurve m_curve;
    Clock& m_clock;
    std::unique_ptr<Clock::Timer> m_timer;
    std::function<bool(double)> m_step;
    std::function<void()> m_completion;
};
