/*
 * Smooths a dragged note's jumps: retarget() returns the target plus an offset that decay()
 * shrinks to zero over `duration`.
 */
#include "windows/SnapSmoother.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double smallestGlide = 0.25;

double settled(double v) {
    return std::fabs(v) < smallestGlide ? 0 : v;
}

} // namespace

double SnapSmoother::glideDuration(double snapDistance) {
    // A distance of 15 gives t = 0.5 and 0.045 s; the result runs from 0.025 s at 5 to 0.065 s
    // from 25 up.
    const double t = snapDistance > 0 ? (snapDistance - 5) / 20 : 0.45;
    return t <= 0 ? 0.025 : 0.025 + 0.04 * std::min(t, 1.0);
}

SnapSmoother SnapSmoother::forDrag(double snapDistance) {
    SnapSmoother smoother;
    smoother.duration = glideDuration(snapDistance);
    return smoother;
}

void SnapSmoother::decay(double now) {
    if (offset.isNull())
        return;
    if (duration <= 0) {
        offset = {};
        return;
    }
    const double t = (now - startTime) / duration;
    if (t <= 0)
        offset = startOffset;
    else if (t >= 1)
        offset = {};
    else
        offset = startOffset * std::pow(1 - t, 5);
}

QPointF SnapSmoother::retarget(const QPointF& target, const QPointF& pointerDelta, bool xChanged,
                               bool yChanged, double now) {
    decay(now);
    if (!lastTarget || (!xChanged && !yChanged)) {
        lastTarget = target;
        return target + offset;
    }
    // The offset makes the note move just by the pointer's step at the jump. From 100 with a step
    // of 2 and a new target of 110, it is -8: the note shows at 102, then glides to 110.
    const QPointF o(
        settled(xChanged ? offset.x() + pointerDelta.x() + lastTarget->x() - target.x()
                         : offset.x()),
        settled(yChanged ? offset.y() + pointerDelta.y() + lastTarget->y() - target.y()
                         : offset.y()));
    offset = startOffset = o;
    startTime = now;
    lastTarget = target;
    return target + o;
}
