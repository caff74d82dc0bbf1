/*
 * Checks how the geometry commands see the displays. The tests hand CLIScreens a made-up screen
 * list, either through a source function or directly, so no real display is needed. The first
 * screen of the list counts as the primary, wherever it lies, and an empty list ends in the usage
 * error.
 */
#include "cli/CLIScreens.h"

#include <gtest/gtest.h>

namespace {

using Screen = ScreenGeometry::Screen;

TEST(CLIScreensTest, NoDisplayIsTheUsageError) {
    const ScreenSource none = [] { return std::vector<Screen>{}; };
    const auto height = CLIScreens::mainHeight(none);
    ASSERT_FALSE(height);
    EXPECT_EQ(height.error().kind, CLIError::Kind::usage);
    EXPECT_EQ(height.error().message, "no display: geometry needs a logged-in session");
    const auto all = CLIScreens::all(none);
    ASSERT_FALSE(all);
    EXPECT_EQ(all.error().message, "no display: geometry needs a logged-in session");
}

TEST(CLIScreensTest, MainHeightIsThePrimaryFramesHeight) {
    const ScreenSource two = [] {
        // The first screen starts at x 1920, so 900 is expected and not the 1200 of the screen at
        // the origin.
        return std::vector<Screen>{{QRectF(1920, 0, 1440, 900), QRectF(1920, 30, 1440, 870)},
                                   {QRectF(0, 0, 1920, 1200), QRectF(0, 0, 1920, 1200)}};
    };
    EXPECT_EQ(*CLIScreens::mainHeight(two), 900);
}

// Global (root) coordinates in; frames relative to the primary's top-left corner out.
TEST(CLIScreensTest, OtherDisplaysAreSeenFromThePrimarysTopLeftCorner) {
    const std::vector<Screen> screens{
        {QRectF(1280, 300, 1440, 900), QRectF(1280, 325, 1440, 827)},   // primary, a panel above
        {QRectF(0, 0, 1280, 1024), QRectF(0, 0, 1280, 1024)},           // left of it, higher
        {QRectF(1280, 1200, 1024, 768), QRectF(1280, 1200, 1024, 768)}, // below it
    };
    const std::vector<ScreenJSON> records = CLIScreens::records(screens);
    ASSERT_EQ(records.size(), 3u);
    // The work area moves by the same corner as the frame: 325 - 300 gives 25.
    EXPECT_EQ(records[0], (ScreenJSON{0, true, {0, 0, 1440, 900}, {0, 25, 1440, 827}}));
    EXPECT_EQ(records[1],
              (ScreenJSON{1, false, {-1280, -300, 1280, 1024}, {-1280, -300, 1280, 1024}}));
    EXPECT_EQ(records[2], (ScreenJSON{2, false, {0, 900, 1024, 768}, {0, 900, 1024, 768}}));
}

} // namespace
