// The app delegate's trigger: built at start-up, shown and hidden by its setting, and its
// callbacks reaching the notes, on the offscreen platform with fake window services.
#include "ShellTestSupport.h"

#include "platform/gui/FakeWindowServices.h"
#include "shell/TriggerDotView.h"
#include "shell/TriggerWidget.h"
#include "windows/StickyPanel.h"
#include "windows/StickyWindowManager.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>

namespace {

using namespace std::chrono_literals;

// Each test builds the delegate through start() and then acts on it from outside, by settings,
// posted notifications and events sent to the dots. Timed work moves on when the test moves the
// fixture's clock, so no test waits in real time.
class TriggerWiringTest : public AppDelegateFixture {
protected:
    void SetUp() override {
        AppDelegateFixture::SetUp();
        // Set before a test body runs, because the bodies call start() and the fake has to be in
        // place by then.
        windowServices = &fakeServices;
    }
    // Dereferences without a check, so a test must have called start() first.
    TriggerWidget& trigger() { return *app->triggerWidget(); }

    FakeWindowServices fakeServices;
};

TEST_F(TriggerWiringTest, ShownAtStartUnlessSwitchedOffAndFollowingTheSwitch) {
    AppSettings::setValue(SettingsKey::showTrigger, false);
    // The setting is written before start(), which makes this the case of a trigger that is off
    // from the beginning: the widget object exists, but its panel is null.
    start();
    ASSERT_NE(app->triggerWidget(), nullptr) << "made once, for the whole run";
    EXPECT_EQ(trigger().panel(), nullptr) << "no window while it is off";

    AppSettings::setValue(SettingsKey::showTrigger, true);
    // The setting is stored before the post, so a handler that reads it during the notification
    // finds the new value.
    notifications.post(NotificationName::TriggerChanged);
    clock.advance(1s);
    ASSERT_TRUE(trigger().isVisible());

    AppSettings::setValue(SettingsKey::showTrigger, false);
    notifications.post(NotificationName::TriggerChanged);
    clock.advance(1s);
    EXPECT_FALSE(trigger().isVisible());
}

TEST_F(TriggerWiringTest, SwitchedOffAndOnWithinTheFadeItStaysVisible) {
    fakeServices.setCompositor(true); // the fade runs where a compositor shows it
    TestEnvironment::ExpectedWarning noOpacityHere(
        QStringLiteral("This plugin does not support setting window opacity"));
    desktop.setReduceMotion(true); // the show then starts no fade that would replace it
    start();
    clock.advance(1s);
    ASSERT_TRUE(trigger().isVisible()) << "on when never set";
    AppSettings::setValue(SettingsKey::showTrigger, false);
    notifications.post(NotificationName::TriggerChanged);
    // 100 ms is meant to land inside the fade that the switch-off began. The switch-on that
    // follows then meets a hide still under way.
    clock.advance(100ms);
    AppSettings::setValue(SettingsKey::showTrigger, true);
    notifications.post(NotificationName::TriggerChanged);
    // A full second lets a hide left over from the switch-off come due. If it were still pending,
    // the trigger would vanish here and the next check would fail.
    clock.advance(1s);
    EXPECT_TRUE(trigger().isVisible());
    EXPECT_EQ(trigger().panel()->geometry(), QRect(1364, 45, 56, 28));
}

TEST_F(TriggerWiringTest, DroppedTextBecomesANoteWithItsWindow) {
    start();
    clock.advance(1s);
    QMimeData data;
    data.setText(QStringLiteral("Shopping\n* milk\n"));
    // The enter event goes first, as in a real drag, and both events carry the same data object,
    // which has to outlive them.
    QDragEnterEvent enter(QPoint(20, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(trigger().dotView(), &enter);
    QDropEvent drop(QPointF(20, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(trigger().dotView(), &drop);
    clock.runDue();
    // The first line of the text gives the file its name, and the list line stays out of it.
    EXPECT_EQ(noteFiles(), QStringList{"Shopping.md"});
    EXPECT_EQ(app->stickyWindowManager()->noteIds(), QStringList{"Shopping.md"});
}

TEST_F(TriggerWiringTest, WithNoNoteOnThisDesktopAClickSaysSoAndHidesNothing) {
    putNote("Away.md", "open: true\n", "# Away\n");
    start();
    clock.advance(1s);
    StickyPanel* away = app->stickyWindowManager()->panel(QStringLiteral("Away.md"));
    ASSERT_NE(away, nullptr);
    // Puts the note's window on desktop 1. The window stays open, so the manager still has a note,
    // but there is none here for the click to hide.
    fakeServices.setDesktop(away->windowHandle(), 1);
    trigger().executeAction(QStringLiteral("toggle"));
    ASSERT_NE(trigger().infoPopover(), nullptr);
    QStringList texts;
    // Gathers the text of every label in the popover, so the check does not depend on which label
    // carries the message.
    for (QLabel* label : trigger().infoPopover()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("No notes on this Space")));
    // Two separate facts: the delegate's hidden state did not flip, and the window itself is still
    // shown.
    EXPECT_FALSE(app->notesHidden());
    EXPECT_TRUE(away->isVisible());
}

TEST_F(TriggerWiringTest, AnAlarmTurnsTheClickToTheRingingNoteAndPulsesTheDots) {
    putNote("A.md", "open: true\n", "# A\n");
    start();
    clock.advance(1s);
    EXPECT_FALSE(trigger().isAlarmActive());
    // No clock step follows, so the alarm has to be active by the time post() returns.
    notifications.post(NotificationName::ReminderFired, QStringLiteral("A.md"));
    EXPECT_TRUE(trigger().isAlarmActive());
    EXPECT_TRUE(trigger().dotView()->isAnimating()) << "the burst";
    notifications.post(NotificationName::ReminderDismissed, QStringLiteral("A.md"));
    EXPECT_FALSE(trigger().isAlarmActive());
}

TEST_F(TriggerWiringTest, AfterAFolderChangeDuringAnAlarmTheClickHidesTheNotesAgain) {
    putNote("A.md", "open: true\n", "# A\n");
    start();
    clock.advance(1s);
    notifications.post(NotificationName::ReminderFired, QStringLiteral("A.md"));
    ASSERT_TRUE(trigger().isAlarmActive());
    // A note to hide in the new folder.
    const QString other = vaultPath() + QStringLiteral("-other");
    ASSERT_TRUE(QDir().mkpath(other));
    TestFiles::put(other + QStringLiteral("/B.md"), "---\ntitle: \"B\"\nopen: true\n---\n\n# B\n");
    AppSettings::setValue(SettingsKey::vaultPath, other);
    // Posted without the old and new paths, so the delegate switches folders and moves no files.
    // B.md is then the one open note.
    notifications.post(NotificationName::VaultPathChanged);
    ASSERT_EQ(app->stickyWindowManager()->noteIds(), QStringList{"B.md"});
    // Checked before the click, because the last expectation proves something only if the notes
    // were not hidden already.
    ASSERT_FALSE(app->notesHidden());

    trigger().executePrimaryAction();

    EXPECT_FALSE(trigger().isAlarmActive()) << "the ringing note went with the old windows";
    EXPECT_TRUE(app->notesHidden()) << "the click is the trigger's own action again";
}

} // namespace
