#pragma once

#include <QPointF>
#include <QRectF>

#include <cmath>

// Frames of the note windows in window-system coordinates (origin at the bottom-left corner of
// the primary screen, y up): a QRectF whose y() is the bottom edge. QRectF's own top() and
// bottom() name the edges of a y-down rectangle, so these name them for a y-up one.
namespace FrameGeometry {

inline double minX(const QRectF& r) { return r.x(); }
inline double maxX(const QRectF& r) { return r.x() + r.width(); }
inline double minY(const QRectF& r) { return r.y(); }
inline double maxY(const QRectF& r) { return r.y() + r.height(); }
inline double midX(const QRectF& r) { return r.x() + r.width() / 2; }
inline double midY(const QRectF& r) { return r.y() + r.height() / 2; }

// The top-left corner (minX, maxY).
inline QPointF topLeft(const QRectF& r) { return {minX(r), maxY(r)}; }

// Rounded to the nearest whole point, halves away from zero.
inline double rounded(double v) { return std::round(v); }

// Overlap with a positive area on both axes (touching edges do not intersect).
inline bool intersects(const QRectF& a, const QRectF& b) {
    return minX(a) < maxX(b) && maxX(a) > minX(b) && minY(a) < maxY(b) && maxY(a) > minY(b);
}

} // namespace FrameGeometry
