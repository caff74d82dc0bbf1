#include "platform/gui/FakeDesktopScreens.h"

FakeDesktopScreens::FakeDesktopScreens()
    : m_screens{{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)}}
    , m_pointer(720, 450) {}

std::optional<ScreenGeometry::Screen> FakeDesktopScreens::primary() const {
    if (m_screens.isEmpty())
        return std::nullopt;
    return m_screens.first();
}
