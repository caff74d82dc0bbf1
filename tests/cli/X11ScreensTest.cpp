// The pure part of reading the X session's screens (the command line links the X11 layer).
#include "platform/x11/X11Screens.h"

#include <gtest/gtest.h>

namespace {

TEST(X11ScreensTest, ThePrimaryComesFirstAndTheOthersKeepTheServersOrder) {
    const std::vector<QRectF> monitors{QRectF(0, 0, 1280, 1024), QRectF(1280, 0, 1920, 1080),
                                       QRectF(3200, 0, 1024, 768)};
    const auto screens = X11Screens::arranged(monitors, 1, std::nullopt);
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens[0].frame, monitors[1]);
    EXPECT_EQ(screens[1].frame, monitors[0]);
    EXPECT_EQ(screens[2].frame, monitors[2]);
    for (const auto& s : screens)
        EXPECT_EQ(s.visible, s.frame); // no work area published
}

TEST(X11ScreensTest, TheVisiblePartIsTheOverlapWithTheWorkArea) {
    // A 25-pixel panel along the top of the primary and a dock of 48 at the bottom of both.
    const std::vector<QRectF> monitors{QRectF(0, 0, 1440, 900), QRectF(1440, 0, 1280, 1024)};
    const auto screens = X11Screens::arranged(monitors, 0, QRectF(0, 25, 2720, 927));
    EXPECT_EQ(screens[0].visible, QRectF(0, 25, 1440, 875));
    EXPECT_EQ(screens[1].visible, QRectF(1440, 25, 1280, 927));
    // A work area that misses a screen leaves that screen whole.
    const auto apart = X11Screens::arranged(monitors, 0, QRectF(0, 0, 1440, 900));
    EXPECT_EQ(apart[1].visible, monitors[1]);
}

TEST(X11ScreensTest, NoMonitorsNoScreens) {
    EXPECT_TRUE(X11Screens::arranged({}, 0, std::nullopt).empty());
}

} // namespace
