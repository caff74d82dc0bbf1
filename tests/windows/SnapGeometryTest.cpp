/*
 * Checks the geometry of window snapping and the short glide that hides the jump onto a snap line.
 * The first half feeds rectangles to the solver's static functions and compares whole result
 * lists, so the order of the lines counts as well as their values. The second half drives one
 * smoother through a drag by hand: a first retarget sets the starting point, later ones may begin
 * a glide, and decay moves it on. Times are plain seconds passed in by the test, so nothing waits
 * on a real clock.
 */
#include "windows/SnapSmoother.h"
#include "windows/SnapSolver.h"

#include "GeometryPrinting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// ---- Snap lines ----

TEST(SnapLines, ANeighbourBesideGivesEdgeAndAlignmentLinesThenTheScreen) {
    // The neighbour spans 20 to 170 vertically and so lies beside the moving frame. The lines are
    // left edges for the moving frame: 199 and 501 sit beside the neighbour with a gap of 1, 300
    // and 400 align left and right edges, 0 and 1340 are the screen's.
    const QRectF moving(0, 0, 100, 100);
    const QRectF neighbour(300, 20, 200, 150);
    const QRectF screen(0, 0, 1440, 875);
    EXPECT_EQ(SnapSolver::linesX(moving, {neighbour}, screen, 1),
              (std::vector<double>{300 - 100 - 1, 500 + 1, 300, 500 - 100, 0, 1440 - 100}));
    // Above first, then below; bottoms aligned, then tops; then the screen.
    EXPECT_EQ(SnapSolver::linesY(QRectF(320, 400, 100, 100), {neighbour}, screen, 1),
              (std::vector<double>{170 + 1, 20 - 100 - 1, 20, 170 - 100, 0, 875 - 100}));
}

TEST(SnapLines, ANeighbourFarBelowGivesOnlyTheScreenLines) {
    // The mid-points are 600 apart vertically, so the neighbour adds neither edge nor alignment
    // lines, and only 0 and 1440 - 100 remain.
    const QRectF moving(0, 600, 100, 100);
    const QRectF below(0, 0, 100, 100);
    const QRectF screen(0, 0, 1440, 875);
    EXPECT_EQ(SnapSolver::linesX(moving, {below}, screen, 1), (std::vector<double>{0, 1340}));
}

TEST(SnapLines, MidPointsCloserThanTheReachAlign) {
    const QRectF neighbour(500, 0, 200, 300);
    // Mid-points 349 apart, heights 300 and 300: aligned lines; 350 apart: none.
    EXPECT_EQ(SnapSolver::linesX(QRectF(0, 349, 100, 300), {neighbour}, std::nullopt, 1),
              (std::vector<double>{500, 600}));
    // At this height the mid-points are at 500 and 150. The limit itself is already out of reach,
    // so the comparison is strict.
    EXPECT_TRUE(SnapSolver::linesX(QRectF(0, 350, 100, 300), {neighbour}, std::nullopt, 1).empty());
    // The reach is also bounded by the two heights together.
    EXPECT_TRUE(
        SnapSolver::linesX(QRectF(0, 200, 100, 50), {QRectF(500, 0, 200, 100)}, std::nullopt, 1)
            .empty());
}

TEST(SnapLines, NothingAroundGivesNoLines) {
    EXPECT_TRUE(SnapSolver::linesX(QRectF(0, 0, 10, 10), {}, std::nullopt, 1).empty());
    EXPECT_TRUE(SnapSolver::linesY(QRectF(0, 0, 10, 10), {}, std::nullopt, 1).empty());
}

TEST(SnapLines, FollowTheNeighboursOrder) {
    const QRectF moving(0, 0, 100, 100);
    const std::vector<double> lines = SnapSolver::linesX(
        moving, {QRectF(900, 0, 100, 100), QRectF(300, 0, 100, 100)}, std::nullopt, 1);
    // Each neighbour beside the frame contributes four lines, kept together in input order. Index
    // 0 is 900 - 100 - 1 and index 4 is 300 - 100 - 1; the result is not sorted by position.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], 799);
    EXPECT_EQ(lines[4], 199);
}

// ---- Touching frames ----

struct TouchRow {
    const char* name;
    // Each frame is x, y, width, height. The start and the expected component are indices into
    // this list.
    std::vector<QRectF> frames;
    int start;
    std::set<int> component;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TouchRow.
void PrintTo(const TouchRow& row, std::ostream* os) {
    *os << row.name;
}

class ConnectedComponent : public ::testing::TestWithParam<TouchRow> {};

TEST_P(ConnectedComponent, FollowsTouchingEdges) {
    const TouchRow& row = GetParam();
    // With a tolerance of 2, a gap of 1 (100 to 101) joins two frames and a gap of 3 does not.
    // Facing edges must also share some length, which is why a mere corner fails.
    EXPECT_EQ(SnapSolver::connectedComponent(row.start, row.frames, 2), row.component);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectedComponent,
    ::testing::Values(
        TouchRow{"one point apart touch", {{0, 0, 100, 100}, {101, 0, 100, 100}}, 0, {0, 1}},
        TouchRow{"three points apart do not", {{0, 0, 100, 100}, {103, 0, 100, 100}}, 0, {0}},
        TouchRow{"a corner is no contact", {{0, 0, 100, 100}, {100, 100, 100, 100}}, 0, {0}},
        TouchRow{"stacked one above the other", {{0, 0, 100, 100}, {20, 101, 100, 50}}, 1, {0, 1}},
        TouchRow{"overlapping without facing edges do not",
                 {{0, 0, 100, 100}, {50, 50, 100, 100}},
                 0,
                 {0}},
        TouchRow{"chains are followed",
                 {{0, 0, 100, 100}, {900, 0, 100, 100}, {101, 0, 100, 100}, {202, 0, 100, 100}},
                 0,
                 {0, 2, 3}},
        TouchRow{"a single frame", {{0, 0, 100, 100}}, 0, {0}},
        TouchRow{"a start past the end", {{0, 0, 100, 100}}, 1, {}},
        TouchRow{"a negative start", {{0, 0, 100, 100}}, -1, {}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so the
        // spaces of the readable row names are replaced.
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// ---- The glide ----

TEST(SnapGlide, DurationFollowsTheSnapDistance) {
    // The rows fit 0.015 + 0.002 * distance with the distance held between 5 and 25: 14 gives
    // 0.043 and 40 counts as 25. Zero is a case of its own and gets the duration of 14.
    const struct {
        double distance;
        double seconds;
    } rows[] = {{0, 0.043}, {14, 0.043}, {5, 0.025}, {3, 0.025}, {25, 0.065}, {40, 0.065}};
    for (const auto& row : rows)
        EXPECT_NEAR(SnapSmoother::glideDuration(row.distance), row.seconds, 1e-12)
            << "distance " << row.distance;
    EXPECT_NEAR(SnapSmoother::forDrag(14).duration, 0.043, 1e-12);
    EXPECT_DOUBLE_EQ(SnapSmoother().duration, 0.06);
}

TEST(SnapGlide, TheFirstStepOfADragShowsTheTarget) {
    SnapSmoother smoother = SnapSmoother::forDrag(14);
    // Without an earlier target there is nothing to glide from, so the pointer movement and both
    // changed-line flags have no effect here.
    EXPECT_EQ(smoother.retarget(QPointF(100, 200), QPointF(5, 5), true, true, 1.0),
              QPointF(100, 200));
    EXPECT_EQ(smoother.lastTarget, QPointF(100, 200));
    EXPECT_FALSE(smoother.isGliding());
}

TEST(SnapGlide, AJumpGlidesFromWhereTheWindowWasAndMeltsAway) {
    SnapSmoother smoother = SnapSmoother::forDrag(25); // 0.065 s
    smoother.retarget(QPointF(100, 100), {}, false, false, 0);
    // The x line engages 10 points to the right while the pointer moved 2.
    const QPointF shown = smoother.retarget(QPointF(110, 100), QPointF(2, 0), true, false, 1.0);
    // Without the snap the window would have followed the pointer to 102. It is shown there, and
    // the offset is 102 - 110 = -8 from the new target.
    EXPECT_EQ(shown, QPointF(102, 100));
    EXPECT_EQ(smoother.offset, QPointF(-8, 0));
    // Halfway through, the remaining share is 0.5 to the fifth power, so -8 has shrunk to -0.25.
    // The share applies to the offset at the start, which is why a repeated call does not shrink
    // it twice.
    smoother.decay(1.0 + 0.065 / 2);
    EXPECT_NEAR(smoother.offset.x(), -8 * std::pow(0.5, 5), 1e-9);
    // Decaying again for the same moment changes nothing.
    smoother.decay(1.0 + 0.065 / 2);
    EXPECT_NEAR(smoother.offset.x(), -8 * std::pow(0.5, 5), 1e-9);
    smoother.decay(1.07);
    EXPECT_FALSE(smoother.isGliding());
}

TEST(SnapGlide, JumpsUnderAQuarterPointAreNotAnimated) {
    SnapSmoother smoother = SnapSmoother::forDrag(14);
    smoother.retarget(QPointF(100, 100), {}, false, false, 0);
    EXPECT_EQ(smoother.retarget(QPointF(100.2, 100), {}, true, false, 0.1), QPointF(100.2, 100));
    EXPECT_FALSE(smoother.isGliding());
    // The small step before still became the last target: the jump is measured from 100.2, giving
    // -0.3 and not -0.5.
    smoother.retarget(QPointF(100.5, 100), {}, true, false, 0.2);
    EXPECT_NEAR(smoother.offset.x(), -0.3, 1e-9);
}

TEST(SnapGlide, AStepWithoutAChangedLineKeepsTheGlideGoing) {
    SnapSmoother smoother = SnapSmoother::forDrag(25);
    smoother.retarget(QPointF(0, 0), {}, false, false, 0);
    smoother.retarget(QPointF(0, 20), {}, false, true, 1.0);
    const SnapSmoother before = smoother;
    // No time has passed since the glide began, so the full offset of -20 still applies to y while
    // x follows the pointer directly. Restarting the glide here would stretch it with each step of
    // the drag.
    const QPointF shown = smoother.retarget(QPointF(5, 20), QPointF(5, 0), false, false, 1.0);
    EXPECT_EQ(shown, QPointF(5, 0));
    EXPECT_EQ(smoother.startTime, before.startTime);
    EXPECT_EQ(smoother.startOffset, before.startOffset);
}

TEST(SnapGlide, AZeroDurationEndsAtOnce) {
    SnapSmoother smoother;
    // No elapsed share can be computed from a zero duration, so the offset has to be cleared
    // without one.
    smoother.duration = 0;
    smoother.offset = smoother.startOffset = QPointF(4, 4);
    smoother.decay(0);
    EXPECT_FALSE(smoother.isGliding());
}

} // namespace
