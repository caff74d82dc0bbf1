/*
 * Exercises a note view while its alarm rings, then window activation, the three-finger tap
 * catcher and the bold font helper. The alarm tests flip the view model's alarming flag and read
 * the overlay, the title bar and hookCalls. That list keeps the monitor and dismiss calls in the
 * order they happened, so its assertions depend on the earlier steps of the same test.
 */
#include "support/NoteViewTestSupport.h"

#include "editor/StickyTextEditor.h"
#include "noteview/FontWeight.h"
#include "noteview/ThreeFingerTap.h"

#include <QApplication>
#include <QPointingDevice>
#include <QTest>

namespace {

using namespace std::chrono_literals;

class NoteViewAlarm : public NoteViewFixture {};

TEST_F(NoteViewAlarm, AClickOnARingingNotesEditorDismissesButNotWhenCollapsed) {
    writeNote("A.md", "A", "# A\n");
    StickyNoteView& view = open("A.md");
    EXPECT_FALSE(view.alarmOverlay()->isVisible());
    view.viewModel().setAlarming(true);
    settle();
    ASSERT_TRUE(view.alarmOverlay()->isVisible());
    EXPECT_EQ(view.alarmOverlay()->geometry(), view.editorHost().geometry());
    QTest::mouseClick(view.alarmOverlay(), Qt::LeftButton);
    // The monitor entry was logged when the ringing began; the click adds only the dismissal,
    // leaving the monitor in place until the alarm flag is cleared below.
    EXPECT_EQ(hookCalls, (QStringList{"installAlarmKeyMonitor", "dismiss"}));
    view.toggleCollapse();
    // The model is still alarming here, so the collapse alone must hide the overlay.
    EXPECT_FALSE(view.alarmOverlay()->isVisibleTo(&view));
    view.viewModel().setAlarming(false);
    EXPECT_EQ(hookCalls.last(), "removeAlarmKeyMonitor");
}

TEST_F(NoteViewAlarm, TheAlarmSlotDismissesAndPulsesUnlessMotionIsReduced) {
    writeNote("A.md", "A", "# A\n");
    StickyNoteView& view = open("A.md");
    view.viewModel().setAlarming(true);
    NoteTitleBar& bar = view.titleBar();
    EXPECT_DOUBLE_EQ(bar.alarmRowOpacity(), 0.55);
    view.setReminderPulse(true);
    EXPECT_DOUBLE_EQ(bar.alarmRowOpacity(), 1.0);
    view.setReminderPulse(false);
    EXPECT_DOUBLE_EQ(bar.alarmRowOpacity(), 0.55);
    // The pulse is still off, which gave 0.55 a moment ago, so only the reduced-motion setting can
    // raise the row to 1.0.
    desktop.setReduceMotion(true);
    EXPECT_DOUBLE_EQ(bar.alarmRowOpacity(), 1.0);
    settle();
    // Right after the pin.
    EXPECT_EQ(bar.alarmSlot().x(), 28);
    QTest::mouseClick(&bar.alarmSlot(), Qt::LeftButton);
    EXPECT_EQ(hookCalls.last(), "dismiss");
}

TEST_F(NoteViewAlarm, AViewShownRingingInstallsTheKeyMonitorOnceAndRemovesItWhenGone) {
    NoteViewModel model(Note::make({.filename = "R.md", .content = "# R"}));
    model.setAlarming(true);
    auto view = std::make_unique<StickyNoteView>(
        model, StickyNoteView::Callbacks{},
        StickyNoteView::Services{&clock, nullptr, {}, recordingHooks()});
    // The model was already alarming at construction, yet nothing is installed until the view is
    // shown.
    EXPECT_TRUE(hookCalls.isEmpty());
    view->show();
    settle();
    EXPECT_EQ(hookCalls, QStringList{"installAlarmKeyMonitor"});
    // The alarm flag is never cleared, so the removal must come from the view's destruction. The
    // model is a local declared before the view and outlives it.
    view.reset();
    EXPECT_EQ(hookCalls, (QStringList{"installAlarmKeyMonitor", "removeAlarmKeyMonitor"}));
}

TEST_F(NoteViewAlarm, TheKeyStateFollowsTheActiveWindow) {
    writeNote("K1.md", "K1", "");
    writeNote("K2.md", "K2", "");
    StickyNoteView& first = open("K1.md");
    StickyNoteView& second = open("K2.md");
    QApplication::setActiveWindow(services->panel("K1.md"));
    settle();
    EXPECT_TRUE(first.isKeyWindow());
    EXPECT_FALSE(second.isKeyWindow());
    EXPECT_TRUE(first.isActive());
    QApplication::setActiveWindow(services->panel("K2.md"));
    settle();
    EXPECT_FALSE(first.isKeyWindow());
    EXPECT_TRUE(second.isKeyWindow());
    EXPECT_DOUBLE_EQ(first.editorOpacity(), 0.8);
}

// Touches from a touchpad reach the tap rule; a touch screen's do not.
TEST(ThreeFingerTapCatcherTest, ReportsATouchpadTapOnly) {
    QWidget widget;
    int taps = 0;
    new ThreeFingerTapCatcher(&widget, [&taps] { ++taps; }); // owned by the widget
    const auto send = [&](const QPointingDevice* device, QEvent::Type type,
                          QList<QEventPoint::State> states, quint64 ms) {
        QList<QEventPoint> points;
        for (int i = 0; i < states.size(); ++i)
            points << QEventPoint(i, states[i], QPointF(i * 10, 5), QPointF(i * 10, 5));
        QTouchEvent event(type, device, Qt::NoModifier, points);
        // The time stamps are set by hand, so the length of the tap does not depend on how fast
        // the test runs.
        event.setTimestamp(ms);
        QCoreApplication::sendEvent(&widget, &event);
    };
    using S = QEventPoint::State;
    for (const auto type :
         {QInputDevice::DeviceType::TouchPad, QInputDevice::DeviceType::TouchScreen}) {
        const QPointingDevice* device = QTest::createTouchDevice(type);
        // Three fingers go down at 1000 ms, one lifts at 1200 and the other two at 1250, so the
        // whole tap takes 250 ms.
        send(device, QEvent::TouchBegin, {S::Pressed, S::Pressed, S::Pressed}, 1000);
        send(device, QEvent::TouchUpdate, {S::Released, S::Stationary, S::Stationary}, 1200);
        send(device, QEvent::TouchEnd, {S::Released, S::Released}, 1250);
        // The counter is not reset between passes: the touchpad raises it to 1, and the same
        // touches from the touch screen must leave it there.
        EXPECT_EQ(taps, 1);
    }
}

TEST(FontWeights, ABoldFormKeepsItsSize) {
    QFont menu = QApplication::font("QMenu");
    menu.setPointSizeF(13);
    const QFont bold = fontWithWeight(menu, QFont::Bold);
    EXPECT_EQ(bold.weight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(bold.pointSizeF(), 13);
    EXPECT_EQ(bold.family(), menu.family());
}

} // namespace
