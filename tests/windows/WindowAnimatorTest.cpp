/*
 * Drives window fades and frame animations with a hand-moved clock, so each intermediate value can
 * be computed from the curve. An animation starts from the window's present state, steps as the
 * clock advances, and ends by reaching its target, by finish, by stop, by a newer fade or with the
 * window itself. The tests pin down which of these endings run the completion: the first two do,
 * the others do not. A frame and a fade of one window are separate animations and are counted
 * separately.
 */
#include "windows/WindowAnimator.h"

#include "platform/ManualClock.h"

#include "GeometryPrinting.h"

#include <QEasingCurve>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

// Only stores the frame it is given, so the tests read back the exact doubles without rounding or
// interference from a window system.
class FramedTestWindow : public FramedWindow {
public:
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF& frame) override { m_frame = frame; }
    QRectF m_frame{0, 0, 100, 100};
};

struct CurveRow {
    const char* name;
    TimingCurve curve;
    double atQuarter; // eased progress at t = 0.25
    double atHalf;
};

class WindowCurvesTest : public ::testing::TestWithParam<CurveRow> {};

// Checks the curve against fixed numbers first and then the Qt version against the curve, so a
// mistake shared by both would still show up.
TEST_P(WindowCurvesTest, TheBezierCurveAndItsQtSplineAgree) {
    const CurveRow& row = GetParam();
    EXPECT_NEAR(row.curve.value(0.25), row.atQuarter, 5e-4);
    EXPECT_NEAR(row.curve.value(0.5), row.atHalf, 5e-4);
    const QEasingCurve easing = toEasingCurve(row.curve);
    EXPECT_EQ(easing.type(), QEasingCurve::BezierSpline);
    // The tolerance is wider than above because Qt solves the spline with its own approximation.
    // The end is compared exactly, since an animation has to land on its target.
    for (double t : {0.1, 0.25, 0.5, 0.75, 0.9})
        EXPECT_NEAR(easing.valueForProgress(t), row.curve.value(t), 2e-3) << "t " << t;
    EXPECT_EQ(easing.valueForProgress(1), 1);
}

// The numbers can be cross-checked: easeIn and easeOut mirror each other, so their values at half
// time add up to 1 (0.3154 + 0.6846), and the symmetric easeInOut is at 0.5 there.
INSTANTIATE_TEST_SUITE_P(
    Curves, WindowCurvesTest,
    ::testing::Values(CurveRow{"easeIn", WindowCurves::easeIn, 0.0935, 0.3154},
                      CurveRow{"easeOut", WindowCurves::easeOut, 0.3781, 0.6846},
                      CurveRow{"easeInOut", WindowCurves::easeInOut, 0.1292, 0.5},
                      CurveRow{"sizeChange", WindowCurves::sizeChange, 0.7611, 0.9499}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowAnimatorTest, AFadeStepsTheWindowOpacityAlongItsCurve) {
    ManualClock clock;
    WindowAnimator animator(clock);
    QWidget window;
    int completions = 0;
    animator.fade(window, 0, 0.25, WindowCurves::easeIn, [&] { ++completions; });
    EXPECT_TRUE(animator.isFading(window));
    EXPECT_EQ(animator.fadeTarget(window), 0.0);

    clock.advance(128ms); // 8 ticks
    // The time share is 0.128 / 0.25 = 0.512. The tolerance leaves room for QWidget, which keeps
    // its opacity in steps of 1/255.
    EXPECT_NEAR(window.windowOpacity(), 1 - WindowCurves::easeIn.value(0.128 / 0.25), 1e-2);
    EXPECT_EQ(completions, 0);
    clock.advance(200ms);
    EXPECT_EQ(window.windowOpacity(), 0);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(animator.isFading(window));
    EXPECT_EQ(animator.runningCount(), 0);
}

TEST(WindowAnimatorTest, TheLastFadeWinsFromWhereTheWindowIs) {
    ManualClock clock;
    WindowAnimator animator(clock);
    QWidget window;
    int outCompletions = 0, inCompletions = 0;
    animator.fade(window, 0, 0.25, WindowCurves::easeIn, [&] { ++outCompletions; });
    clock.advance(160ms);
    const double shown = window.windowOpacity();
    // Makes sure the fade was really under way; at either end the check for a jump below would
    // prove nothing.
    ASSERT_GT(shown, 0.05);
    ASSERT_LT(shown, 0.95);

    animator.fade(window, 1, 0.12, WindowCurves::easeOut, [&] { ++inCompletions; });
    EXPECT_EQ(window.windowOpacity(), shown); // no jump
    clock.advance(16ms);
    EXPECT_GT(window.windowOpacity(), shown);
    clock.advance(400ms);
    EXPECT_EQ(window.windowOpacity(), 1);
    // The replaced fade must not report completion, even long after its own time is over. A caller
    // that closes the window on completion would otherwise close one that has been faded back in.
    EXPECT_EQ(outCompletions, 0);
    EXPECT_EQ(inCompletions, 1);
}

TEST(WindowAnimatorTest, FrameAndFadeRunSideBySideAndFinishTogether) {
    ManualClock clock;
    WindowAnimator animator(clock);
    FramedTestWindow window;
    window.setWindowOpacity(0);
    std::vector<std::string> done;
    animator.animateFrame(window, QRectF(24, -24, 280, 200), 0.24, WindowCurves::easeOut,
                          [&] { done.push_back("frame"); });
    animator.fade(window, 1, 0.24, WindowCurves::easeOut, [&] { done.push_back("fade"); });
    EXPECT_EQ(animator.runningCount(), 2);
    EXPECT_EQ(animator.frameTarget(window), QRectF(24, -24, 280, 200));
    clock.advance(48ms);
    // At 48 of 240 ms the time share is 0.2. The frame starts at x = 0 and the opacity at 0, so
    // both follow directly from the same eased value.
    const double p = WindowCurves::easeOut.value(0.048 / 0.24);
    EXPECT_NEAR(window.frame().x(), 24 * p, 1e-9);
    EXPECT_NEAR(window.windowOpacity(), p, 1e-2);

    // Finishing jumps to both targets and runs the completions at once, the fade's before the
    // frame's although the frame was started first. Advancing the clock afterwards shows that
    // neither runs a second time.
    animator.finish(window);
    EXPECT_EQ(window.frame(), QRectF(24, -24, 280, 200));
    EXPECT_EQ(window.windowOpacity(), 1);
    EXPECT_EQ(done, (std::vector<std::string>{"fade", "frame"}));
    clock.advance(1s);
    EXPECT_EQ(done.size(), 2u);
}

TEST(WindowAnimatorTest, StopLeavesTheWindowWhereItIsWithoutCompletions) {
    ManualClock clock;
    WindowAnimator animator(clock);
    FramedTestWindow window;
    int completions = 0;
    animator.animateFrame(window, QRectF(100, 0, 100, 100), 0.2, WindowCurves::sizeChange,
                          [&] { ++completions; });
    clock.advance(32ms);
    const QRectF shown = window.frame();
    // Unlike finish, this neither applies the target nor tells the caller.
    animator.stop(window);
    clock.advance(1s);
    EXPECT_EQ(window.frame(), shown);
    EXPECT_EQ(completions, 0);
}

TEST(WindowAnimatorTest, AWindowDestroyedMeanwhileEndsWithoutItsCompletion) {
    ManualClock clock;
    WindowAnimator animator(clock);
    auto window = std::make_unique<QWidget>();
    int completions = 0;
    animator.fade(*window, 0, 0.4, WindowCurves::easeIn, [&] { ++completions; });
    clock.advance(32ms);
    // The window goes in the middle of its fade. The ticks after that must not touch it, and its
    // entry has to go without anyone calling stop.
    window.reset();
    clock.advance(1s);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(animator.runningCount(), 0);
    // The next animation of another window finds the table clean.
    QWidget other;
    // A duration of zero still reaches its target within the next tick. The tolerance is one
    // opacity step, since 0.5 * 255 is not a whole number.
    animator.fade(other, 0.5, 0, WindowCurves::easeOut);
    clock.advance(16ms);
    EXPECT_NEAR(other.windowOpacity(), 0.5, 1.0 / 255);
}

TEST(WindowAnimatorTest, ACompletionMayStartTheNextAnimationOfTheSameWindow) {
    ManualClock clock;
    WindowAnimator animator(clock);
    QWidget window;
    // A dim and its way back, as one chain.
    animator.fade(window, 0.55, 0.12, WindowCurves::easeOut,
                  [&] { animator.fade(window, 1, 0.4, WindowCurves::easeInOut); });
    // With ticks of 16 ms the first one past 120 ms comes at 128, where the completion starts the
    // second fade. The finished entry must already be out of the table by then, or removing it
    // afterwards would drop the new fade too.
    clock.advance(130ms);
    EXPECT_TRUE(animator.isFading(window));
    EXPECT_EQ(animator.fadeTarget(window), 1.0);
    EXPECT_LT(window.windowOpacity(), 0.6);
    clock.advance(500ms);
    EXPECT_EQ(window.windowOpacity(), 1);
    EXPECT_EQ(animator.runningCount(), 0);
}

} // namespace
