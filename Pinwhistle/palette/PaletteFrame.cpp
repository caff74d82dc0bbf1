/*
 * Keeps the current size step in one process-wide value and computes panel frames from the
 * arguments alone. The geometry functions don't read the stored step, so a caller must pass the
 * scale it means. As y grows upward, a change of height also moves y, which keeps the top edge in
 * place; functions returning an optional give none when no move is due.
 */
#include "palette/PaletteFrame.h"

#include <algorithm>
#include <cmath>

namespace PaletteFrame {

namespace {
double currentScale = 1.0;
} // namespace

double scale() {
    return currentScale;
}

void setScale(double scale) {
    currentScale = scale;
}

} // namespace PaletteFrame

namespace PaletteGeometry {

double nearest(double length) {
    return std::round(length); // halves away from zero
}

double maximumHeight(double scale) {
    return nearest(baseMaximumHeight * scale);
}

double clampedHeight(double height, double scale) {
    // The maximum is applied last, so it wins over the minimum should a tiny scale put it below
    // 40.
    return std::min(maximumHeight(scale), std::max(minimumHeight, nearest(height)));
}

QRectF clamped(const QRectF& frame, double scale) {
    const double h = clampedHeight(frame.height(), scale);
    // A frame at y 100 and 500 high has its top at 600; at scale 1 it becomes 420 high at y 180.
    return QRectF(frame.x(), top(frame) - h, frame.width(), h);
}

std::optional<QRectF> resized(const QRectF& frame, double requested, double scale) {
    const double h = clampedHeight(requested, scale);
    if (std::fabs(frame.height() - h) < changeThreshold)
        return std::nullopt;
    return QRectF(frame.x(), top(frame) - h, frame.width(), h);
}

std::optional<QRectF> scaled(const QRectF& frame, double scale,
                             const std::optional<QRectF>& visible, bool keepingOnScreen) {
    double target = baseWidth * scale;
    if (visible)
        target = std::min(visible->width() - screenMargin, target);
    if (std::fabs(frame.width() - target) < changeThreshold)
        return std::nullopt;
    const double w = nearest(target);
    double left = frame.x();
    // With a visible frame from 0 to 1440, a left edge at 1000 and a width of 575 would end at
    // 1575, so the left edge moves to 865.
    if (keepingOnScreen && visible && left + w > visible->x() + visible->width())
        left = std::max(visible->x(), visible->x() + visible->width() - w);
    return QRectF(left, frame.y(), w, frame.height());
}

std::optional<QRectF> preSized(const QRectF& frame, double idleHeight, double scale) {
    const double h = clampedHeight(idleHeight * scale, scale);
    if (std::fabs(frame.height() - h) < changeThreshold)
        return std::nullopt;
    return QRectF(frame.x(), top(frame) - h, frame.width(), h);
}

std::optional<QPointF> savedOrigin(const QPointF& topLeft, const QSizeF& size,
                                   const QList<QRectF>& visibleFrames) {
    const QRectF candidate(topLeft.x(), topLeft.y() - size.height(), size.width(), size.height());
    for (const QRectF& visible : visibleFrames) {
        // Frames that merely touch along an edge don't intersect. QRectF's topLeft() is its
        // smaller y, which is the bottom edge in these coordinates.
        if (visible.intersects(candidate))
            return candidate.topLeft(); // x and the bottom edge
    }
    return std::nullopt;
}

QPointF centeredOrigin(const QSizeF& size, const std::optional<QRectF>& visible) {
    if (!visible)
        return {0, 0};
    return {nearest(visible->center().x() - size.width() / 2),
            nearest(visible->center().y() - size.height() / 2)};
}

} // namespace PaletteGeometry
