/*
 * Checks the calculations and drawing behind the onboarding's look: easing curves and tweens, the
 * dots, the entrances, the backdrop gradient and the step icons. Most tests pass the time in as a
 * number and compare the result with one worked out by hand, so no clock or window is involved.
 * The icon tests instead write pictures into a temporary bundle folder and read back the decoded
 * or painted pixels.
 */
#include "settings/OnboardingEffects.h"
#include "settings/Easing.h"
#include "store/AppResources.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(EasingTest, CurvesRunFromZeroToOneAndEaseAsNamed) {
    for (const auto curve :
         {Easing::Curve::linear, Easing::Curve::easeInOut, Easing::Curve::easeOut}) {
        // Input outside 0 to 1 is held at the nearer end, so a frame asked for too early or too
        // late shows an end state and does not overshoot.
        EXPECT_DOUBLE_EQ(Easing::value(curve, -1), 0);
        EXPECT_DOUBLE_EQ(Easing::value(curve, 0), 0);
        EXPECT_DOUBLE_EQ(Easing::value(curve, 1), 1);
        EXPECT_DOUBLE_EQ(Easing::value(curve, 2), 1);
    }
    EXPECT_NEAR(Easing::value(Easing::Curve::easeInOut, 0.5), 0.5, 1e-6);
    // Easing in starts slowly, so the curve is still below the straight line at 0.2; easing out
    // starts fast and is already above it.
    EXPECT_LT(Easing::value(Easing::Curve::easeInOut, 0.2), 0.2);
    EXPECT_GT(Easing::value(Easing::Curve::easeOut, 0.2), 0.2);
    // A known point of (0.42, 0, 0.58, 1): s = 0.25 gives x = 0.274375, y = 0.15625.
    EXPECT_NEAR(Easing::cubicBezier(0.42, 0, 0.58, 1, 0.274375), 0.15625, 1e-6);
}

TEST(EasingTest, ATweenHoldsItsEndsAndRetargetsFromWhereItIs) {
    // From 0 to 10, starting at time 100 and lasting 2: at 101 half the time is gone, which gives
    // 5.
    const Tween tween{0, 10, 100, 2, Easing::Curve::linear};
    EXPECT_DOUBLE_EQ(tween.value(99), 0);
    EXPECT_DOUBLE_EQ(tween.value(101), 5);
    EXPECT_DOUBLE_EQ(tween.value(103), 10);
    EXPECT_FALSE(tween.finished(101));
    EXPECT_TRUE(tween.finished(102));
    // The new tween starts from the value reached at 101, which is 5, and takes 1 to get to 0.
    // Starting from 10 instead would make the picture jump.
    const Tween back = tween.retargeted(0, 101, 1);
    EXPECT_DOUBLE_EQ(back.value(101), 5);
    EXPECT_DOUBLE_EQ(back.value(102), 0);
    // The end value holds even before the start time, so a zero duration needs no division by it.
    EXPECT_DOUBLE_EQ((Tween{3, 7, 0, 0}.value(-5)), 7); // no duration: at once
}

TEST(WelcomeDotsTest, FalloffIsOneAtTheCentreAndZeroFromHalfTheDiagonalOn) {
    // Half the diagonal of a 600 by 460 area, about 378.
    const double maxR = 0.5 * std::hypot(600.0, 460.0);
    EXPECT_DOUBLE_EQ(WelcomeDots::falloff(0, maxR), 1);
    EXPECT_DOUBLE_EQ(WelcomeDots::falloff(maxR, maxR), 0);
    EXPECT_DOUBLE_EQ(WelcomeDots::falloff(maxR * 2, maxR), 0);
    // Halfway out, 0.5 to the power 1.2 is about 0.435, a little below a straight fade.
    EXPECT_NEAR(WelcomeDots::falloff(maxR / 2, maxR), std::pow(0.5, 1.2), 1e-12);
}

TEST(WelcomeDotsTest, TheGridIsCentredAcrossAndAThirdDownAndFadesOut) {
    const QSizeF size(600, 460);
    const auto dots = WelcomeDots::dots(size, 0, true, false);
    ASSERT_FALSE(dots.empty());
    const double maxR = 0.5 * std::hypot(600.0, 460.0);
    for (const WelcomeDots::Dot& dot : dots) {
        // Dot centres lie on whole multiples of 24, which doubles hold exactly, so the remainder
        // can be compared with 0 without a tolerance.
        EXPECT_EQ(std::fmod(dot.centre.x(), 24), 0);
        EXPECT_EQ(std::fmod(dot.centre.y(), 24), 0);
        // Dots too faint to see are left out of the result, so the list does not cover the whole
        // grid.
        EXPECT_GT(dot.alpha, 0.01);
        // The falloff is measured from (300, 161): half the width, and 0.35 of the height of 460.
        EXPECT_LT(std::hypot(dot.centre.x() - 300, dot.centre.y() - 161), maxR);
        // The radius runs from 1.12 to 2.56; the tiny margin allows for rounding at both ends.
        EXPECT_GE(dot.radius, 0.7 * 1.6 - 1e-12);
        EXPECT_LE(dot.radius, 1.6 * 1.6 + 1e-12);
    }
}

TEST(WelcomeDotsTest, TheLightAppearanceDrawsNearlyTwiceTheAlpha) {
    const auto dark = WelcomeDots::dots(QSizeF(600, 460), 3.7, true, false);
    const auto light = WelcomeDots::dots(QSizeF(600, 460), 3.7, false, false);
    // The light list may be longer: a dot that is too faint to keep in the dark can pass once its
    // alpha is nearly doubled.
    ASSERT_GE(light.size(), dark.size());
    // Every dot drawn in the dark appearance is drawn in the light one, 0.35 / 0.18 as bright.
    size_t j = 0;
    for (const WelcomeDots::Dot& d : dark) {
        // Both lists are in the same grid order, so j only has to move forward. A dark dot with no
        // partner runs j to the end, and the assertion then stops the test before light[j] is
        // read.
        while (j < light.size() && light[j].centre != d.centre)
            ++j;
        ASSERT_LT(j, light.size());
        EXPECT_NEAR(light[j].alpha / d.alpha, 0.35 / 0.18, 1e-9);
        EXPECT_DOUBLE_EQ(light[j].radius, d.radius);
    }
}

TEST(WelcomeDotsTest, UnderReduceMotionTheRingsStandStill) {
    const auto still = WelcomeDots::dots(QSizeF(600, 460), 0, false, false);
    // The last argument turns reduce motion on; time 987.6 must then give the same dots as time 0
    // does without it.
    const auto later = WelcomeDots::dots(QSizeF(600, 460), 987.6, false, true);
    ASSERT_EQ(still.size(), later.size());
    for (size_t i = 0; i < still.size(); ++i)
        EXPECT_DOUBLE_EQ(still[i].alpha, later[i].alpha);
    const auto moving = WelcomeDots::dots(QSizeF(600, 460), 0.5, false, false);
    EXPECT_NE(moving.front().alpha, still.front().alpha);
    // An area with a negative height gives an empty list.
    EXPECT_TRUE(WelcomeDots::dots(QSizeF(600, -1), 0, false, false).empty());
}

TEST(EntranceTest, StepsAndWelcomeElementsRiseAndFadeInAndShowAtOnceUnderReduceMotion) {
    // The expected state is opacity first, then offset. A step starts 10 away and takes 0.45 s; a
    // welcome element starts 12 away and takes 0.5 s after its own delay.
    struct Row {
        const char* name;
        Entrance::Kind kind;
        double elapsed;
        bool reduceMotion;
        Entrance::State expected;
    } rows[] = {
        {"a step before it moves", Entrance::appearIn, 0, false, {0, 10}},
        {"a step once in", Entrance::appearIn, 0.45, false, {1, 0}},
        {"a welcome element waits for its delay", Entrance::staggered(0.28), 0.28, false, {0, 12}},
        {"and is in half a second later", Entrance::staggered(0.28), 0.78, false, {1, 0}},
        {"reduce motion: at once", Entrance::staggered(0.42), 0, true, {1, 0}},
    };
    for (const Row& row : rows) {
        const Entrance::State s = Entrance::state(row.kind, row.elapsed, row.reduceMotion);
        EXPECT_NEAR(s.opacity, row.expected.opacity, 1e-9) << row.name;
        EXPECT_NEAR(s.offset, row.expected.offset, 1e-9) << row.name;
    }
    const Entrance::State halfway = Entrance::state(Entrance::appearIn, 0.225, false);
    EXPECT_GT(halfway.opacity, 0.5); // ease-out: most of the way early
    // Opacity and offset follow the same eased progress: at an opacity of 0.7 the offset would be
    // 3.
    EXPECT_NEAR(halfway.offset, 10 * (1 - halfway.opacity), 1e-9);
    // A delay of 0.42 s plus 0.5 s of movement ends at 0.92 s, so 0.9 s is still too early.
    EXPECT_FALSE(Entrance::settled(Entrance::staggered(0.42), 0.9, false));
    EXPECT_TRUE(Entrance::settled(Entrance::staggered(0.42), 0.92, false));
}

TEST(OnboardingBackdropTest, ZoomAndHuePerStep) {
    // Each step adds 0.07 to the scale and 22 degrees to the hue; reduce motion holds the scale at
    // 1.
    EXPECT_DOUBLE_EQ(OnboardingBackdrop::scale(0, false), 1.0);
    EXPECT_DOUBLE_EQ(OnboardingBackdrop::scale(1, false), 1.07);
    EXPECT_DOUBLE_EQ(OnboardingBackdrop::scale(2, false), 1.14);
    EXPECT_DOUBLE_EQ(OnboardingBackdrop::scale(2, true), 1.0);
    EXPECT_DOUBLE_EQ(OnboardingBackdrop::hueDegrees(1), 22);
    EXPECT_DOUBLE_EQ(OnboardingBackdrop::hueDegrees(2), 44);
    const QColor red = QColor::fromHsvF(0.0f, 1, 1);
    EXPECT_NEAR(OnboardingBackdrop::hueRotated(red, 22).hsvHueF(), 22.0 / 360, 1e-3);
    // The hue wraps round: 0.95 is 342 degrees, and 36 more makes 378, which is 18 degrees or
    // 0.05.
    EXPECT_NEAR(OnboardingBackdrop::hueRotated(QColor::fromHsvF(0.95f, 1, 1), 36).hsvHueF(), 0.05,
                1e-3);
    // Grey has no hue to turn, so it must come back unchanged.
    EXPECT_EQ(OnboardingBackdrop::hueRotated(QColor(128, 128, 128), 44), QColor(128, 128, 128));
}

TEST(OnboardingBackdropTest, GradientStopsByAppearance) {
    const auto dark = OnboardingBackdrop::gradientColors(true);
    const auto light = OnboardingBackdrop::gradientColors(false);
    // QColor keeps each channel as a 16-bit integer, so the fractions come back slightly rounded.
    EXPECT_NEAR(dark[0].redF(), 0.10, 1e-4);
    EXPECT_NEAR(dark[1].greenF(), 0.12, 1e-4);
    EXPECT_NEAR(dark[2].blueF(), 0.22, 1e-4);
    EXPECT_NEAR(light[0].blueF(), 0.98, 1e-4);
    EXPECT_NEAR(light[1].redF(), 0.76, 1e-4);
    EXPECT_NEAR(light[2].greenF(), 0.76, 1e-4);
}

TEST(OnboardingBackdropTest, TheAxisSwingsBetweenTheDiagonalsEveryNineSeconds) {
    EXPECT_DOUBLE_EQ(OnboardingBackdrop::axis(0, false), 0);
    // A swing takes 9 s each way. The easing is symmetric, so its middle falls at 4.5 s going out
    // and at 13.5 s coming back.
    EXPECT_NEAR(OnboardingBackdrop::axis(4.5, false), 0.5, 1e-6);
    EXPECT_NEAR(OnboardingBackdrop::axis(9, false), 1, 1e-9);
    EXPECT_NEAR(OnboardingBackdrop::axis(13.5, false), 0.5, 1e-6);
    EXPECT_NEAR(OnboardingBackdrop::axis(18, false), 0, 1e-9);
    EXPECT_DOUBLE_EQ(OnboardingBackdrop::axis(4.5, true), 0);
    // Points are fractions of the area with y running downwards, so (1, 0) is the top-right
    // corner.
    EXPECT_EQ(OnboardingBackdrop::axisStart(0), QPointF(1, 0)); // top-right
    EXPECT_EQ(OnboardingBackdrop::axisEnd(0), QPointF(0, 1));   // to bottom-left
    EXPECT_EQ(OnboardingBackdrop::axisStart(1), QPointF(0, 0)); // top-left
    EXPECT_EQ(OnboardingBackdrop::axisEnd(1), QPointF(1, 1));   // to bottom-right
}

// Gives each icon test an empty folder of its own as the bundle. The bundle paths are set through
// a static call and outlast the fixture, so TearDown has to point them back at the build tree for
// the tests that follow.
class StepIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_bundle.isValid());
        AppResources::setBundlePathsForTesting(m_bundle.path(), QString());
    }
    void TearDown() override {
        AppResources::setBundlePathsForTesting(QString(), QStringLiteral(PW_BUILD_DIR "/") +
                                                              AppResources::moduleBundleName);
    }
    QString file(const QString& name) const { return QDir(m_bundle.path()).filePath(name); }
    QTemporaryDir m_bundle;
};

TEST_F(StepIconTest, AnIconIsDecodedWithItsLargestSideAtMostTheMaximum) {
    QImage wide(384, 192, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(file(QStringLiteral("wide.png"))));
    // The larger side, 384, is brought down to 192; the same factor of one half turns 192 into 96.
    const QImage icon = downsampledBundledIcon(QStringLiteral("wide"), 192);
    EXPECT_EQ(icon.size(), QSize(192, 96));
    // With a ratio of 1, the size above counts real pixels.
    EXPECT_EQ(icon.devicePixelRatio(), 1.0);
    QImage small(64, 64, QImage::Format_ARGB32);
    small.fill(Qt::blue);
    ASSERT_TRUE(small.save(file(QStringLiteral("small.png"))));
    // The maximum is only a limit: a 64 pixel icon is not enlarged to 192.
    EXPECT_EQ(downsampledBundledIcon(QStringLiteral("small"), 192).size(), QSize(64, 64));
}

TEST_F(StepIconTest, AMissingOrUnreadableIconGivesNothingAndTheFallbackSymbolIsDrawn) {
    EXPECT_TRUE(downsampledBundledIcon(QStringLiteral("folder_vault"), 192).isNull());
    QFile broken(file(QStringLiteral("broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture at all");
    // Closed before decoding, so that the text has reached the disk.
    broken.close();
    TestEnvironment::ExpectedWarning unreadable(QStringLiteral("libpng|PNG|image"));
    EXPECT_TRUE(downsampledBundledIcon(QStringLiteral("broken"), 192).isNull());

    // The fallback is the symbol at 36 points in the accent, whatever size was asked for; the
    // symbols come from the build tree's bundle.
    AppResources::setBundlePathsForTesting(QString(), QStringLiteral(PW_BUILD_DIR "/") +
                                                          AppResources::moduleBundleName);
    QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&canvas);
        paintOnboardingStepIcon(p, QImage(), QStringLiteral("folder.fill"), 76, QPointF(100, 100),
                                QColor(Qt::red));
    }
    // Grows into the bounding box of all pixels that are not fully transparent; uniting a null
    // rectangle with a pixel gives just that pixel.
    QRect drawn;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(canvas.pixel(x, y)) > 0)
                drawn |= QRect(x, y, 1, 1);
    // A 36 pixel square around (100, 100) starts at 100 - 18 = 82. A symbol drawn at the requested
    // 76 would stick out of it.
    EXPECT_TRUE(QRect(82, 82, 36, 36).contains(drawn))
        << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height();
    // Without a lower limit, a symbol drawn much too small would also fit the square.
    EXPECT_GT(drawn.width(), 28);
    EXPECT_EQ(QColor(canvas.pixel(drawn.center())).red(), 255);
}

} // namespace
