#pragma once

#include "platform/ScreenGeometry.h"

#include <vector>

// The screens of the X session named by $DISPLAY, read straight from the server (RandR monitors
// and the EWMH work area), without any Qt GUI object. Pixels are taken as points.
namespace X11Screens {

// Primary screen first, the others in the server's order. Empty when no display can be opened
// (no $DISPLAY, no server, no permission): asking never aborts the process.
std::vector<ScreenGeometry::Screen> screens();

} // namespace X11Screens
