#pragma once

#include "platform/gui/DesktopScreens.h"

// Screens a test lays out, a pointer it moves and a focused window's screen it chooses.
class FakeDesktopScreens : public DesktopScreens {
    Q_OBJECT
public:
    // One 1440 × 900 screen whose visible part leaves a 25-pixel panel at the top.
    FakeDesktopScreens();

    QList<ScreenGeometry::Screen> screens() const override { return m_screens; }
    std::optional<ScreenGeometry::Screen> primary() const override;
    QPointF pointer() const override { return m_pointer; }
    std::optional<ScreenGeometry::Screen> focusScreen() const override;

    // The first screen is the primary one. Announced as one change.
    void setScreens(const QList<ScreenGeometry::Screen>& screens);
    void setPointer(const QPointF& pointer) { m_pointer = pointer; }
    // The index of the focused window's screen; none for no focused window.
    void setFocusScreen(std::optional<int> index) { m_focusScreen = index; }

private:
    QList<ScreenGeometry::Screen> m_screens;
    QPointF m_pointer;
    std::optional<int> m_focusScreen;
};
