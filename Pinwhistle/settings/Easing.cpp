/*
 * Computes eased progress and the values of tweens over time. Tween::value() turns a time into a
 * fraction of the duration, and the named curve maps that through cubicBezier(), which solves x(s)
 * for s and returns y(s).
 */
#include "settings/Easing.h"

#include <algorithm>
#include <cmath>

namespace Easing {
namespace {

// One coordinate of the curve, with its end points fixed at 0 and 1.
double bezier(double p1, double p2, double s) {
    const double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

double bezierSlope(double p1, double p2, double s) {
    const double u = 1 - s;
    return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
}

} // namespace

double cubicBezier(double x1, double y1, double x2, double y2, double x) {
    x = std::clamp(x, 0.0, 1.0);
    if (x == 0 || x == 1)
        return x;
    // Newton's method on x(s), falling back to bisection where the slope is flat.
    double s = x;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(x1, x2, s) - x;
        if (std::abs(error) < 1e-9)
            return bezier(y1, y2, s);
        const double slope = bezierSlope(x1, x2, s);
        // Dividing by a nearly flat slope would throw s far off.
        if (std::abs(slope) < 1e-6)
            break;
        s -= error / slope;
    }
    // Halving needs x(s) to rise throughout, as it does with x1 and x2 within 0 … 1.
    double lo = 0, hi = 1;
    s = x;
    for (int i = 0; i < 40; ++i) {
        const double at = bezier(x1, x2, s);
        if (std::abs(at - x) < 1e-9)
            break;
        (at < x ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bezier(y1, y2, s);
}

double value(Curve curve, double x) {
    x = std::clamp(x, 0.0, 1.0);
    switch (curve) {
    case Curve::linear:
        return x;
    case Curve::easeInOut:
        return cubicBezier(0.42, 0, 0.58, 1, x);
    case Curve::easeOut:
        return cubicBezier(0, 0, 0.58, 1, x);
    }
    return x;
}

} // namespace Easing

double Tween::value(double t) const {
    // Tested first, so a zero duration never reaches the division.
    if (duration <= 0 || t >= start + duration)
        return to;
    if (t <= start)
        return from;
    return from + (to - from) * Easing::value(curve, (t - start) / duration);
}

Tween Tween::retargeted(double target, double t, double newDuration) const {
    // Starting from the current value avoids a jump: a linear tween from 0 to 10, retargeted
    // halfway, starts at 5.
    return Tween{value(t), target, t, newDuration, curve};
}
