/*
 * Tests the conversion of rectangles between coordinates that grow downwards and a window system
 * whose y grows upwards from the bottom edge of the primary screen. The first pair of functions
 * takes the primary's whole rectangle and also shifts x; the second needs just its height.
 */
#include "platform/ScreenGeometry.h"

#include <gtest/gtest.h>

namespace {

struct ConversionRow {
    const char* name;
    QRectF primary; // global
    QRectF global;
    QRectF windowSystem;
};

void PrintTo(const ConversionRow& row, std::ostream* os) {
    *os << row.name;
}

class WindowSystemConversion : public ::testing::TestWithParam<ConversionRow> {};

TEST_P(WindowSystemConversion, MapsGlobalToBottomUpAndBack) {
    const ConversionRow& row = GetParam();
    EXPECT_EQ(ScreenGeometry::toWindowSystem(row.global, row.primary), row.windowSystem);
    EXPECT_EQ(ScreenGeometry::fromWindowSystem(row.windowSystem, row.primary), row.global);
}

// The new y is the primary's bottom edge minus the window's. With the primary at (1280, 300) and
// 900 high, a window at y 500 and 200 high gives 1200 - 700 = 500, and x is 1380 - 1280 = 100. A
// window below the primary turns negative: 600 - 900 = -300.
INSTANTIATE_TEST_SUITE_P(
    Rows, WindowSystemConversion,
    ::testing::Values(
        ConversionRow{"window_at_the_top_left_of_the_primary", QRectF(0, 0, 1440, 900),
                      QRectF(0, 0, 280, 200), QRectF(0, 700, 280, 200)},
        ConversionRow{"the_primary_itself_starts_at_the_origin", QRectF(0, 0, 1440, 900),
                      QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900)},
        ConversionRow{"primary_not_at_the_root_origin", QRectF(1280, 300, 1440, 900),
                      QRectF(1380, 500, 280, 200), QRectF(100, 500, 280, 200)},
        ConversionRow{"window_above_the_primary_has_y_beyond_its_height", QRectF(0, 100, 800, 600),
                      QRectF(10, 0, 100, 50), QRectF(10, 650, 100, 50)},
        ConversionRow{"window_left_of_and_below_the_primary", QRectF(500, 0, 800, 600),
                      QRectF(0, 700, 300, 200), QRectF(-500, -300, 300, 200)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenGeometryTest, TopDownNeedsOnlyThePrimaryHeight) {
    // Position (100, 500), size 280 by 200 on a 900-point main display: top 200.
    const QRectF frame(100, 500, 280, 200);
    EXPECT_EQ(ScreenGeometry::toTopDown(frame, 900), QRectF(100, 200, 280, 200));
    // The same subtraction undoes itself: 900 - 200 - 200 = 500.
    EXPECT_EQ(ScreenGeometry::fromTopDown(QRectF(100, 200, 280, 200), 900), frame);
    // --at 40,60 with a 300 by 200 window: y = 900 - 60 - 200.
    EXPECT_EQ(ScreenGeometry::fromTopDown(QRectF(40, 60, 300, 200), 900),
              QRectF(40, 640, 300, 200));
    // A window lying above the main display has a negative top.
    EXPECT_EQ(ScreenGeometry::toTopDown(QRectF(0, 950, 100, 100), 900).y(), -150);
}

} // namespace
