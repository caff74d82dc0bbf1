#pragma once

#include "platform/gui/DesktopScreens.h"

// Screens a test lays out, and a pointer it moves.
class FakeDesktopScreens : public DesktopScreens {
public:
    // One 1440 × 900 screen whose visible part leaves a 25-pixel panel at the top.
    FakeDesktopScreens();

    QList<ScreenGeometry::Screen> screens() const override { return m_screens; }
    std::optional<ScreenGeometry::Screen> primary() const override;
    QPointF pointer() const override { return m_pointer; }

    // The first screen is the primary one.
    void setScreens(const QList<ScreenGeometry::Screen>& screens) { m_screens = screens; }
    void setPointer(const QPointF& pointer) { m_pointer = pointer; }

private:
    QList<ScreenGeometry::Screen> m_screens;
    QPointF m_pointer;
};
