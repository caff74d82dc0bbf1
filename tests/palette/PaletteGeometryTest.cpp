/*
 * Checks the arithmetic that places and sizes the palette's frame. Heights are rounded and limited
 * first; a resize then applies the new height while holding the top edge, and a size step changes
 * the width within the screen. Results that would leave the frame as it is come back empty, so a
 * caller can tell that there is nothing to do. The last tests cover where the frame opens.
 */
#include "palette/PaletteFrame.h"

#include <gtest/gtest.h>

namespace {

using namespace PaletteGeometry;

// Frames are (left, bottom, width, height), y up.
TEST(PaletteGeometry, HeightsAreRoundedAndKeptInRange) {
    EXPECT_EQ(clampedHeight(20, 1.0), 40);
    EXPECT_EQ(clampedHeight(900, 1.0), 420);
    EXPECT_EQ(clampedHeight(900, 1.15), 483);
    EXPECT_EQ(clampedHeight(412.4, 1.0), 412);
    EXPECT_EQ(clampedHeight(412.5, 1.0), 413) << "halves away from zero";
    EXPECT_EQ(maximumHeight(1.15), 483);
}

// As y points up, the rectangle's y is the lower edge and has to move when the height changes:
// with the top at 700, a height of 300 puts it at 400. QRectF's own top() would return that lower
// edge, so the name misleads here.
TEST(PaletteGeometry, AResizeKeepsTheTopEdgeAndIgnoresFractions) {
    const QRectF frame(100, 300, 500, 400); // top at 700
    EXPECT_EQ(resized(frame, 300, 1.0), QRectF(100, 400, 500, 300));
    EXPECT_EQ(resized(frame, 400.3, 1.0), std::nullopt) << "less than half a point";
    EXPECT_EQ(resized(frame, 900, 1.0), QRectF(100, 280, 500, 420));
    EXPECT_EQ(clamped(QRectF(0, 0, 500, 1000), 1.0), QRectF(0, 580, 500, 420));
}

// The width is 500 times the scale, and the left edge and height stay. A width already within a
// fraction of the target gives no new frame.
TEST(PaletteGeometry, ASizeStepSetsTheWidthWithinTheScreen) {
    const QRectF frame(100, 300, 500, 400);
    const QRectF wide(0, 0, 1440, 875);
    EXPECT_EQ(scaled(frame, 1.15, wide, true), QRectF(100, 300, 575, 400));
    EXPECT_EQ(scaled(QRectF(100, 300, 575, 400), 1.0, wide, true), QRectF(100, 300, 500, 400));
    EXPECT_EQ(scaled(frame, 1.0, wide, true), std::nullopt);
    EXPECT_EQ(scaled(QRectF(0, 0, 500.4, 400), 1.0, wide, false), std::nullopt)
        << "within 0.4 of the target";

    // The width may be at most the screen's less 40, here 520. The plain 500 fits, but 575 is cut
    // down.
    const QRectF narrow(0, 0, 560, 800);
    EXPECT_EQ(scaled(QRectF(0, 0, 100, 400), 1.0, narrow, false)->width(), 500);
    EXPECT_EQ(scaled(QRectF(0, 0, 100, 400), 1.15, narrow, false)->width(), 520);
    EXPECT_EQ(scaled(QRectF(0, 0, 100, 400), 1.15, std::nullopt, false)->width(), 575)
        << "no screen, no limit";
}

// At x = 900 a width of 575 would reach 1475, past the edge at 1440, so the frame moves to 1440 −
// 575 = 865. Without the flag it stays and sticks out.
TEST(PaletteGeometry, AtTheRightEdgeTheLargerStepMovesLeftOnlyWhenAsked) {
    const QRectF visible(0, 0, 1440, 875);
    const QRectF atEdge(900, 300, 500, 400);
    EXPECT_EQ(scaled(atEdge, 1.15, visible, true), QRectF(865, 300, 575, 400));
    EXPECT_EQ(scaled(atEdge, 1.15, visible, false), QRectF(900, 300, 575, 400));
    // This screen starts at x = 100, so its right edge is 660, and 660 − 520 = 140. Using the
    // screen's width alone would give a wrong place.
    const QRectF small(100, 0, 560, 800);
    EXPECT_EQ(scaled(QRectF(500, 0, 500, 400), 1.15, small, true), QRectF(140, 0, 520, 400))
        << "the limited width, ending at the right edge";
}

// The idle height is given unscaled: 261 × 1.15 = 300.15, which rounds to 300.
TEST(PaletteGeometry, TheIdleHeightPreSizesUnderTheSameTop) {
    EXPECT_EQ(preSized(QRectF(0, 300, 500, 400), 300, 1.0), QRectF(0, 400, 500, 300));
    EXPECT_EQ(preSized(QRectF(0, 300, 500, 400), 261, 1.15), QRectF(0, 400, 500, 300));
    EXPECT_EQ(preSized(QRectF(0, 300, 500, 300), 300, 1.0), std::nullopt);
}

// The stored point is the top left corner, so the lower edge is 700 − 400 = 300. Keeping the top
// means that the place holds when the height differs next time. An overlap of one point is enough.
TEST(PaletteGeometry, AStoredOriginCountsWhileItsFrameTouchesAScreen) {
    const QList<QRectF> screens{QRectF(0, 0, 1440, 875)};
    EXPECT_EQ(savedOrigin(QPointF(100, 700), QSizeF(500, 400), screens), QPointF(100, 300));
    EXPECT_EQ(savedOrigin(QPointF(1439, 700), QSizeF(500, 400), screens), QPointF(1439, 300))
        << "any overlap";
    EXPECT_EQ(savedOrigin(QPointF(3000, 700), QSizeF(500, 400), screens), std::nullopt);
    EXPECT_EQ(savedOrigin(QPointF(100, 700), QSizeF(500, 400), {}), std::nullopt);
}

TEST(PaletteGeometry, CentredInTheVisibleFrame) {
    EXPECT_EQ(centeredOrigin(QSizeF(500, 400), QRectF(0, 0, 1440, 900)), QPointF(470, 250));
    EXPECT_EQ(centeredOrigin(QSizeF(500, 401), QRectF(0, 0, 1440, 900)), QPointF(470, 250))
        << "249.5 rounds away from zero";
    EXPECT_EQ(centeredOrigin(QSizeF(500, 400), std::nullopt), QPointF(0, 0));
}

} // namespace
