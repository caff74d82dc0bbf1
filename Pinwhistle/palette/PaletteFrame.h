#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// The palette size step applied to the panel now (1.0 or 1.15): set by the window controller
// from the setting whenever it applies a step, read by the panel's height clamp and the
// developer harness.
namespace PaletteFrame {

double scale();
void setScale(double scale);

} // namespace PaletteFrame

// The palette panel's geometry as pure functions. Frames are in window-system coordinates
// (origin at the bottom-left of the primary screen, y up: a frame's y is its bottom edge), as
// the panel's origin is stored; s is the size step. "nearest" takes a length to the nearest
// whole point, halves away from zero.
namespace PaletteGeometry {

inline constexpr double baseWidth = 500;
inline constexpr double firstHeight = 400;
inline constexpr double minimumHeight = 40;
inline constexpr double baseMaximumHeight = 420;
inline constexpr double screenMargin = 40; // the width leaves this much of the visible frame
// A width or height closer than this to the current one is left alone.
inline constexpr double changeThreshold = 0.5;
inline constexpr double cornerRadius = 12;

double nearest(double length);
// nearest(420 × s): 420, or 483 at 1.15.
double maximumHeight(double scale);
// nearest(height) within 40 … maximumHeight(s).
double clampedHeight(double height, double scale);
// The frame with its height clamped and its top edge kept.
QRectF clamped(const QRectF& frame, double scale);

// The frame for a height the view asks for: the clamped height under the same top edge; none
// when it is within the threshold of the current height.
std::optional<QRectF> resized(const QRectF& frame, double requested, double scale);

// The frame for a size step: width nearest(500 × s), at most the visible width − 40 when
// there is a screen; none when within the threshold. The left edge stays, unless
// keepingOnScreen and the new right edge passes the visible frame's: then it ends there,
// never left of the visible frame. Bottom edge and height stay.
std::optional<QRectF> scaled(const QRectF& frame, double scale,
                             const std::optional<QRectF>& visible, bool keepingOnScreen);

// The remembered idle height applied on show: nearest(idle × s), clamped, top edge kept; none
// within the threshold.
std::optional<QRectF> preSized(const QRectF& frame, double idleHeight, double scale);

// The stored top-left corner (x, top y) for a panel of `size`: its origin when the frame it
// gives overlaps any visible frame, none otherwise.
std::optional<QPointF> savedOrigin(const QPointF& topLeft, const QSizeF& size,
                                   const QList<QRectF>& visibleFrames);
// Centred in the visible frame, rounded; (0, 0) without a screen.
QPointF centeredOrigin(const QSizeF& size, const std::optional<QRectF>& visible);

// Window-system y of a frame's top edge.
inline double top(const QRectF& frame) {
    return frame.y() + frame.height();
}

} // namespace PaletteGeometry
