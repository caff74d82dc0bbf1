#pragma once

#include <QRectF>

// The two coordinate systems of the desktop and the one conversion between them, shared by the
// app and the command line:
//  - global: X11/Qt coordinates, origin at the top-left of the root window, y growing down;
//  - window system: the stored note frames, origin at the bottom-left corner of the primary
//    screen, y growing up (a frame's y is its bottom edge).
// The command line's top-down frames are the window-system frames seen from the primary
// screen's top-left corner (y growing down again), which needs only the primary height.
namespace ScreenGeometry {

// One screen in global coordinates: its whole area and the part windows may use (without
// panels and docks).
struct Screen {
    QRectF frame;
    QRectF visible;
};

// `primary` is the primary screen's rectangle in global coordinates.
QRectF toWindowSystem(const QRectF& global, const QRectF& primary);
QRectF fromWindowSystem(const QRectF& frame, const QRectF& primary);

// With H the primary height: top = H - (y + height), and back y = H - top - height.
QRectF toTopDown(const QRectF& frame, double primaryHeight);
QRectF fromTopDown(const QRectF& topDown, double primaryHeight);

} // namespace ScreenGeometry
