/*
 * Drives the manager through reminders, focus flashes and alarm previews and checks what reaches
 * the screen, the log, the settings and the disk. A test writes a note file, opens the store or
 * shows the note, calls the manager, and lets time pass with advance() and pending work finish
 * with settle(). It then reads the halo, the prior state and the flashes through presentation().
 * Observers registered in SetUp() collect pulses and dismissals, so a test can check which note
 * was named and how often.
 */
#include "WindowsTestSupport.h"

#include "noteview/AlarmHaloWindow.h"
#include "windows/ReminderPresentation.h"

namespace {

using namespace std::chrono_literals;

class ReminderPresentationTest : public WindowsFixture {
protected:
    // In force for each test of the class, from before SetUp() on. Qt prints this warning when a
    // window's opacity is set on a platform plugin that cannot do it.
    TestEnvironment::ExpectedWarning opacity{
        QStringLiteral("This plugin does not support setting window opacity")};
    const ReminderPresentation& presentation() const { return manager->reminderPresentation(); }
    // A 280 × 200 panel gives a halo of 392 × 312. The base is geometry(), Qt's rectangle with y
    // down, not frame(), whose y points up.
    QRect expectedHalo(const StickyPanel& panel) const {
        return panel.geometry().adjusted(-56, -56, 56, 56);
    }
    QStringList posted(const QString& name) {
        QStringList objects;
        for (const Notification& n : m_posted) {
            if (n.name == name)
                objects << n.object;
        }
        return objects;
    }
    void SetUp() override {
        WindowsFixture::SetUp();
        for (const QString& name :
             {NotificationName::ReminderPulse, NotificationName::ReminderDismissed}) {
            // The tokens live as long as the fixture. Members are destroyed in reverse order of
            // declaration, so they go before m_posted, which the callbacks append to.
            m_tokens.push_back(
                center.addObserver(name, [this](const Notification& n) { m_posted << n; }));
        }
    }

private:
    QList<Notification> m_posted;
    std::vector<NotificationCenter::Token> m_tokens;
};

const QString due = QStringLiteral("Due.md");

TEST_F(ReminderPresentationTest, ADueReminderShowsAClosedCollapsedNoteExpandedAboveWithOneHalo) {
    writeNote(due, frameLines(100, 300, 280, 200) + "collapsed: true\n");
    openStore();
    manager->raiseForReminder(note(due));
    settle();
    advance(200ms); // the expand
    StickyPanel* panel = manager->panel(due);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(windows.callCount(QStringLiteral("activate")), 0);
    EXPECT_FALSE(manager->isCollapsed(due));
    EXPECT_EQ(panel->frame(), QRectF(100, 300, 280, 200));
    EXPECT_TRUE(windows.isAbove(panel->windowHandle()));
    EXPECT_TRUE(manager->viewModel(due)->isAlarming());
    EXPECT_TRUE(manager->alarmingNoteIds.contains(due));
    AlarmHaloWindow* halo = presentation().halo(due);
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(halo->geometry(), expectedHalo(*panel));
    EXPECT_TRUE(halo->view().parameters().run.isSustained());
    ASSERT_TRUE(presentation().reminderPriorState().contains(due));
    // The record holds the state from before the raise, so it says collapsed although
    // isCollapsed() above is already false.
    EXPECT_TRUE(presentation().reminderPriorState().value(due).wasCollapsed);

    // Again while it rings: the same halo, the first record.
    manager->raiseForReminder(note(due));
    settle();
    EXPECT_EQ(presentation().halo(due), halo);
    // By now the note is expanded; a record taken afresh on the second raise would say false here.
    EXPECT_TRUE(presentation().reminderPriorState().value(due).wasCollapsed);

    // A resize keeps it 56 larger on every side.
    windowSystemMoves(*panel, QRectF(100, 300, 400, 260));
    EXPECT_EQ(halo->geometry(), expectedHalo(*panel));
}

// Hiding is undone for the other note too, not just for the ringing one, while the record still
// tells that the note was hidden before.
TEST_F(ReminderPresentationTest, ARingingNoteBringsHiddenNotesBack) {
    writeNote(due, frameLines(100, 300, 280, 200) + "open: true\n");
    writeNote(QStringLiteral("Other.md"), frameLines(500, 300, 280, 200) + "open: true\n");
    show(due);
    show(QStringLiteral("Other.md"));
    manager->hideAllNotesInstantly();
    ASSERT_TRUE(manager->notesHidden());
    manager->raiseForReminder(note(due));
    advance(200ms);
    EXPECT_FALSE(manager->notesHidden());
    EXPECT_FALSE(manager->panel(QStringLiteral("Other.md"))->isHiddenByManager);
    EXPECT_TRUE(presentation().reminderPriorState().value(due).wasHidden);
}

TEST_F(ReminderPresentationTest, DismissalFadesTheHaloAndSavesTheNoteExpanded) {
    writeNote(due, frameLines(100, 300, 280, 200) + "open: true\ncollapsed: true\n");
    show(due);
    manager->raiseForReminder(note(due));
    settle();
    advance(200ms); // the expand
    // A QPointer turns null when the window is deleted, so the halo can be followed after
    // presentation() has let go of it.
    QPointer<AlarmHaloWindow> halo = presentation().halo(due);
    // Drops the writes counted so far, so the single write expected below belongs to the
    // dismissal.
    writes->reset();
    manager->restoreAfterReminder(due);
    EXPECT_EQ(presentation().halo(due), nullptr);
    EXPECT_FALSE(manager->viewModel(due)->isAlarming());
    ASSERT_TRUE(halo);
    EXPECT_TRUE(halo->isFadingOut());
    advance(650ms);
    settle();
    EXPECT_FALSE(halo);
    EXPECT_TRUE(presentation().reminderPriorState().isEmpty());
    const Note saved = onDisk(due);
    // The file said collapsed before the reminder. What gets saved is the expanded state, not the
    // recorded prior one.
    EXPECT_FALSE(saved.isCollapsed);
    EXPECT_EQ(frameOf(saved), QRectF(100, 300, 280, 200));
    EXPECT_EQ(writes->writesOf(due), 1);
    EXPECT_FALSE(manager->isCollapsed(due));
}

TEST_F(ReminderPresentationTest, ClosingARingingNoteDropsItsHaloAndPostsTheDismissal) {
    writeNote(due, frameLines(100, 300, 280, 200) + "open: true\n");
    show(due);
    manager->raiseForReminder(note(due));
    settle();
    manager->closeWindow(due);
    settle();
    EXPECT_EQ(presentation().halo(due), nullptr);
    EXPECT_EQ(posted(NotificationName::ReminderDismissed), QStringList{due});
}

TEST_F(ReminderPresentationTest,
       AFocusFlashLivesOnePointFourSecondsAndBouncesUnlessMotionIsReduced) {
    writeNote(due, frameLines(100, 300, 280, 200) + "open: true\n");
    show(due);
    manager->flashFocus(due);
    manager->flashFocus(due); // right after another: two halos overlap
    EXPECT_EQ(presentation().flashCount(), 2);
    EXPECT_TRUE(lastLogLines(1).endsWith(QStringLiteral("[alarm] focus flash on Due.md")));
    EXPECT_TRUE(presentation().isBouncing(due));
    // The bounce lasts 0.5 s, as the TapBounce test shows, so it is over by now.
    advance(600ms);
    EXPECT_FALSE(presentation().isBouncing(due));
    advance(700ms);
    // 1300 ms in, both flashes are still alive; the next 150 ms bring it to 1450, past their 1.4
    // s.
    EXPECT_EQ(presentation().flashCount(), 2);
    advance(150ms);
    settle();
    EXPECT_EQ(presentation().flashCount(), 0);
    EXPECT_EQ(presentation().halo(due), nullptr) << "a flash keeps its halo to itself";

    desktop.setReduceMotion(true);
    manager->flashFocus(due);
    EXPECT_EQ(presentation().flashCount(), 1);
    EXPECT_FALSE(presentation().isBouncing(due));
}

// The alarm takes precedence: a flash on a ringing note is not even counted. An id without a note
// is ignored the same way.
TEST_F(ReminderPresentationTest, AFocusFlashOnARingingNoteDoesNothing) {
    writeNote(due, frameLines(100, 300, 280, 200) + "open: true\n");
    show(due);
    manager->raiseForReminder(note(due));
    manager->flashFocus(due);
    EXPECT_EQ(presentation().flashCount(), 0);
    manager->flashFocus(QStringLiteral("Nothing.md"));
    EXPECT_EQ(presentation().flashCount(), 0);
}

// The argument is the time in seconds within a bounce of 0.5 s: the keys at 0.28, 0.6 and 0.8 of
// it fall at 0.14, 0.3 and 0.4 s. After 0.5 s the scale stays 1, so a late tick leaves the note at
// its real size.
TEST(TapBounce, ScalesThroughItsKeysAndEndsAtOne) {
    EXPECT_DOUBLE_EQ(TapBounce::scale(0), 1.0);
    EXPECT_DOUBLE_EQ(TapBounce::scale(0.28 * 0.5), 0.96);
    EXPECT_DOUBLE_EQ(TapBounce::scale(0.6 * 0.5), 1.0);
    EXPECT_DOUBLE_EQ(TapBounce::scale(0.8 * 0.5), 0.985);
    EXPECT_DOUBLE_EQ(TapBounce::scale(0.5), 1.0);
    EXPECT_DOUBLE_EQ(TapBounce::scale(2), 1.0);
    // Eased out into the first key: past the halfway value at half the segment.
    EXPECT_LT(TapBounce::scale(0.07), 0.98);
}

TEST_F(ReminderPresentationTest, APreviewRingsForItsSecondsWithAPulseEachSecond) {
    writeNote(due, frameLines(100, 300, 280, 200) + "open: true\n");
    show(due);
    manager->previewAlarm(AlarmHaloStyle::rings, 6, std::nullopt);
    EXPECT_EQ(AppSettings::value(SettingsKey::alarmHaloStyle).toString(), QStringLiteral("rings"));
    EXPECT_TRUE(
        lastLogLines(1).endsWith(QStringLiteral("[alarm] preview alarm: style=rings for 6s")));
    ASSERT_NE(presentation().halo(due), nullptr);
    EXPECT_EQ(presentation().halo(due)->view().parameters().style, AlarmHaloStyle::rings);
    EXPECT_TRUE(manager->viewModel(due)->isAlarming());
    // The first pulse comes at once, the next at 1, 2 and 3 s, which makes four after 3000 ms.
    EXPECT_EQ(posted(NotificationName::ReminderPulse).size(), 1);
    advance(3000ms);
    EXPECT_EQ(posted(NotificationName::ReminderPulse).size(), 4);
    advance(3000ms);
    EXPECT_EQ(presentation().halo(due), nullptr);
    EXPECT_FALSE(manager->viewModel(due)->isAlarming());
    const qsizetype pulses = posted(NotificationName::ReminderPulse).size();
    // Pulses at 0 to 5 s make six. One at 6 s would coincide with the end of the preview, so the
    // exact count is left open.
    EXPECT_GE(pulses, 6);
    advance(3000ms);
    EXPECT_EQ(posted(NotificationName::ReminderPulse).size(), pulses) << "the pulse stops";
}

TEST_F(ReminderPresentationTest, AHalfSecondPreviewSaysZeroSecondsAndEndsAtHalfASecond) {
    writeNote(due, frameLines(100, 300, 280, 200) + "open: true\n");
    show(due);
    manager->previewAlarm(std::nullopt, 0.5, due);
    // The log shows whole seconds, but the preview keeps the fraction: the halo is there at 400 ms
    // and gone at 550.
    EXPECT_TRUE(lastLogLines(1).endsWith(QStringLiteral("for 0s")));
    advance(400ms);
    EXPECT_NE(presentation().halo(due), nullptr);
    advance(150ms);
    EXPECT_EQ(presentation().halo(due), nullptr);
}

TEST_F(ReminderPresentationTest, APreviewWithoutAnOpenNoteOnlyStoresTheStyle) {
    openStore();
    manager->previewAlarm(AlarmHaloStyle::bloom, 3, std::nullopt);
    EXPECT_TRUE(lastLogLines(1).endsWith(
        QStringLiteral("[alarm] preview alarm: no open note to show it on")));
    EXPECT_EQ(AppSettings::value(SettingsKey::alarmHaloStyle).toString(), QStringLiteral("bloom"));
    EXPECT_TRUE(posted(NotificationName::ReminderPulse).isEmpty());
}

TEST_F(ReminderPresentationTest, DeletingANoteWithoutReminderPostsNoDismissal) {
    writeNote(due, frameLines(100, 300, 280, 200) + "open: true\n");
    show(due);
    manager->deleteNote(manager->viewModel(due)->snapshot());
    advance(500ms);
    // Unlike the closing of a ringing note above, removing one that never rang must not report a
    // dismissal.
    EXPECT_TRUE(posted(NotificationName::ReminderDismissed).isEmpty());
}

} // namespace
