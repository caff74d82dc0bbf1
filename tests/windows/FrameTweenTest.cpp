/*
 * Checks an animated window move against a clock that the test moves by hand, so no real time
 * passes. The tween tests build a ManualClock and a RecordingWindow, give both to a FrameTween
 * with a target and a completion, then call advance() and read back the frame and the counters.
 * Clock and window are declared before the tween so that they outlive it, except where one test
 * drops the window on purpose.
 */
#include "windows/FrameTween.h"
#include "platform/ManualClock.h"

#include "GeometryPrinting.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

// A window that only keeps its frame and counts its changes.
class RecordingWindow : public FramedWindow {
public:
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF& frame) override {
        m_frame = frame;
        ++changes;
    }
    QRectF m_frame{0, 0, 100, 100};
    int changes = 0;
};

// Progress outside 0 to 1 is clamped: -1 gives 0 and 2 gives 1. The ends are compared exactly, the
// points between only to the three decimals written here.
TEST(CubicBezier, TheTweenCurveEasesOut) {
    const CubicBezier& curve = FrameTween::curve;
    EXPECT_EQ(curve.value(-1), 0);
    EXPECT_EQ(curve.value(0), 0);
    EXPECT_NEAR(curve.value(0.1), 0.404, 5e-4);
    EXPECT_NEAR(curve.value(0.25), 0.761, 5e-4);
    EXPECT_NEAR(curve.value(0.5), 0.950, 5e-4);
    EXPECT_NEAR(curve.value(0.75), 0.993, 5e-4);
    EXPECT_EQ(curve.value(1), 1);
    EXPECT_EQ(curve.value(2), 1);
}

TEST(FrameTweenTest, StepsAtSixtyHertzAlongTheCurveToTheTarget) {
    ManualClock clock;
    RecordingWindow window;
    int completions = 0;
    FrameTween tween(
        window, QRectF(100, 50, 300, 200), 0.2, [&] { ++completions; }, clock);
    EXPECT_EQ(tween.from(), QRectF(0, 0, 100, 100));

    clock.advance(48ms);
    // 48 of 200 ms is 0.24 of the time; the curve turns that into the share of the way covered.
    const double p = FrameTween::curve.value(0.048 / 0.2);
    EXPECT_NEAR(window.m_frame.x(), 100 * p, 1e-9);
    EXPECT_NEAR(window.m_frame.y(), 50 * p, 1e-9);
    // Width and height follow the same progress as the origin.
    EXPECT_NEAR(window.m_frame.width(), 100 + 200 * p, 1e-9);
    EXPECT_NEAR(window.m_frame.height(), 100 + 100 * p, 1e-9);
    // Ticks come 16 ms apart, so 48 ms hold three of them, with one setFrame() each.
    EXPECT_EQ(window.changes, 3);
    EXPECT_EQ(completions, 0);

    // This makes 248 ms in all, past the 200 ms duration, and the frame must land exactly on the
    // target rather than beyond it.
    clock.advance(200ms);
    EXPECT_EQ(window.m_frame, QRectF(100, 50, 300, 200));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.isRunning());
    const int changes = window.changes;
    clock.advance(100ms);
    EXPECT_EQ(window.changes, changes);
    EXPECT_EQ(completions, 1);
}

TEST(FrameTweenTest, AZeroDurationEndsAtTheFirstTick) {
    ManualClock clock;
    RecordingWindow window;
    bool completed = false;
    FrameTween tween(
        window, QRectF(5, 5, 150, 22), 0, [&] { completed = true; }, clock);
    EXPECT_FALSE(completed);
    clock.advance(16ms);
    EXPECT_TRUE(completed);
    EXPECT_EQ(window.m_frame, QRectF(5, 5, 150, 22));
    EXPECT_EQ(window.changes, 1);
}

TEST(FrameTweenTest, AWindowGoneStopsItWithoutTheCompletion) {
    ManualClock clock;
    auto window = std::make_unique<RecordingWindow>();
    bool completed = false;
    FrameTween tween(
        *window, QRectF(100, 100, 100, 100), 0.2, [&] { completed = true; }, clock);
    clock.advance(16ms);
    // The tween was given a reference to this window, so its next tick has to notice the loss
    // before touching the frame.
    window.reset();
    clock.advance(16ms);
    EXPECT_FALSE(tween.isRunning());
    clock.advance(500ms);
    EXPECT_FALSE(completed);
}

TEST(FrameTweenTest, TheCompletionMayReleaseTheTween) {
    ManualClock clock;
    RecordingWindow window;
    // Declared empty first so that the completion can capture the variable and destroy the tween
    // from inside its own tick.
    std::unique_ptr<FrameTween> tween;
    tween = std::make_unique<FrameTween>(
        window, QRectF(10, 10, 100, 100), 0.05, [&] { tween.reset(); }, clock);
    clock.advance(100ms);
    EXPECT_EQ(tween, nullptr);
    EXPECT_EQ(window.m_frame, QRectF(10, 10, 100, 100));
    clock.advance(100ms);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(FrameTweenTest, FinishAndStopEndItEarly) {
    ManualClock clock;
    RecordingWindow window;
    int completions = 0;
    FrameTween finished(
        window, QRectF(40, 40, 100, 100), 0.2, [&] { ++completions; }, clock);
    finished.finish();
    EXPECT_EQ(window.m_frame, QRectF(40, 40, 100, 100));
    EXPECT_EQ(completions, 1);
    // A second finish() must not run the completion again.
    finished.finish();
    EXPECT_EQ(completions, 1);

    FrameTween stopped(
        window, QRectF(90, 90, 100, 100), 0.2, [&] { ++completions; }, clock);
    clock.advance(16ms);
    const QRectF where = window.m_frame;
    stopped.stop();
    clock.advance(500ms);
    EXPECT_EQ(window.m_frame, where);
    EXPECT_EQ(completions, 1);
}

} // namespace
