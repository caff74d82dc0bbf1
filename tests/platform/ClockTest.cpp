/*
 * Checks a manual clock whose time moves when a test tells it to, and the system clock on Qt's
 * event loop. Steps and timers wait in the manual clock until advance reaches their due times,
 * then run inside that call, so the tests need no real waiting.
 */
#include "platform/ManualClock.h"

#include "support/TestEnvironment.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// a runs at 100 ms and schedules a2 for 200 ms, so advancing by 250 ms runs both. b and c share
// 300 ms and run in the order they were scheduled.
TEST(ManualClockTest, StepsRunInDueOrderWithTheClockAtTheirDueTime) {
    ManualClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    QObject context;
    QStringList ran;
    clock.singleShot(&context, 300ms, [&] {
        ran << QStringLiteral("b %1").arg(clock.now().toString(QStringLiteral("ss.zzz")));
    });
    clock.singleShot(&context, 100ms, [&] {
        ran << QStringLiteral("a %1").arg(clock.uptime());
        // Scheduled while advancing and due within the step: runs in the same call.
        clock.singleShot(&context, 100ms, [&] { ran << QStringLiteral("a2"); });
    });
    clock.singleShot(&context, 300ms, [&] { ran << QStringLiteral("c"); });

    clock.advance(250ms);
    EXPECT_EQ(ran, (QStringList{"a 0.1", "a2"}));
    EXPECT_EQ(clock.now(), QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0, 250)));
    clock.advance(50ms);
    EXPECT_EQ(ran, (QStringList{"a 0.1", "a2", "b 00.300", "c"}));
    EXPECT_EQ(clock.pendingCount(), 0);
}

// The step is tied to the context object, so destroying that cancels it before it is due.
TEST(ManualClockTest, AStepDiesWithItsContext) {
    ManualClock clock;
    int ran = 0;
    {
        QObject context;
        clock.singleShot(&context, 10ms, [&] { ++ran; });
    }
    clock.advance(1s);
    EXPECT_EQ(ran, 0);
}

TEST(ManualClockTest, ATimerRestartsStopsAndRepeats) {
    ManualClock clock;
    int fired = 0;
    auto once = clock.makeTimer([&] { ++fired; }, false);
    once->start(800ms);
    clock.advance(500ms);
    // Restarting at 500 ms moves the due time from 800 to 1300 ms: nothing fires at 1200, one shot
    // at 1300.
    once->start(800ms); // restarted: due 800 ms from now
    EXPECT_EQ(once->remaining(), 800ms);
    clock.advance(700ms);
    EXPECT_EQ(fired, 0);
    clock.advance(100ms);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(once->isActive());

    int beats = 0;
    auto heartbeat = clock.makeTimer([&] { ++beats; }, true);
    heartbeat->start(2s);
    // Beats fall at 2, 4 and 6 s; the next is due at 8 s, hence 1 s remaining.
    clock.advance(7s);
    EXPECT_EQ(beats, 3);
    EXPECT_EQ(heartbeat->remaining(), 1s);
    heartbeat->stop();
    clock.advance(10s);
    EXPECT_EQ(beats, 3);
}

TEST(ManualClockTest, ATimerStoppedOrDestroyedByItsOwnActionFiresNoMore) {
    ManualClock clock;
    int fired = 0;
    std::unique_ptr<Clock::Timer> timer;
    // The second firing destroys the timer while its own action runs, so the clock must not rearm
    // or touch it afterwards.
    timer = clock.makeTimer(
        [&] {
            if (++fired == 2)
                timer.reset();
        },
        true);
    timer->start(1s);
    clock.advance(10s);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(ManualClockTest, DelaysBeyondTheTimerRangeAreClampedAndTheWallClockCanJump) {
    ManualClock clock(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    auto timer = clock.makeTimer([] {}, false);
    // Forty days are 3,456,000,000 ms, more than a signed 32-bit count holds.
    timer->start(std::chrono::hours(24 * 40));
    EXPECT_EQ(timer->interval(), Clock::maximumDelay);
    EXPECT_EQ(Clock::clamped(-5ms), 0ms);

    clock.setNow(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    EXPECT_EQ(clock.now(), QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    EXPECT_EQ(timer->remaining(), Clock::maximumDelay); // steady time did not move
}

TEST(SystemClockTest, ATimerAndAStepFireOnTheEventLoop) {
    Clock& clock = Clock::system();
    QObject context;
    bool stepped = false;
    int ticks = 0;
    const double start = clock.uptime();
    clock.singleShot(&context, 20ms, [&] { stepped = true; });
    auto timer = clock.makeTimer([&] { ++ticks; }, true, Clock::Precision::Precise);
    timer->start(5ms);
    EXPECT_TRUE(timer->isActive());
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return stepped && ticks >= 3; }));
    // The bound is below the 20 ms asked for, which leaves room for a step that fires slightly
    // early.
    EXPECT_GE(clock.uptime() - start, 0.015);
    timer.reset();
    EXPECT_LE(qAbs(clock.now().secsTo(QDateTime::currentDateTime())), 1);
}

} // namespace
