// The entry of libpinwhistle-x11.so: the command line opens it only when it needs the screens,
// so that no other run loads xcb.
#include "platform/x11/X11Screens.h"

#include "platform/X11ScreensModule.h"

extern "C" __attribute__((visibility("default"))) int pinwhistle_x11_screens(PinwhistleScreen* into,
                                                                             int capacity) {
    const std::vector<ScreenGeometry::Screen> screens = X11Screens::screens();
    const int count = int(screens.size());
    for (int i = 0; i < count && i < capacity; ++i) {
        const QRectF& f = screens[std::size_t(i)].frame;
        const QRectF& v = screens[std::size_t(i)].visible;
        into[i] = {{f.x(), f.y(), f.width(), f.height()}, {v.x(), v.y(), v.width(), v.height()}};
    }
    return count;
}
