#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

// Device pixels per point of what a painter draws on: the backing store of the screen, or the
// image a widget is rendered into (a widget's own ratio is its screen's, whatever the target).
inline double displayScale(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* device =
        engine && engine->paintDevice() ? engine->paintDevice() : painter.device();
    const double ratio = device ? device->devicePixelRatioF() : 1.0;
    return ratio > 0 ? ratio : 1.0;
}
