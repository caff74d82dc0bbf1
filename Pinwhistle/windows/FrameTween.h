#pragma once

#include "platform/Clock.h"
#include "windows/ClockTween.h"
#include "windows/FramedWindow.h"

#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>

// The easing curve of the frame tweens: a cubic Bézier curve from (0, 0) to (1, 1) through the
// two inner control points.
using CubicBezier = TimingCurve;

// Moves one window's frame to a target along a curve ((0.2, 0.9, 0.3, 1) unless told
// otherwise), one step per 1/60 s on a precise timer of the clock; x, y, width and height all
// follow the same eased progress. At the end (at its first tick for a zero duration) the
// window takes the target frame and the completion runs once. The tween holds the window
// weakly: when the window is gone it stops without the completion. The completion may release
// the tween. Main thread only.
class FrameTween {
public:
    FrameTween(FramedWindow& window, const QRectF& to, double duration,
               std::function<void()> completion, Clock& clock = Clock::system(),
               CubicBezier easing = curve);
    ~FrameTween();
    FrameTween(const FrameTween&) = delete;
    FrameTween& operator=(const FrameTween&) = delete;

    static constexpr CubicBezier curve = WindowCurves::sizeChange;
    static constexpr Clock::Milliseconds tickInterval = ClockTween::tickInterval;

    // One step: what the timer calls.
    void tick() { m_tween.tick(); }
    // Ends it now, as its owner may: the target frame, then the completion (when running).
    void finish() { m_tween.finish(); }
    // Ends it where the window is, without the completion.
    void stop() { m_tween.stop(); }

    bool isRunning() const { return m_tween.isRunning(); }
    QRectF from() const { return m_from; }
    QRectF to() const { return m_to; }
    double duration() const { return m_tween.duration(); }
    FramedWindow* window() const { return m_window.data(); }

private:
    bool step(double progress);

    QPointer<FramedWindow> m_window;
    QRectF m_from;
    QRectF m_to;
    ClockTween m_tween;
};
