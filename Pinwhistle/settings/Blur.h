#pragma once

#include <QColor>
#include <QImage>

// Soft shadows and glows, made once and kept: the shape's alpha blurred by a Gaussian of
// standard deviation radius / 2 (three box passes), in one colour.
namespace Blur {

// `shape` drawn into a larger image (by `margin` on every side), its alpha blurred and
// filled with `color`.
QImage shadow(const QImage& shape, double radius, const QColor& color, int margin);

// The margin a blur of `radius` needs to fade out completely.
int marginFor(double radius);

} // namespace Blur
