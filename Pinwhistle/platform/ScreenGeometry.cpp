/*
 * Flips rectangles between y-down and y-up coordinates; the reference edge changes from top to
 * bottom, so every flip involves the height as well as y.
 */
#include "platform/ScreenGeometry.h"

namespace ScreenGeometry {

QRectF toWindowSystem(const QRectF& global, const QRectF& primary) {
    const double bottom = primary.y() + primary.height();
    // With a primary screen at 0,0 and 1080 high, a global y of 100 and height of 200 give 1080 -
    // 300 = 780.
    return QRectF(global.x() - primary.x(), bottom - (global.y() + global.height()), global.width(),
                  global.height());
}

QRectF fromWindowSystem(const QRectF& frame, const QRectF& primary) {
    const double bottom = primary.y() + primary.height();
    return QRectF(frame.x() + primary.x(), bottom - frame.y() - frame.height(), frame.width(),
                  frame.height());
}

QRectF toTopDown(const QRectF& frame, double primaryHeight) {
    return QRectF(frame.x(), primaryHeight - (frame.y() + frame.height()), frame.width(),
                  frame.height());
}

QRectF fromTopDown(const QRectF& topDown, double primaryHeight) {
    return QRectF(topDown.x(), primaryHeight - topDown.y() - topDown.height(), topDown.width(),
                  topDown.height());
}

} // namespace ScreenGeometry
