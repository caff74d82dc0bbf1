// The trigger's dot grid on the offscreen platform: its gestures sent as events, its dots read
// at moments of a manual clock.
#include "shell/TriggerDotView.h"

#include "platform/ManualClock.h"
#include "platform/gui/DesktopSettings.h"
#include "store/AppSettings.h"
#include "store/NoteColor.h"
#include "store/SettingsKey.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;
using View = TriggerDotView;

// What the view reported, in order.
struct Reports {
    int clicks = 0;
    int secondary = 0;
    std::vector<QPointF> drags;
    int dragEnds = 0;
    std::vector<QPointF> rightClicks;
    std::vector<int> scrolls;
    std::vector<QString> drops;
};

class TriggerDotViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's desktop is installed before the view is built, so the view finds it from the
        // start. The one it replaces is kept for TearDown.
        previousDesktop = DesktopSettings::install(&desktop);
        view = std::make_unique<View>(clock);
        view->resize(56, 28);
        view->onClicked = [this] { ++reports.clicks; };
        // Middle and Ctrl clicks arrive through this callback. A real double click does not; it is
        // reported as two calls of onClicked.
        view->onDoubleClicked = [this] { ++reports.secondary; };
        view->onDragged = [this](QPointF d) { reports.drags.push_back(d); };
        view->onDragEnded = [this] { ++reports.dragEnds; };
        view->onRightClick = [this](QPointF p) { reports.rightClicks.push_back(p); };
        view->onScroll = [this](int direction) { reports.scrolls.push_back(direction); };
        view->onDropText = [this](const QString& text) { reports.drops.push_back(text); };
    }
    void TearDown() override {
        // The view goes first, while the desktop it follows is still installed. The previous
        // desktop is then put back before the fixture's own one is destroyed.
        view.reset();
        DesktopSettings::install(previousDesktop);
    }

    // A mouse event at a point of the view; the view sits at (100, 50) on the screen.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The view has no parent, so its local point also serves as the point in the window; only
        // the screen position is shifted. sendEvent returns after the event is handled, so the
        // reports can be read at once.
        QMouseEvent event(type, at, at, at + QPointF(100, 50), button, buttons, modifiers);
        QApplication::sendEvent(view.get(), &event);
    }
    void press(QPointF at, Qt::MouseButton button = Qt::LeftButton) {
        mouse(QEvent::MouseButtonPress, at, button, button);
    }
    // A move has no button of its own; the held left button appears only in the second argument,
    // the button state.
    void moveTo(QPointF at) { mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void release(QPointF at, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The released button is no longer among the held ones, so that state is empty.
        mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
    }

    void wheelLines(int angleUnits) {
        // Only the angle is filled in, as for a mouse wheel. Qt counts it in eighths of a degree,
        // so 120 units are one 15-degree notch.
        QWheelEvent event(QPointF(20, 10), QPointF(120, 60), QPoint(), QPoint(0, angleUnits),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &event);
    }
    void wheelPixels(int pixels) {
        // A touchpad sends both deltas. The view must prefer the pixels: 6 points also carry 48
        // angle units, which as wheel lines would be 48 / 120 * 5 = 2, too little to fire.
        QWheelEvent event(QPointF(20, 10), QPointF(120, 60), QPoint(0, pixels),
                          QPoint(0, pixels * 8), Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate,
                          false);
        QApplication::sendEvent(view.get(), &event);
    }

    // The moment at which each dot is brightest, found by stepping the clock a millisecond at
    // a time; -1 for a dot that stays at rest for a second.
    std::vector<double> peakTimes() {
        std::vector<double> peaks(View::dotCount, -1);
        // Starting just above the hover opacity keeps a resting or hovered dot from counting as a
        // peak.
        std::vector<double> brightest(View::dotCount, View::hoverOpacity + 0.01);
        const double start = clock.uptime();
        for (int ms = 0; ms <= 1000; ++ms) {
            for (int i = 0; i < View::dotCount; ++i) {
                const double opacity = view->dot(i).opacity;
                // Strictly greater, so the first of several equally bright moments is kept.
                if (opacity > brightest[std::size_t(i)]) {
                    brightest[std::size_t(i)] = opacity;
                    peaks[std::size_t(i)] = clock.uptime() - start;
                }
            }
            // The clock stands 1001 ms later when the loop ends. Sequences shorter than that are
            // over by then, and the next one in a test can start from rest.
            clock.advance(1ms);
        }
        return peaks;
    }

    ScopedSettingsFile settings;
    DesktopSettings desktop;
    DesktopSettings* previousDesktop = nullptr;
    // The view is built on this clock and must not outlive it. Members are destroyed in reverse
    // order, so the view, declared later, goes first.
    ManualClock clock;
    std::unique_ptr<View> view;
    Reports reports;
};

// ---- Clicks and drags ----

struct PressRow {
    const char* name;
    std::vector<QPointF> moves; // from a press at (20, 10)
    // Held at the release only; the press and the moves are sent without modifiers.
    Qt::KeyboardModifiers modifiers;
    int clicks;
    int secondary;
    int dragEnds;
};

// Distance is measured straight from the press point, not along the path. (22, 12) is √8, about
// 2.83 points away and still a click, while (23, 10) is exactly 3 and a drag. The wobble travels
// more than 3 points in total but stays within 2 of the press. Once the threshold is crossed,
// returning to the start does not turn the drag back into a click.
TEST_F(TriggerDotViewTest, AMoveOfUnderThreePointsIsAClickAndThreeOrMoreADragWithoutAction) {
    const std::vector<PressRow> rows{
        {"no move", {}, Qt::NoModifier, 1, 0, 0},
        {"a 2-point wobble", {{22, 10}, {20, 8}, {21, 11}}, Qt::NoModifier, 1, 0, 0},
        {"diagonal just under 3", {{22, 12}}, Qt::NoModifier, 1, 0, 0},
        {"3 points is a drag", {{23, 10}}, Qt::NoModifier, 0, 0, 1},
        {"a drag back to the press point", {{20, 14}, {20, 10}}, Qt::NoModifier, 0, 0, 1},
        {"Ctrl held", {}, Qt::ControlModifier, 0, 1, 0},
        {"a drag with Ctrl held runs nothing", {{26, 10}}, Qt::ControlModifier, 0, 0, 1},
    };
    for (const PressRow& row : rows) {
        // The counts start anew for each row but the view is kept, so a press left over from one
        // row would spoil the next.
        reports = {};
        press({20, 10});
        QPointF last(20, 10);
        for (QPointF at : row.moves) {
            moveTo(at);
            last = at;
        }
        release(last, Qt::LeftButton, row.modifiers);
        EXPECT_EQ(reports.clicks, row.clicks) << row.name;
        EXPECT_EQ(reports.secondary, row.secondary) << row.name;
        EXPECT_EQ(reports.dragEnds, row.dragEnds) << row.name;
        EXPECT_FALSE(view->didDrag()) << row.name << ": every release clears the press";
    }
}

TEST_F(TriggerDotViewTest, ADragReportsEachEventsOwnMovementFromTheOneThatCrossedTheThreshold) {
    press({20, 10});
    moveTo({21, 10}); // 1 point: not yet a drag
    moveTo({22, 11}); // √5: not yet
    moveTo({24, 12}); // crosses: only this event's (2, 1)
    moveTo({30, 4});  // (6, −8)
    moveTo({29, 5});  // (−1, 1)
    release({29, 5});
    // The reports add up to (7, -6) although the pointer ended (9, -5) from the press. The missing
    // (2, 1) was moved before the threshold and is not made up for.
    const std::vector<QPointF> expected{{2, 1}, {6, -8}, {-1, 1}};
    EXPECT_EQ(reports.drags, expected);
    EXPECT_EQ(reports.dragEnds, 1);
    EXPECT_EQ(reports.clicks, 0);
}

TEST_F(TriggerDotViewTest, MovesWithoutAPressAreNoDrag) {
    // This move claims a held left button and the next one none. Without a press before them,
    // neither may start a drag.
    moveTo({40, 20});
    mouse(QEvent::MouseMove, {50, 20}, Qt::NoButton, Qt::NoButton);
    release({50, 20});
    EXPECT_TRUE(reports.drags.empty());
    EXPECT_EQ(reports.clicks, 0) << "a release without a press is no click";
}

TEST_F(TriggerDotViewTest, MiddleAndCtrlClicksRunTheSecondaryActionWithABurst) {
    press({20, 10}, Qt::MiddleButton);
    release({20, 10}, Qt::MiddleButton);
    EXPECT_EQ(reports.secondary, 1);
    EXPECT_EQ(reports.clicks, 0);
    // A burst starts the inner dots at once and the corners 0.05 s later. Each peaks half a pulse,
    // 0.175 s, after its start, and the tolerance is one and a half sampling steps.
    const std::vector<double> peaks = peakTimes();
    for (int inner : {1, 2, 5, 6})
        EXPECT_NEAR(peaks[std::size_t(inner)], 0.175, 0.0015) << inner;
    for (int corner : {0, 3, 4, 7})
        EXPECT_NEAR(peaks[std::size_t(corner)], 0.225, 0.0015) << corner;

    press({20, 10});
    release({20, 10}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(reports.secondary, 2);
    EXPECT_EQ(reports.clicks, 0);
}

TEST_F(TriggerDotViewTest, ARightPressAsksForTheMenuAtItsPointInTheWindow) {
    press({31, 7}, Qt::RightButton);
    release({31, 7}, Qt::RightButton);
    // One report for press and release together. The expected point is in the view's own
    // coordinates; on the screen it would be (131, 57).
    ASSERT_EQ(reports.rightClicks.size(), 1u);
    EXPECT_EQ(reports.rightClicks[0], QPointF(31, 7));
    EXPECT_EQ(reports.clicks + reports.secondary, 0);
}

TEST_F(TriggerDotViewTest, ADoubleClickIsTwoClicks) {
    press({20, 10});
    release({20, 10});
    // Qt sends this event in place of the second press. The view has to treat it as a press, or
    // the release after it would have nothing to complete.
    mouse(QEvent::MouseButtonDblClick, {20, 10}, Qt::LeftButton, Qt::LeftButton);
    release({20, 10});
    EXPECT_EQ(reports.clicks, 2);
}

// ---- The wheel ----

struct WheelStep {
    enum Kind { lines, pixels, wait } kind;
    int amount; // angle units, pixels, or milliseconds to wait
};

struct WheelRow {
    const char* name;
    std::vector<WheelStep> steps;
    // The directions expected from onScroll, in order: 1 for positive deltas, -1 for negative
    // ones.
    std::vector<int> fires;
};

TEST_F(TriggerDotViewTest, TheWheelFiresPastItsThresholdsWithACooldownAndAPauseReset) {
    using S = WheelStep;
    // Wheel angles count as units / 120 * 5 against a threshold of 3: 40 units give 1.67, twice
    // that 3.33. Pixels count as they are against 6. On a reversal the sum is replaced, not
    // reduced: 5 then -3 leaves -3, so a further -2 gives -5 and does not fire, while a further -3
    // gives -6 and does.
    const std::vector<WheelRow> rows{
        {"one notch away from the user collapses at once", {{S::lines, 120}}, {1}},
        {"one notch towards the user", {{S::lines, -120}}, {-1}},
        {"a third of a notch is under 3 after times 5", {{S::lines, 40}}, {}},
        {"two thirds of a notch reach 3", {{S::lines, 40}, {S::lines, 40}}, {1}},
        {"a touchpad needs 6 points", {{S::pixels, 5}}, {}},
        {"5 then 1 point", {{S::pixels, 5}, {S::pixels, 1}}, {1}},
        {"a reversal starts again from the new delta",
         {{S::pixels, 5}, {S::pixels, -3}, {S::pixels, -2}},
         {}},
        {"and fires past the new direction's threshold",
         {{S::pixels, 5}, {S::pixels, -3}, {S::pixels, -3}},
         {-1}},
        {"events in the 0.25 s after a fire are ignored",
         {{S::lines, 120}, {S::wait, 249}, {S::lines, -120}},
         {1}},
        {"after 0.25 s they count again",
         {{S::lines, 120}, {S::wait, 250}, {S::lines, -120}},
         {1, -1}},
        {"a pause of 0.3 s clears a partial collection",
         {{S::pixels, 5}, {S::wait, 300}, {S::pixels, 1}},
         {}},
        {"a shorter pause keeps it", {{S::pixels, 5}, {S::wait, 290}, {S::pixels, 1}}, {1}},
        {"each event restarts the pause",
         {{S::pixels, 2}, {S::wait, 200}, {S::pixels, 2}, {S::wait, 200}, {S::pixels, 2}},
         {1}},
    };
    for (const WheelRow& row : rows) {
        // A new view for each row, so that no partial sum or cooldown carries over. Its callbacks
        // are empty again, and the one these rows need is set below.
        view = std::make_unique<View>(clock);
        reports = {};
        view->onScroll = [this](int direction) { reports.scrolls.push_back(direction); };
        for (const WheelStep& step : row.steps) {
            if (step.kind == S::lines)
                wheelLines(step.amount);
            else if (step.kind == S::pixels)
                wheelPixels(step.amount);
            else
                clock.advance(std::chrono::milliseconds(step.amount));
        }
        EXPECT_EQ(reports.scrolls, row.fires) << row.name;
        // Lets the cooldown and the sweep after a fire run out on the shared clock before this
        // view is replaced.
        clock.advance(1s);
    }
}

TEST_F(TriggerDotViewTest, FiresInOneLongSwipeAreAtLeastACooldownApart) {
    std::vector<double> fireTimes;
    view->onScroll = [&](int) { fireTimes.push_back(clock.uptime()); };
    // One second of swiping at 3 points every 10 ms. Two events reach the threshold of 6, so
    // without a cooldown there could be up to 50 fires.
    for (int i = 0; i < 100; ++i) {
        wheelPixels(3);
        clock.advance(10ms);
    }
    // Makes sure there are gaps to compare; with fewer than two fires the loop below would check
    // nothing.
    ASSERT_GE(fireTimes.size(), 3u);
    for (std::size_t i = 1; i < fireTimes.size(); ++i)
        EXPECT_GE(fireTimes[i] - fireTimes[i - 1], View::scrollCooldown - 1e-9);
}

TEST_F(TriggerDotViewTest, AFireSweepsTheDotsFromLeftToRightTopRowFirst) {
    // Each dot starts 0.04 s after the one before it. Dot 7 starts at 0.28 s, peaks at 0.455 s and
    // ends at 0.63 s, inside the second that peakTimes samples.
    wheelLines(120);
    const std::vector<double> peaks = peakTimes();
    for (int i = 0; i < View::dotCount; ++i)
        EXPECT_NEAR(peaks[std::size_t(i)], 0.175 + 0.04 * i, 0.0015) << i;
}

// ---- Drops ----

std::unique_ptr<QMimeData> plainText(const QString& text) {
    // The caller has to keep the returned object, as the drag and drop events only point to it.
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

struct DropRow {
    const char* name;
    QString text;
    bool accepted;
};

TEST_F(TriggerDotViewTest, PlainTextUpTo524288BytesIsDroppedAsItCame) {
    // The limit applies to UTF-8 bytes, not characters. Two ASCII letters more make exactly 524288
    // bytes in only 174764 characters, and a third goes over.
    const QString euro(174762, QChar(0x20AC)); // 3 bytes each: 524286
    const std::vector<DropRow> rows{
        {"text with spaces around keeps them", QStringLiteral("  shopping list\n"), true},
        {"only spaces and line breaks", QStringLiteral("  \n\t \r\n"), false},
        {"empty", QString(), false},
        {"exactly 524288 ASCII bytes", QString(524288, u'a'), true},
        {"524289 ASCII bytes", QString(524289, u'a'), false},
        {"exactly 524288 bytes in UTF-8", euro + QStringLiteral("ab"), true},
        {"524289 bytes in UTF-8, far fewer characters", euro + QStringLiteral("abc"), false},
    };
    for (const DropRow& row : rows) {
        reports = {};
        const std::unique_ptr<QMimeData> data = plainText(row.text);
        QDragEnterEvent enter(QPoint(20, 10), Qt::CopyAction | Qt::MoveAction, data.get(),
                              Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &enter);
        EXPECT_EQ(enter.isAccepted(), row.accepted) << row.name;
        if (row.accepted) {
            // The source offers copy and move. The view must settle on copy, since a move would
            // tell the source that it may remove its text.
            EXPECT_EQ(enter.dropAction(), Qt::CopyAction) << row.name;
        }
        QDropEvent drop(QPointF(20, 10), Qt::CopyAction | Qt::MoveAction, data.get(),
                        Qt::LeftButton, Qt::NoModifier);
        // Sent even when the enter event was refused, so the drop handler has to check the text
        // itself and not rely on the earlier answer.
        QApplication::sendEvent(view.get(), &drop);
        EXPECT_EQ(drop.isAccepted(), row.accepted) << row.name;
        if (row.accepted) {
            ASSERT_EQ(reports.drops.size(), 1u) << row.name;
            EXPECT_TRUE(reports.drops[0] == row.text) << row.name << ": passed untrimmed";
        } else {
            EXPECT_TRUE(reports.drops.empty()) << row.name;
        }
    }
}

TEST_F(TriggerDotViewTest, ADropWithoutTextIsRefused) {
    QMimeData data;
    data.setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    EXPECT_FALSE(View::acceptableString(&data, View::defaultMaxDropBytes));
    // A missing data object is refused like one without text.
    EXPECT_FALSE(View::acceptableString(nullptr, View::defaultMaxDropBytes));
}

TEST_F(TriggerDotViewTest, AnAcceptedDropBurstsAfterTheCallback) {
    std::vector<double> opacityAtCallback;
    view->onDropText = [&](const QString&) {
        for (int i = 0; i < View::dotCount; ++i)
            opacityAtCallback.push_back(view->dot(i).opacity);
        EXPECT_FALSE(view->isAnimating()) << "the burst starts after the callback";
    };
    const std::unique_ptr<QMimeData> data = plainText(QStringLiteral("note"));
    QDragEnterEvent enter(QPoint(20, 10), Qt::CopyAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(view.get(), &enter);
    QDropEvent drop(QPointF(20, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &drop);
    // Eight entries, one per dot, mean that the callback ran exactly once.
    EXPECT_EQ(opacityAtCallback.size(), 8u);
    // The clock has not moved since the drop, so the burst must be under way as soon as the event
    // has been handled.
    EXPECT_TRUE(view->isAnimating());
}

// ---- Pulses and the resting opacity ----

TEST_F(TriggerDotViewTest, APulseRisesToFullOpacityAtItsHalfAndSettlesAtRest) {
    struct Moment {
        int ms;
        double opacity;
        double scale;
    };
    // With the 0.1 s delay the pulse runs from 100 to 450 ms and peaks at 275.
    view->bumpDot(2, 0.1);
    const std::vector<Moment> moments{
        {0, 0.3, 0.9},   {99, 0.3, 0.9},  {100, 0.3, 0.9},
        {275, 1.0, 1.1}, {450, 0.3, 0.9}, {600, 0.3, 0.9},
    };
    int at = 0;
    for (const Moment& m : moments) {
        // The moments are absolute and the clock takes steps: from 100 to 275 it advances by 175.
        // The list must therefore be in ascending order.
        clock.advance(std::chrono::milliseconds(m.ms - at));
        at = m.ms;
        EXPECT_NEAR(view->dot(2).opacity, m.opacity, 1e-6) << m.ms;
        EXPECT_NEAR(view->dot(2).scale, m.scale, 1e-6) << m.ms;
        EXPECT_NEAR(view->dot(1).opacity, 0.3, 1e-9) << "the others rest";
    }
    // Ease out on the way up: past the linear value a quarter in; ease in on the way down.
    const std::optional<View::Dot> rising = View::pulse(0.35 / 4, 0.3);
    const std::optional<View::Dot> falling = View::pulse(0.35 * 3 / 4, 0.3);
    ASSERT_TRUE(rising && falling);
    // 0.65 is the middle between rest 0.3 and full 1.0, where a linear pulse would be at both of
    // these moments.
    EXPECT_GT(rising->opacity, 0.65);
    EXPECT_GT(falling->opacity, 0.65);
    // The pulse covers 0 up to but not including 0.35 s. Outside that range there is no value, and
    // the dot shows its resting state.
    EXPECT_FALSE(View::pulse(0.35, 0.3));
    EXPECT_FALSE(View::pulse(-0.01, 0.3));
}

TEST_F(TriggerDotViewTest, APulseReturnsToTheRestItBeganWithWhileHoverChangesDuringIt) {
    QEnterEvent enter(QPointF(20, 10), QPointF(20, 10), QPointF(120, 60));
    QEvent leave(QEvent::Leave);

    // Begun while hovering: returns to 0.5.
    QApplication::sendEvent(view.get(), &enter);
    // Longer than the 0.15 s hover fade, so the dot has settled before the pulse begins.
    clock.advance(200ms);
    EXPECT_NEAR(view->dot(0).opacity, 0.5, 1e-9);
    view->bumpDot(0, 0);
    clock.advance(175ms);
    EXPECT_NEAR(view->dot(0).opacity, 1.0, 1e-6);
    clock.advance(175ms);
    EXPECT_NEAR(view->dot(0).opacity, 0.5, 1e-9);

    // Begun at rest, the pointer enters at its peak: the pulse goes on as it began, and the
    // dot then shows the hover value without a fade.
    QApplication::sendEvent(view.get(), &leave);
    clock.advance(200ms);
    view->bumpDot(0, 0);
    clock.advance(175ms);
    QApplication::sendEvent(view.get(), &enter);
    EXPECT_NEAR(view->dot(0).opacity, 1.0, 1e-6) << "the pulse is not cut";
    EXPECT_NEAR(view->dot(1).opacity, 0.3, 1e-6) << "a resting dot fades in 0.15 s";
    // Half of the 0.15 s fade, hence half the way from 0.3 to 0.5.
    clock.advance(75ms);
    EXPECT_NEAR(view->dot(1).opacity, 0.4, 1e-6);
    // The pulse is now 0.175 + 0.075 = 0.25 s old. Its rest value was fixed when it began; taking
    // up the new 0.5 would make the dot jump in mid-pulse.
    EXPECT_NEAR(view->dot(0).opacity, View::pulse(0.25, 0.3)->opacity, 1e-6)
        << "still the pulse of rest 0.3";
    // This completes the pulse's 0.35 s, and the fade begun 0.175 s ago is over as well.
    clock.advance(100ms);
    EXPECT_NEAR(view->dot(0).opacity, 0.5, 1e-9) << "after the pulse: the hover value";
    EXPECT_NEAR(view->dot(1).opacity, 0.5, 1e-9);
}

TEST_F(TriggerDotViewTest, ANewPulseOfADotReplacesItsRunningOne) {
    view->bumpDot(4, 0);
    clock.advance(175ms);
    // The old pulse is dropped when the new one is scheduled, not when its delay ends, so the dot
    // rests for 0.1 s and peaks at 0.1 + 0.175 = 0.275 s.
    view->bumpDot(4, 0.1);
    EXPECT_NEAR(view->dot(4).opacity, 0.3, 1e-9) << "the running pulse is gone";
    clock.advance(275ms);
    EXPECT_NEAR(view->dot(4).opacity, 1.0, 1e-6);
    // Indices just outside 0 to 7; the calls only have to return.
    view->bumpDot(8, 0);
    view->bumpDot(-1, 0);
}

struct SequenceRow {
    const char* name;
    std::function<void(View&)> play;
    std::vector<double> delays; // per dot, -1 for none
};

TEST_F(TriggerDotViewTest, WavesSweepsAndBurstsPulseTheirDotsStepByStep) {
    // Dots 0 to 3 are the top row and 4 to 7 the bottom one. In a wave both rows move together,
    // column by column: hiding starts column 3 at once and column 0 after 3 * 0.05 = 0.15 s.
    const std::vector<SequenceRow> rows{
        {"hiding wave: right to left",
         [](View& v) { v.animateWave(true); },
         {0.15, 0.10, 0.05, 0.0, 0.15, 0.10, 0.05, 0.0}},
        {"showing wave: left to right",
         [](View& v) { v.animateWave(false); },
         {0.0, 0.05, 0.10, 0.15, 0.0, 0.05, 0.10, 0.15}},
        {"collapsing: top row first",
         [](View& v) { v.animateCollapse(true); },
         {0, 0, 0, 0, 0.05, 0.05, 0.05, 0.05}},
        {"expanding: bottom row first",
         [](View& v) { v.animateCollapse(false); },
         {0.05, 0.05, 0.05, 0.05, 0, 0, 0, 0}},
        {"burst: inner dots, then corners",
         [](View& v) { v.animateBurst(); },
         {0.05, 0, 0, 0.05, 0.05, 0, 0, 0.05}},
    };
    for (const SequenceRow& row : rows) {
        row.play(*view);
        // Sampling runs the clock past the longest sequence, 0.15 + 0.35 = 0.5 s, so each row
        // starts with all dots at rest.
        const std::vector<double> peaks = peakTimes();
        for (int i = 0; i < View::dotCount; ++i)
            EXPECT_NEAR(peaks[std::size_t(i)], row.delays[std::size_t(i)] + 0.175, 0.0015)
                << row.name << ", dot " << i;
        EXPECT_FALSE(view->isAnimating()) << row.name;
    }
}

TEST_F(TriggerDotViewTest, TheGridIsCentredTwentyFiveByElevenWithRowZeroOnTop) {
    // The margins are (56 - 25) / 2 = 15.5 and (28 - 11) / 2 = 8.5. Dots are 7 apart both ways, so
    // dot 3 is at 15.5 + 21 = 36.5. In a view of exactly 25 by 11 the margins vanish.
    EXPECT_EQ(View::dotFrame(0, {56, 28}), QRectF(15.5, 8.5, 4, 4));
    EXPECT_EQ(View::dotFrame(3, {56, 28}), QRectF(36.5, 8.5, 4, 4));
    EXPECT_EQ(View::dotFrame(4, {56, 28}), QRectF(15.5, 15.5, 4, 4));
    EXPECT_EQ(View::dotFrame(7, {25, 11}), QRectF(21, 7, 4, 4));
}

// ---- Dot colour ----

TEST_F(TriggerDotViewTest, TheDotColourFollowsTheAccentAndTheAppearanceAtOnce) {
    const QColor white(255, 255, 255);
    QColor darkInk(0, 0, 0);
    darkInk.setAlphaF(0.85f);
    struct Row {
        const char* accent;
        const char* defaultColor;
        bool dark;
        QColor expected;
    };
    const std::vector<Row> rows{
        {"", "", false, darkInk},           // yellow when nothing is set
        {"black", "yellow", false, white},  // the accent first
        {"", "black", false, white},        // then the colour of new notes
        {"mauve", "black", false, darkInk}, // an unknown name is yellow
        {"yellow", "", true, darkInk},      // yellow keeps dark dots in the dark
        {"black", "", true, white},
    };
    for (const Row& row : rows) {
        AppSettings::setValue(SettingsKey::appAccentColor, QString::fromLatin1(row.accent));
        AppSettings::setValue(SettingsKey::defaultNoteColor, QString::fromLatin1(row.defaultColor));
        desktop.setDark(row.dark);
        // The accent and default colour are only written to the settings, so the view has to be
        // told to read them again.
        view->refreshDotColor();
        // Compared as 8-bit channels, so that tiny differences in how the 0.85 alpha is stored do
        // not matter.
        EXPECT_EQ(view->dotColor().rgba(), row.expected.rgba())
            << row.accent << "/" << row.defaultColor;
    }
}

TEST_F(TriggerDotViewTest, SwitchingTheAppearanceReevaluatesTheDotColour) {
    // A colour whose ink differs between the two appearances.
    std::optional<QString> flips;
    // Asks each colour for its ink in both appearances and keeps the last one that differs; which
    // one it is makes no difference below.
    for (NoteColor color : NoteColor::allCases()) {
        desktop.setDark(false);
        const bool light = color.needsLightInk({NoteColor::Surface::noteBody}, 0.85);
        desktop.setDark(true);
        if (color.needsLightInk({NoteColor::Surface::noteBody}, 0.85) != light)
            flips = color.rawValue();
    }
    // Without such a colour a switch could not be seen in the dots, so the test is skipped instead
    // of failing.
    if (!flips)
        GTEST_SKIP() << "every note colour keeps its ink in both appearances";
    AppSettings::setValue(SettingsKey::appAccentColor, *flips);
    desktop.setDark(false);
    view->refreshDotColor();
    const QColor inLight = view->dotColor();
    desktop.setDark(true); // no call: the view follows the desktop
    EXPECT_NE(view->dotColor(), inLight);
    // Switching back must bring the first colour again, so the view follows every change and not
    // just the first.
    desktop.setDark(false);
    EXPECT_EQ(view->dotColor(), inLight);
}

// ---- Accessibility ----

TEST_F(TriggerDotViewTest, ItIsAButtonNamedPinwhistle) {
    EXPECT_EQ(view->accessibleName(), QStringLiteral("Pinwhistle"));
    EXPECT_EQ(view->accessibleDescription(),
              QStringLiteral("Runs the trigger action. Right-click for more options."));
    // The escape is a middle dot, written so that the text does not depend on the encoding of the
    // source.
    EXPECT_EQ(view->toolTip(),
              QStringLiteral("Click to hide/show all notes \u00b7 right-click for more"));
}

} // namespace
