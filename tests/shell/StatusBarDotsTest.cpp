/*
 * Checks a tray icon's grid of eight dots, first as plain functions and then as a running
 * animation. The static functions turn a table of optional start times and a moment into dot
 * rectangles and opacities, and those into an image. The later tests drive a renderer with a
 * manual clock, so seconds of animation pass without waiting. A scheduled bump becomes a start
 * time once its delay is over, frames are drawn while it runs, and at its end both the start time
 * and the timer are gone.
 */
#include "shell/StatusBarDotsRenderer.h"

#include "noteview/GripDotWave.h"
#include "platform/Appearance.h"
#include "platform/ManualClock.h"

#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using Dots = StatusBarDotsRenderer;

TEST(StatusBarDotsFrame, ABumpRisesToItsPeakAtTheHalfAndSettles) {
    Dots::StartTimes starts{};
    // Start times and moments are seconds on one time scale. The peak at 10.175 is half of the
    // 0.35 s bump, and 9.9 and 10.5 lie outside it on either side.
    starts[5] = 10.0;
    struct Moment {
        double at;
        double alpha;
        double scale;
    };
    for (const Moment m :
         {Moment{10.0, 0.55, 1.0}, Moment{10.175, 1.0, 1.4}, Moment{10.35, 0.55, 1.0},
          Moment{9.9, 0.55, 1.0}, Moment{10.5, 0.55, 1.0}}) {
        const Dots::Frame frame = Dots::frame(starts, m.at);
        EXPECT_NEAR(frame[5].alpha, m.alpha, 1e-9) << m.at;
        EXPECT_NEAR(frame[5].scale, m.scale, 1e-9) << m.at;
        EXPECT_DOUBLE_EQ(frame[4].alpha, 0.55) << "the other dots rest";
    }
    // 0.0875 s is halfway up the 0.175 s rise. A linear rise would give 0.5; easing out gives 1 -
    // 0.5 * 0.5 = 0.75.
    EXPECT_NEAR(Dots::bumpValue(0.0875), 0.75, 1e-9);
}

TEST(StatusBarDotsFrame, AtRestTheGridSpansOneToNineteenAcrossAndSixToFourteenDown) {
    const Dots::Frame frame = Dots::frame({}, 0);
    QRectF bounds;
    for (const Dots::Dot& dot : frame)
        bounds = bounds.united(dot.rect);
    // Columns are 5 apart and dots 3 wide, so the right edge is 1 + 3 * 5 + 3 = 19; the rows start
    // at 6 and 11 and end at 14.
    EXPECT_EQ(bounds, QRectF(1, 6, 18, 8));
    EXPECT_EQ(frame[0].rect, QRectF(1, 6, 3, 3)) << "dot 0 at the top left";
    EXPECT_EQ(frame[3].rect, QRectF(16, 6, 3, 3));
    EXPECT_EQ(frame[4].rect, QRectF(1, 11, 3, 3)) << "dot 4 starts the bottom row";
}

TEST(StatusBarDotsFrame, ABumpingDotGrowsAroundItsOwnCentre) {
    Dots::StartTimes starts{};
    starts[0] = 0;
    const QRectF peak = Dots::frame(starts, 0.175)[0].rect;
    // 3 * 1.4 = 4.2, while the centre stays at 1 + 1.5 and 6 + 1.5.
    EXPECT_NEAR(peak.width(), 4.2, 1e-9);
    EXPECT_NEAR(peak.center().x(), 2.5, 1e-9);
    EXPECT_NEAR(peak.center().y(), 7.5, 1e-9);
}

TEST(StatusBarDotsFrame, DrawnAtTwiceTheSizeInTheDesktopsInk) {
    Dots::StartTimes starts{};
    starts[1] = 0;
    const Dots::Frame frame = Dots::frame(starts, 0.175);
    const QImage light = Dots::image(frame, false);
    EXPECT_EQ(light.size(), QSize(40, 40));
    EXPECT_EQ(light.devicePixelRatio(), 2);
    // Pixel centres of dot 0 (resting) and dot 1 (at its peak).
    const QColor resting = light.pixelColor(5, 15);
    EXPECT_EQ(resting.red(), 0);
    EXPECT_NEAR(resting.alphaF(), 0.55, 0.01);
    // pixelColor takes device pixels: dot 1 spans 6 to 9 across, so its centre (7.5, 7.5) doubles
    // to (15, 15).
    EXPECT_NEAR(light.pixelColor(15, 15).alphaF(), 1.0, 0.01);
    EXPECT_EQ(light.pixelColor(0, 0).alpha(), 0) << "transparent around the dots";
    const QImage dark = Dots::image(frame, true);
    EXPECT_EQ(dark.pixelColor(15, 15), QColor(Qt::white));
}

class StatusBarDotsRendererTest : public testing::Test {
protected:
    ManualClock clock;
};

TEST_F(StatusBarDotsRendererTest, TheIconIsSetAtRestAndThenOnlyWhileABumpRuns) {
    QSystemTrayIcon item;
    Dots dots(&item, clock);
    EXPECT_EQ(dots.renderCount(), 1);
    EXPECT_FALSE(item.icon().isNull());
    EXPECT_FALSE(dots.isAnimating());
    clock.advance(1s);
    EXPECT_EQ(dots.renderCount(), 1) << "idle: nothing is drawn";
    EXPECT_EQ(clock.pendingCount(), 0) << "idle: no timer";

    dots.scheduleBump(2, 0.1);
    clock.advance(99ms);
    EXPECT_FALSE(dots.isAnimating());
    clock.advance(1ms);
    EXPECT_TRUE(dots.isAnimating());
    // The start is the moment the delay ran out, not the moment of the call.
    EXPECT_EQ(dots.dotStartTimes()[2], clock.uptime());

    clock.advance(Dots::tickInterval * 12);
    EXPECT_FALSE(dots.isAnimating()) << "stopped one tick after the bump ended";
    // The 1 is the constructor's own frame. Twelve intervals pass but only 11 frames are added, so
    // the ticking has ended by itself.
    EXPECT_EQ(dots.renderCount(), 1 + 11) << "a frame per tick until the one after the end";
    EXPECT_FALSE(dots.dotStartTimes()[2].has_value());
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(StatusBarDotsRendererTest, ABumpOfADotStillBumpingStartsItAgain) {
    Dots dots(nullptr, clock);
    dots.scheduleBump(0, 0);
    clock.runDue();
    const double first = *dots.dotStartTimes()[0];
    clock.advance(200ms);
    dots.scheduleBump(0, 0);
    clock.runDue();
    EXPECT_DOUBLE_EQ(*dots.dotStartTimes()[0], first + 0.2);
    // The first bump alone would have ended 0.15 s after the restart, so still animating here
    // proves the second one took over.
    clock.advance(300ms);
    EXPECT_TRUE(dots.isAnimating()) << "0.3 s into the restarted bump";
    clock.advance(100ms);
    EXPECT_FALSE(dots.isAnimating());
}

TEST_F(StatusBarDotsRendererTest, AWavePlaysEachWaveAfterItsInterval) {
    Dots dots(nullptr, clock);
    const GripDotWave::Plan plan = GripDotWave::plan(QStringLiteral("left"));
    ASSERT_GE(plan.waves.size(), 2u);
    dots.play(plan);
    clock.runDue();
    for (const int dot : plan.waves[0])
        EXPECT_TRUE(dots.dotStartTimes()[dot].has_value()) << dot;
    for (const int dot : plan.waves[1])
        EXPECT_FALSE(dots.dotStartTimes()[dot].has_value()) << dot;
    // The interval is in seconds and the clock takes whole milliseconds, hence the rounding.
    clock.advance(std::chrono::milliseconds(qRound64(plan.interval * 1000)));
    for (const int dot : plan.waves[1])
        EXPECT_TRUE(dots.dotStartTimes()[dot].has_value()) << dot;
}

TEST_F(StatusBarDotsRendererTest, IndicesOutsideTheDotsDoNothing) {
    Dots dots(nullptr, clock);
    // 8 and -1 are the nearest indices on either side of the valid 0 to 7.
    dots.scheduleBump(8, 0);
    dots.scheduleBump(-1, 0);
    clock.runDue();
    EXPECT_FALSE(dots.isAnimating());
    EXPECT_EQ(clock.pendingCount(), 0);
}

} // namespace
