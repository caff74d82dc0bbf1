/*
 * Checks the arithmetic behind the about box's moving parts: the pushing hands, the dot field with
 * its ripple, the scrolling strip, the scanlines and the music bars. Each is asked for its state
 * at a given time, so no widget, clock or event loop is needed and the expected values can be
 * worked out by hand. The hands and the ripple share one cycle of 3.8 seconds, and the ripple
 * starts where the hands bring the notes together. Where reduced motion applies, the result must
 * stop depending on time.
 */
#include "settings/AboutEffects.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double cycle = 3.8;

// Both hands get the same width, 118 * 180 / 120 = 177, so the scene is symmetric about x = 210.
PushingHands::Frame handsAt(double t, bool reduceMotion = false) {
    const double w = PushingHands::handWidth(QSizeF(180, 120), 118);
    return PushingHands::frame(PushingHands::Parameters(), t, reduceMotion, w, w);
}

TEST(PushingHandsTest, TheNotesTouchInTheMiddleAtHalfTheCycleWithTheFingersTenOverThem) {
    // Starting a thousand cycles in shows that the phase still wraps exactly at large times, here
    // 3801.9.
    const PushingHands::Frame touching = handsAt(1000 * cycle + 1.9);
    EXPECT_NEAR(touching.push, 1, 1e-9);
    // The distance runs from the middle to each note's centre. At 30 the inner edges meet at 210,
    // so each note is 60 wide and the left one starts at 150, with the fingertips at 160.
    EXPECT_NEAR(touching.distance, 30, 1e-9);
    EXPECT_NEAR(touching.leftNote.right(), 210, 1e-9);
    EXPECT_NEAR(touching.rightNote.left(), 210, 1e-9);
    EXPECT_NEAR(touching.leftHand.right() - touching.leftNote.left(), 10, 1e-9);
    EXPECT_NEAR(touching.rightNote.right() - touching.rightHand.left(), 10, 1e-9);
    // The notes sit 6 below the hands' centres, which are the scene's middle.
    EXPECT_NEAR(touching.leftNote.center().y(), 64 + 6, 1e-9);
    EXPECT_NEAR(touching.leftHand.center().y(), 64, 1e-9);
    EXPECT_NEAR(touching.leftHand.height(), 118, 1e-9);
    EXPECT_NEAR(touching.leftHand.width(), 177, 1e-9);
}

TEST(PushingHandsTest, ApartAtTheStartOfEachCycleAndStillApartUnderReduceMotion) {
    // The third frame is taken at 1.9, when the notes would touch if motion were allowed.
    for (const PushingHands::Frame& f : {handsAt(0), handsAt(7 * cycle), handsAt(1.9, true)}) {
        EXPECT_NEAR(f.distance, 88, 1e-9);
        EXPECT_NEAR(f.leftNote.center().x(), 210 - 88, 1e-9);
        EXPECT_NEAR(f.rightNote.center().x(), 210 + 88, 1e-9);
        // From the centre at 122 the note's outer edge is 30 further left, at 92, and the fingers
        // reach 10 over it, to 102.
        EXPECT_NEAR(f.leftHand.right(), 210 - 88 - 30 + 10, 1e-9);
    }
    // Easing in and out: a quarter of the way through, half pushed.
    EXPECT_NEAR(handsAt(cycle / 4).push, 0.5, 1e-9);
}

TEST(PushingHandsTest, AHandWithoutAnImageOrHeightIsOneAndAHalfTimesAsWideAsItIsHigh) {
    EXPECT_DOUBLE_EQ(PushingHands::handWidth(QSizeF(), 118), 177);
    // A height of zero has no aspect ratio to divide by, so it takes the same fallback as an empty
    // size. The last case uses a ratio of 2, which tells a real ratio from the fallback of 1.5.
    EXPECT_DOUBLE_EQ(PushingHands::handWidth(QSizeF(40, 0), 118), 177);
    EXPECT_DOUBLE_EQ(PushingHands::handWidth(QSizeF(60, 30), 100), 200);
}

TEST(RetroDotsTest, TheAboutFieldHas234DotsOnA24PointGrid) {
    // A partly covered cell still gets its dot: 420 / 24 = 17.5 gives 18 columns and 300 / 24 =
    // 12.5 gives 13 rows. The last dot is therefore centred right on the corner, at (420, 300).
    const auto dots = RetroDots::dots(QSizeF(420, 300), 12.3, cycle, 100, false);
    ASSERT_EQ(dots.size(), 234u); // 18 columns by 13 rows
    EXPECT_EQ(dots.front().centre, QPointF(12, 12));
    // Index 17 ends the first row, so the dots run row by row.
    EXPECT_EQ(dots[17].centre, QPointF(17 * 24 + 12, 12));
    EXPECT_EQ(dots.back().centre, QPointF(17 * 24 + 12, 12 * 24 + 12));
}

TEST(RetroDotsTest, UnderReduceMotionEveryDotIsStillAtItsRestingLook) {
    const auto early = RetroDots::dots(QSizeF(420, 300), 5, cycle, 100, true);
    const auto late = RetroDots::dots(QSizeF(420, 300), 1234.5, cycle, 100, true);
    ASSERT_EQ(early.size(), late.size());
    for (size_t i = 0; i < early.size(); ++i) {
        EXPECT_NEAR(early[i].intensity, 0.14, 1e-12);
        EXPECT_NEAR(early[i].radius, 1.778, 1e-12);
        // QColor keeps its components as 16-bit integers, so they come back slightly rounded and
        // need a wider tolerance than the plain doubles.
        EXPECT_NEAR(early[i].color.valueF(), 0.484, 1e-3);
        EXPECT_NEAR(early[i].color.alphaF(), 0.384, 1e-3);
        EXPECT_NEAR(early[i].color.saturationF(), 0.75, 1e-3);
        EXPECT_EQ(early[i].color, late[i].color);
    }
    // The hue depends only on the distance from the contact point.
    for (const RetroDots::Dot& dot : early) {
        const double dist = std::hypot(dot.centre.x() - 210, dot.centre.y() - 100);
        // Only the fraction counts, so the hue starts over every 250 points. The dot at (420, 300)
        // is 290 away: 1.16 becomes 0.16.
        const double hue = dist * 0.004 - std::floor(dist * 0.004);
        EXPECT_NEAR(dot.color.hsvHueF(), hue, 1e-4);
    }
}

TEST(RetroDotsTest, TheRippleStartsAtFullStrengthWhenTheNotesTouch) {
    const double touch = 10 * cycle + 1.9;
    EXPECT_NEAR(RetroDots::sinceTouch(touch, cycle), 0, 1e-9);
    const auto dots = RetroDots::dots(QSizeF(420, 300), touch, cycle, 100, false);
    int full = 0;
    for (const RetroDots::Dot& dot : dots) {
        const double dist = std::hypot(dot.centre.x() - 210, dot.centre.y() - 100);
        // Dots between 35 and 35.2 are left unchecked, as they sit on the edge of the
        // full-strength disc.
        if (dist < 35.0) {
            EXPECT_DOUBLE_EQ(dot.intensity, 1) << dist;
            EXPECT_DOUBLE_EQ(dot.radius, 4.1);
            ++full;
        } else if (dist > 35.2) {
            EXPECT_LT(dot.intensity, 1) << dist;
        }
    }
    // Without this the test would also pass if no dot lay inside the disc.
    EXPECT_GT(full, 0);
}

TEST(RetroDotsTest, JustBeforeTheNextTouchTheRingHasFadedBeyondTheField) {
    const double t = 10 * cycle + 1.9 - 0.001;
    const double s = RetroDots::sinceTouch(t, cycle);
    EXPECT_NEAR(s, 3.799, 1e-6);
    EXPECT_NEAR(std::exp(-0.95 * s), 0.027, 5e-4);
    // The ring is then about 874 from the contact point, while the furthest dot is only 290 away.
    // Every dot must be back within 0.001 of its resting intensity, so the next ripple starts from
    // a calm field.
    EXPECT_NEAR(s * 230, 874, 0.5);
    for (const RetroDots::Dot& dot : RetroDots::dots(QSizeF(420, 300), t, cycle, 100, false))
        EXPECT_LT(dot.intensity, 0.14 + 0.001);
}

TEST(MarqueeMotionTest, CopiesAndShift) {
    // The counts fit the width divided by the unit, rounded up, plus two: 4.2 becomes 5, then 7.
    // The spare copies keep the strip covered while it shifts by up to one unit.
    EXPECT_EQ(MarqueeMotion::copies(420, 100), 7);
    EXPECT_EQ(MarqueeMotion::copies(420, 500), 3);
    EXPECT_EQ(MarqueeMotion::copies(420, 0), 3); // not yet measured
    EXPECT_DOUBLE_EQ(MarqueeMotion::shift(1, 100, false), 46);
    EXPECT_DOUBLE_EQ(MarqueeMotion::shift(3, 100, false), 38); // 138 mod 100
    EXPECT_DOUBLE_EQ(MarqueeMotion::shift(3, 100, true), 0);
    // A unit of zero must give no shift, since there is nothing to take the remainder by.
    EXPECT_DOUBLE_EQ(MarqueeMotion::shift(3, 0, false), 0);
}

TEST(ScanlinesTest, OneLineEveryThreePoints) {
    const auto lines = Scanlines::lineTops(600);
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_DOUBLE_EQ(lines.front(), 0);
    EXPECT_DOUBLE_EQ(lines.back(), 597);
    // A line starting at 600 still falls within 601, so a started step counts.
    EXPECT_EQ(Scanlines::lineTops(601).size(), 201u);
}

TEST(MusicBarsTest, HeightsFollowThePlayingStateAndReduceMotion) {
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(MusicBars::height(i, 12.5, false, false), 2);
    // Under reduced motion a playing state is still told from a silent one, by fixed uneven
    // heights.
    EXPECT_DOUBLE_EQ(MusicBars::height(0, 12.5, true, true), 6);
    EXPECT_DOUBLE_EQ(MusicBars::height(1, 12.5, true, true), 10);
    EXPECT_DOUBLE_EQ(MusicBars::height(2, 12.5, true, true), 4);
    // 2 + 2 * floor(4.99 * |sin(t * f + ph)|).
    EXPECT_DOUBLE_EQ(MusicBars::height(0, 0, true, false), 2);
    // acos(0) is a quarter turn, so the first bar peaks here: floor(4.99) = 4 gives 10. A factor
    // of 5 would reach 12 at the exact peak.
    const double t = (std::acos(0.0)) / 5.1; // sin = 1 for the first bar
    EXPECT_DOUBLE_EQ(MusicBars::height(0, t, true, false), 10);
    EXPECT_DOUBLE_EQ(MusicBars::height(1, 0, true, false),
                     2 + 2 * std::floor(4.99 * std::abs(std::sin(1.7))));
    // A fine sweep over five seconds shows that the bars jump between five even heights and never
    // take one in between.
    for (double time = 0; time < 5; time += 0.013) {
        for (int i = 0; i < 3; ++i) {
            const double h = MusicBars::height(i, time, true, false);
            EXPECT_TRUE(h == 2 || h == 4 || h == 6 || h == 8 || h == 10) << h;
        }
    }
}

} // namespace
