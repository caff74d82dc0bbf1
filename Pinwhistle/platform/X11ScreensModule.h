#pragma once

#include "platform/ScreenGeometry.h"

#include <vector>

// The screens of the X session through libpinwhistle-x11.so, the one part of the command line
// that links xcb: opened on the first call, so that a run that needs no geometry never loads it.
// The answer is X11Screens::screens(): primary first, empty without a display (and when the
// module cannot be opened).

extern "C" {
// One screen across the module's boundary: frame and visible part, x, y, width, height.
struct PinwhistleScreen {
    double frame[4];
    double visible[4];
};
// Writes at most `capacity` screens into `into` and returns how many there are.
int pinwhistle_x11_screens(PinwhistleScreen* into, int capacity);
}

namespace X11ScreensModule {

std::vector<ScreenGeometry::Screen> screens();

// Whether $DISPLAY names an X server that takes connections: a socket connect, which loads
// nothing. The screens are read only when geometry is wanted.
bool displayAnswers();

} // namespace X11ScreensModule
