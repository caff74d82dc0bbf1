#pragma once

#include "noteview/Animation.h"
#include "platform/Clock.h"
#include "windows/FramedWindow.h"

#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>

// The easing curve of the frame tweens: a cubic Bézier curve from (0, 0) to (1, 1) through the
// two inner control points.
using CubicBezier = TimingCurve;

// Moves one window's frame to a target along the curve (0.2, 0.9, 0.3, 1), one step per 1/60 s
// on a precise timer of the clock; x, y, width and height all follow the same eased progress.
// At the end (at its first tick for a zero duration) the window takes the target frame and the
// completion runs once. The tween holds the window weakly: when the window is gone it stops
// without the completion. The completion may release the tween. Main thread only.
class FrameTween {
public:
    FrameTween(FramedWindow& window, const QRectF& to, double duration,
               std::function<void()> completion, Clock& clock = Clock::system());
    ~FrameTween();
    FrameTween(const FrameTween&) = delete;
    FrameTween& operator=(const FrameTween&) = delete;

    static constexpr CubicBezier curve{0.2, 0.9, 0.3, 1};
    static constexpr Clock::Milliseconds tickInterval{16};

    // One step: what the timer calls.
    void tick();
    // Ends it now, as its owner may: the target frame, then the completion (when running).
    void finish();
    // Ends it where the window is, without the completion.
    void stop();

    bool isRunning() const { return m_timer != nullptr; }
    QRectF from() const { return m_from; }
    QRectF to() const { return m_to; }
    double duration() const { return m_duration; }
    FramedWindow* window() const { return m_window.data(); }

private:
    // Ends the timer; it is released on a later turn, so that a tick that ends the tween never
    // destroys the timer that runs it.
    void endTimer();

    QPointer<FramedWindow> m_window;
    QRectF m_from;
    QRectF m_to;
    double m_start = 0;
    double m_duration = 0;
    Clock& m_clock;
    std::unique_ptr<Clock::Timer> m_timer;
    std::function<void()> m_completion;
};
