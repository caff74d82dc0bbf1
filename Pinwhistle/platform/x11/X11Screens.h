#pragma once

#include "platform/ScreenGeometry.h"

#include <optional>
#include <vector>

// The screens of the X session named by $DISPLAY, read straight from the server (RandR monitors
// and the EWMH work area), without any Qt GUI object. Pixels are taken as points.
namespace X11Screens {

// Primary screen first, the others in the server's order. Empty when no display can be opened
// (no $DISPLAY, no server, no permission): asking never aborts the process.
std::vector<ScreenGeometry::Screen> screens();

// The pure part: the monitors in the server's order, which one is primary, and the current
// desktop's work area when the window manager publishes one. A screen's visible part is its
// overlap with the work area (the whole screen when they do not overlap).
std::vector<ScreenGeometry::Screen> arranged(const std::vector<QRectF>& monitors,
                                             std::size_t primary,
                                             const std::optional<QRectF>& workArea);

} // namespace X11Screens
