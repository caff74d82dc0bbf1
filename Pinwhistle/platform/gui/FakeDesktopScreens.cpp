/*
 * Answers screen queries from a list the test replaces as a whole: the primary screen is its first
 * entry, and the focused one is looked up by index.
 */
#include "platform/gui/FakeDesktopScreens.h"

FakeDesktopScreens::FakeDesktopScreens()
    : m_screens{{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)}}
    , m_pointer(720, 450) {}

std::optional<ScreenGeometry::Screen> FakeDesktopScreens::primary() const {
    if (m_screens.isEmpty())
        return std::nullopt;
    return m_screens.first();
}

std::optional<ScreenGeometry::Screen> FakeDesktopScreens::focusScreen() const {
    // Checked on each call, because a later setScreens() may shorten the list under a stored
    // index.
    if (!m_focusScreen || *m_focusScreen < 0 || *m_focusScreen >= m_screens.size())
        return std::nullopt;
    return m_screens[*m_focusScreen];
}

void FakeDesktopScreens::setScreens(const QList<ScreenGeometry::Screen>& screens) {
    m_screens = screens;
    emit screensChanged();
}
