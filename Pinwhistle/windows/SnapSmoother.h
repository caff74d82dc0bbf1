#pragma once

#include <QPointF>

#include <optional>

// Makes a snap glide instead of jump: when the snap target changes under the pointer, the
// window goes on from where it is shown, and the difference to the new target (the offset)
// melts away along (1 - t)^5 within `duration`. A value held by each note panel; times are
// seconds of a steady clock. Pure.
struct SnapSmoother {
    double duration = 0.06;
    QPointF startOffset;
    double startTime = 0;
    QPointF offset; // shown origin minus target origin
    std::optional<QPointF> lastTarget;

    // The glide's length for the stored "snapDistance" value (0 when absent): 0.025 s at 5
    // points up to 0.065 s at 25 and beyond; 0.043 s for 0 (the default distance).
    static double glideDuration(double snapDistance);

    // A fresh smoother for a drag.
    static SnapSmoother forDrag(double snapDistance);

    // Brings `offset` to time `now`. Depends only on the glide's start, so calling it twice
    // for the same time changes nothing.
    void decay(double now);

    // One step of a drag towards `target`, the pointer having moved by `pointerDelta`; the
    // flags tell which snap line engaged, switched or let go in this step. Decays first. A
    // changed axis starts a new glide from where the window is shown plus the pointer's move;
    // components under a quarter point are not animated. Returns the origin to show.
    QPointF retarget(const QPointF& target, const QPointF& pointerDelta, bool xChanged,
                     bool yChanged, double now);

    bool isGliding() const { return !offset.isNull(); }

    friend bool operator==(const SnapSmoother&, const SnapSmoother&) = default;
};
