#pragma once

// Timing curves of the views' transitions, as cubic Bézier curves through (0, 0) and (1, 1):
// ease-in-out (0.42, 0, 0.58, 1) and ease-out (0, 0, 0.58, 1).
namespace Easing {

enum class Curve { linear, easeInOut, easeOut };

// The curve's value at progress `x`, clamped to 0 … 1.
double value(Curve curve, double x);

// The value of a Bézier timing curve with control points (x1, y1) and (x2, y2) at progress x.
double cubicBezier(double x1, double y1, double x2, double y2, double x);

} // namespace Easing

// A value moving from `from` to `to` over `duration` seconds from `start`, along a curve; a
// duration of 0 jumps at once.
struct Tween {
    double from = 0;
    double to = 0;
    double start = 0;
    double duration = 0;
    Easing::Curve curve = Easing::Curve::easeInOut;

    static Tween still(double value) { return Tween{value, value, 0, 0}; }

    double value(double t) const;
    bool finished(double t) const { return duration <= 0 || t >= start + duration; }
    // A new tween from this one's value at `t` to `target`.
    Tween retargeted(double target, double t, double newDuration) const;
};
