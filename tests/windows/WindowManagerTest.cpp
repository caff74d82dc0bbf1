/*
 * Follows notes from their files to windows and back. Most tests write a note file, open the
 * store, show the note and then compare the panel, the manager's records and the file on disk.
 * Frames count y upwards from the bottom, while Qt geometry counts downwards, so the two differ
 * for the same window. A panel may differ from its file on purpose, when it is collapsed,
 * enlarged, shrunk or moved onto a screen, and much of the code here pins down when such a
 * difference may reach the file. Counted writes catch saves that change nothing.
 */
#include "WindowsTestSupport.h"

#include <QTest>

namespace {

using namespace std::chrono_literals;

class WindowManagerTest : public WindowsFixture {};

// ---- Opening ----

TEST_F(WindowManagerTest, AStoredFrameOpensWhereItsFileSaysAndTheOpenFlagIsWrittenOnce) {
    writeNote(QStringLiteral("Plan.md"), frameLines(100, 300, 280, 200) + "open: true\n");
    openStore();
    StickyPanel& panel = show(QStringLiteral("Plan.md"));
    EXPECT_EQ(panel.frame(), QRectF(100, 300, 280, 200));
    // The top edge is at 300 + 200 = 500 from the bottom, which is 900 - 500 = 400 from the top.
    EXPECT_EQ(panel.geometry(), QRect(100, 400, 280, 200)); // y down, from the top of 900
    // The file already says open, and showing the note still costs exactly one write, not one for
    // the flag and another for the frame.
    EXPECT_EQ(writes->writesOf(QStringLiteral("Plan.md")), 1);
    EXPECT_TRUE(onDisk(QStringLiteral("Plan.md")).isOpen);
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Plan"));
    EXPECT_EQ(panel.accessibleName(), QStringLiteral("Sticky note: Plan"));
    QWindow* window = panel.windowHandle();
    EXPECT_TRUE(windows.skipsTaskbar(window));
    EXPECT_TRUE(windows.isAbove(window)); // every note floats while float-on-top is on
    EXPECT_EQ(windows.desktopOf(window), 0xFFFFFFFFu);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(windows.callCount(QStringLiteral("activate"), window), 1);
    EXPECT_EQ(panel.content()->geometry(), panel.rect());
}

TEST_F(WindowManagerTest, ACollapsedNoteOpensAsItsStripAndKeepsItsSizeToExpandTo) {
    writeNote(QStringLiteral("Strip.md"),
              frameLines(10, 20, 300, 400) + "open: true\ncollapsed: true\n");
    openStore();
    StickyPanel& panel = show(QStringLiteral("Strip.md"));
    // Collapsing keeps the top edge: it lies at 20 + 400 = 420, so a strip 22 high starts at 398.
    // In Qt's direction the same edge is 900 - 420 = 480.
    EXPECT_EQ(panel.frame(), QRectF(10, 398, 300, 22));
    EXPECT_EQ(panel.geometry().topLeft(), QPoint(10, 480));
    // The panel now has the strip's height, so the full size has to be remembered elsewhere or
    // expanding and saving would lose it.
    EXPECT_EQ(manager->expandedSizes.value(QStringLiteral("Strip.md")), QSizeF(300, 400));
    EXPECT_FALSE(panel.isResizable());
    EXPECT_EQ(panel.minimumFrameSize(), QSizeF(150, 22));
    EXPECT_TRUE(manager->viewModel(QStringLiteral("Strip.md"))->isCollapsed());
    // The file keeps the expanded frame next to its collapsed flag; writing the strip's height of
    // 22 would destroy the note's real size.
    EXPECT_EQ(frameOf(onDisk(QStringLiteral("Strip.md"))), QRectF(10, 20, 300, 400));
}

TEST_F(WindowManagerTest, ASmallStoredSizeOpensAtTheMinimumAndTheFileKeepsItUntilAFrameSave) {
    writeNote(QStringLiteral("Small.md"), frameLines(100, 300, 100, 50) + "open: true\n");
    openStore();
    StickyPanel& panel = show(QStringLiteral("Small.md"));
    // Each side is raised to its minimum separately, 100 to 150 and 50 to 100, and the lower left
    // corner stays where it was.
    EXPECT_EQ(panel.frame(), QRectF(100, 300, 150, 100));
    EXPECT_EQ(frameOf(onDisk(QStringLiteral("Small.md"))), QRectF(100, 300, 100, 50));
    // Opening alone leaves the small size in the file. Only an explicit save of the window state
    // replaces it with the frame on screen.
    manager->saveWindowState(QStringLiteral("Small.md"));
    EXPECT_EQ(frameOf(onDisk(QStringLiteral("Small.md"))), QRectF(100, 300, 150, 100));
}

TEST_F(WindowManagerTest, NotesWithoutAFrameAreCentredAndCascadedWithoutWritingAFrame) {
    writeNote(QStringLiteral("One.md"), "open: true\n");
    writeNote(QStringLiteral("Two.md"), "open: true\n");
    openStore();
    // Centred horizontally this is (1440 - 280) / 2 = 580. The second note is shifted by 25 to the
    // right and 25 down, which is a smaller y here.
    EXPECT_EQ(show(QStringLiteral("One.md")).frame(), QRectF(580, 338, 280, 200));
    EXPECT_EQ(show(QStringLiteral("Two.md")).frame(), QRectF(605, 313, 280, 200));
    for (const QString& name : {QStringLiteral("One.md"), QStringLiteral("Two.md")}) {
        // The place was chosen by the app and not by the user, so the one write for the open flag
        // must not carry a position.
        EXPECT_FALSE(fileOf(name).contains("position_x")) << name.toStdString();
        EXPECT_EQ(writes->writesOf(name), 1);
    }
}

TEST_F(WindowManagerTest, TheDefaultNoteSizeSettingSizesANoteWithoutOne) {
    AppSettings::setValue(SettingsKey::defaultNoteSize, QStringLiteral("320x240"));
    writeNote(QStringLiteral("Sized.md"), "open: true\n");
    openStore();
    EXPECT_EQ(show(QStringLiteral("Sized.md")).frame().size(), QSizeF(320, 240));
    // A value that is not width x height falls back to 280 by 200 instead of giving an empty or
    // partial size.
    AppSettings::setValue(SettingsKey::defaultNoteSize, QStringLiteral("wide"));
    writeNote(QStringLiteral("Plain.md"), "open: true\n");
    openStore();
    EXPECT_EQ(show(QStringLiteral("Plain.md")).frame().size(), QSizeF(280, 200));
}

TEST_F(WindowManagerTest, ANoteStoredOffEveryScreenIsCentredAndItsFileKeepsThePosition) {
    writeNote(QStringLiteral("Away.md"), frameLines(5000, 5000, 280, 200) + "open: true\n");
    openStore();
    StickyPanel& panel = show(QStringLiteral("Away.md"));
    EXPECT_EQ(panel.frame(), QRectF(580, 338, 280, 200));
    // The record holds the top left corner, 338 + 200 = 538, because a resize from below or a
    // collapse leaves that point alone. It is how a later frame is recognised as still being at
    // the rescue spot.
    EXPECT_EQ(manager->rescuedPlacements().topLeftById.value(QStringLiteral("Away.md")),
              QPointF(580, 538));

    // A resize at the spot keeps the stored top edge; the file keeps its position.
    windowSystemMoves(panel, QRectF(580, 388, 280, 150));
    // The panel's top is still 388 + 150 = 538, so only the size is new. The stored top edge was
    // 5000 + 200 = 5200, and with a height of 150 the file's y becomes 5050.
    EXPECT_EQ(frameOf(onDisk(QStringLiteral("Away.md"))), QRectF(5000, 5050, 280, 150));
    // Moved by one point: the real frame from now on.
    windowSystemMoves(panel, QRectF(581, 388, 280, 150));
    EXPECT_EQ(frameOf(onDisk(QStringLiteral("Away.md"))), QRectF(581, 388, 280, 150));
    // Once the user has chosen a place the record must go, or later saves would bring the far-off
    // position back.
    EXPECT_TRUE(manager->rescuedPlacements().topLeftById.isEmpty());
}

TEST_F(WindowManagerTest, AHugeStoredSizeIsKeptWithinTheScreensAndTheFileUntilAFrameSave) {
    writeNote(QStringLiteral("Huge.md"), frameLines(100, 300, 100000, 200) + "open: true\n");
    openStore();
    StickyPanel& panel = show(QStringLiteral("Huge.md"));
    // Only the width is cut to the screen's 1440; position and height are fine and stay as stored.
    EXPECT_EQ(panel.frame(), QRectF(100, 300, 1440, 200));
    EXPECT_EQ(frameOf(onDisk(QStringLiteral("Huge.md"))), QRectF(100, 300, 100000, 200));
    // A move saves the whole frame, so from here on the file has the limited width as well.
    windowSystemMoves(panel, QRectF(100, 310, 1440, 200));
    EXPECT_EQ(frameOf(onDisk(QStringLiteral("Huge.md"))), QRectF(100, 310, 1440, 200));
}

TEST_F(WindowManagerTest, ShowingANoteThatHasAPanelBringsItForwardUnchanged) {
    writeNote(QStringLiteral("Plan.md"), frameLines(100, 300, 280, 200) + "open: true\n");
    openStore();
    StickyPanel& panel = show(QStringLiteral("Plan.md"));
    // A copy that differs in title, colour and position shows whether anything from the argument
    // leaks into the open note. The panel and its view model are the truth while the note is open,
    // and the argument serves only to find them.
    Note other = note(QStringLiteral("Plan.md"));
    other.title = QStringLiteral("Something else");
    other.color = NoteColor::blue;
    other.position = NotePoint{700, 100};
    writes->reset();
    manager->showWindow(other);
    settle();
    EXPECT_EQ(manager->panel(QStringLiteral("Plan.md")), &panel);
    EXPECT_EQ(panel.frame(), QRectF(100, 300, 280, 200));
    EXPECT_EQ(manager->viewModel(QStringLiteral("Plan.md"))->color(), NoteColor::yellow);
    EXPECT_EQ(writes->writesOf(QStringLiteral("Plan.md")), 0);
    // One activation from the first showing and one from the second.
    EXPECT_EQ(windows.callCount(QStringLiteral("activate"), panel.windowHandle()), 2);
}

TEST_F(WindowManagerTest, ShowingWithoutFocusNeverActivates) {
    // The file has no open line, so the flag checked at the end can only come from showing the
    // note.
    writeNote(QStringLiteral("Quiet.md"), frameLines(100, 300, 280, 200));
    openStore();
    manager->showWindowWithoutFocus(note(QStringLiteral("Quiet.md")));
    settle();
    StickyPanel* panel = manager->panel(QStringLiteral("Quiet.md"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // Counted over all windows, not just this one, so that activating some other window would fail
    // too.
    EXPECT_EQ(windows.callCount(QStringLiteral("activate")), 0);
    EXPECT_EQ(windows.callCount(QStringLiteral("showWithoutActivating"), panel->windowHandle()), 1);
    EXPECT_TRUE(onDisk(QStringLiteral("Quiet.md")).isOpen);
}

TEST_F(WindowManagerTest, RestoringTheSessionShowsEveryOpenNoteAndWritesEachOnce) {
    writeNote(QStringLiteral("A.md"), frameLines(100, 300, 280, 200) + "open: true\n");
    writeNote(QStringLiteral("B.md"), frameLines(500, 300, 280, 200) + "open: true\n");
    writeNote(QStringLiteral("Closed.md"), frameLines(900, 300, 280, 200) + "open: false\n");
    openStore();
    manager->restoreSession();
    settle();
    // The closed note gets neither a panel nor a write. One write for each open note shows that
    // restoring several does not save the earlier ones again.
    EXPECT_EQ(manager->noteIds(), (QList<QString>{"A.md", "B.md"}));
    EXPECT_EQ(writes->writesOf(QStringLiteral("A.md")), 1);
    EXPECT_EQ(writes->writesOf(QStringLiteral("B.md")), 1);
    EXPECT_EQ(writes->writesOf(QStringLiteral("Closed.md")), 0);
}

// ---- Frames reach the files ----

TEST_F(WindowManagerTest, EveryMoveAndResizeWritesTheFrame) {
    writeNote(QStringLiteral("Plan.md"), frameLines(100, 300, 280, 200) + "open: true\n");
    openStore();
    StickyPanel& panel = show(QStringLiteral("Plan.md"));
    // Leaves out the write made by opening, so the counts below belong to the moves alone.
    writes->reset();
    windowSystemMoves(panel, QRectF(140, 260, 280, 200));
    EXPECT_EQ(frameOf(onDisk(QStringLiteral("Plan.md"))), QRectF(140, 260, 280, 200));
    EXPECT_EQ(writes->writesOf(QStringLiteral("Plan.md")), 1);
    windowSystemMoves(panel, QRectF(140, 260, 300, 250));
    EXPECT_EQ(frameOf(onDisk(QStringLiteral("Plan.md"))), QRectF(140, 260, 300, 250));
    // The view model has to follow along with the file, since later text saves start from its
    // snapshot.
    EXPECT_EQ(manager->viewModel(QStringLiteral("Plan.md"))->position(), (NotePoint{140, 260}));
}

TEST_F(WindowManagerTest, AFrameTheAppSetIsWrittenOnceAndItsLateReportIsNoNewChange) {
    writeNote(QStringLiteral("Plan.md"), frameLines(100, 300, 280, 200) + "open: true\n");
    openStore();
    StickyPanel& panel = show(QStringLiteral("Plan.md"));
    writes->reset();
    panel.setFrame(QRectF(200, 300, 280, 200));
    panel.setFrame(QRectF(300, 300, 280, 200));
    // Both frames are written as soon as they are set, before the window system has confirmed
    // either.
    EXPECT_EQ(writes->writesOf(QStringLiteral("Plan.md")), 2);
    // The window manager reports the first one late, then the second.
    windowSystemMoves(panel, QRectF(200, 300, 280, 200));
    // Reports of frames the app asked for must be matched against those requests. Taking the late
    // 200 for a move by the user would write the old place over the newer 300.
    windowSystemMoves(panel, QRectF(300, 300, 280, 200));
    EXPECT_EQ(writes->writesOf(QStringLiteral("Plan.md")), 2);
    EXPECT_EQ(frameOf(onDisk(QStringLiteral("Plan.md"))), QRectF(300, 300, 280, 200));
    // Anything else it reports is a change.
    windowSystemMoves(panel, QRectF(250, 300, 280, 200));
    EXPECT_EQ(writes->writesOf(QStringLiteral("Plan.md")), 3);
}

TEST_F(WindowManagerTest, MovingACollapsedNoteWritesItsExpandedFrameAndTheFlag) {
    writeNote(QStringLiteral("Strip.md"),
              frameLines(100, 278, 300, 400) + "open: true\ncollapsed: true\n");
    openStore();
    StickyPanel& panel = show(QStringLiteral("Strip.md"));
    // The stored top edge is 278 + 400 = 678, and 678 - 22 = 656.
    ASSERT_EQ(panel.frame(), QRectF(100, 656, 300, 22));
    windowSystemMoves(panel, QRectF(40, 678, 300, 22)); // the strip's top edge at 700
    const Note saved = onDisk(QStringLiteral("Strip.md"));
    // The expanded frame hangs from the strip's top edge: 700 - 400 = 300. The width comes from
    // the strip, the height from the remembered size.
    EXPECT_EQ(frameOf(saved), QRectF(40, 300, 300, 400));
    EXPECT_TRUE(saved.isCollapsed);
}

TEST_F(WindowManagerTest, ATextSaveOfACollapsedNoteKeepsItsExpandedFrame) {
    writeNote(QStringLiteral("Strip.md"),
              frameLines(10, 20, 300, 400) + "open: true\ncollapsed: true\n", QStringLiteral("a"));
    openStore();
    show(QStringLiteral("Strip.md"));
    // Taken before the text changes, so the note passed to the save is older than the view model.
    // The file must get the newer text all the same.
    Note edited = manager->viewModel(QStringLiteral("Strip.md"))->snapshot();
    manager->viewModel(QStringLiteral("Strip.md"))->setContent(QStringLiteral("a and b"));
    manager->onSave(QStringLiteral("Strip.md"), edited);
    const Note saved = onDisk(QStringLiteral("Strip.md"));
    EXPECT_EQ(saved.content, QStringLiteral("a and b"));
    EXPECT_EQ(frameOf(saved), QRectF(10, 20, 300, 400));
    EXPECT_TRUE(saved.isCollapsed);
    // The panel is 22 high at this moment; the save must not carry that height into the view model
    // either.
    EXPECT_EQ(manager->viewModel(QStringLiteral("Strip.md"))->size(), (NoteSize{300, 400}));
}

TEST_F(WindowManagerTest, ATextSaveOfARescuedNoteKeepsTheFilesPosition) {
    writeNote(QStringLiteral("Away.md"), frameLines(5000, 5000, 280, 200) + "open: true\n");
    openStore();
    show(QStringLiteral("Away.md"));
    // A text save is no decision about the place, so the rescue spot on screen stays out of the
    // file.
    manager->onSave(QStringLiteral("Away.md"),
                    manager->viewModel(QStringLiteral("Away.md"))->snapshot());
    EXPECT_EQ(frameOf(onDisk(QStringLiteral("Away.md"))), QRectF(5000, 5000, 280, 200));
}

TEST_F(WindowManagerTest, ASaveThatRacedARenameGoesToTheNewName) {
    writeNote(QStringLiteral("Old.md"), frameLines(100, 300, 280, 200) + "open: true\n");
    openStore();
    show(QStringLiteral("Old.md"));
    // This snapshot is from before the rename, like one that a delayed save still holds.
    const Note before = manager->viewModel(QStringLiteral("Old.md"))->snapshot();
    ASSERT_TRUE(manager->onRename(QStringLiteral("Old.md"), QStringLiteral("New")));
    // The id given to the save decides the file. Following the name in the older snapshot would
    // bring Old.md back next to New.md.
    manager->onSave(QStringLiteral("New.md"), before);
    EXPECT_FALSE(QFile::exists(pathOf(QStringLiteral("Old.md"))));
    EXPECT_TRUE(onDisk(QStringLiteral("New.md")).isOpen);
}

// ---- Closing and reopening ----

TEST_F(WindowManagerTest, ClosingACollapsedNoteWritesItClosedAndExpanded) {
    writeNote(QStringLiteral("Strip.md"),
              frameLines(10, 20, 300, 400) + "open: true\ncollapsed: true\n");
    openStore();
    // A QPointer, because the panel is deleted while the test still looks at it; it turns null
    // when that happens.
    QPointer<StickyPanel> panel = &show(QStringLiteral("Strip.md"));
    manager->closeWindow(QStringLiteral("Strip.md"));
    const Note saved = onDisk(QStringLiteral("Strip.md"));
    EXPECT_FALSE(saved.isOpen);
    // Closing drops the collapsed state but saves the expanded frame, 300 by 400, and not the
    // strip.
    EXPECT_FALSE(saved.isCollapsed);
    EXPECT_EQ(frameOf(saved), QRectF(10, 20, 300, 400));
    // The manager forgets the panel at once, while the object itself lives until pending events
    // are handled. That lets a close start from inside the panel's own event handling.
    EXPECT_EQ(manager->panel(QStringLiteral("Strip.md")), nullptr);
    EXPECT_FALSE(manager->expandedSizes.contains(QStringLiteral("Strip.md")));
    settle();
    EXPECT_TRUE(panel.isNull());

    // Shown again: a new panel, expanded.
    StickyPanel& again = show(QStringLiteral("Strip.md"));
    EXPECT_EQ(again.frame(), QRectF(10, 20, 300, 400));
}

TEST_F(WindowManagerTest, ClosingARingingNotePostsItsDismissal) {
    writeNote(QStringLiteral("Ring.md"), frameLines(100, 300, 280, 200) + "open: true\n");
    openStore();
    show(QStringLiteral("Ring.md"));
    QStringList dismissed;
    NotificationCenter::Token token =
        center.addObserver(NotificationName::ReminderDismissed,
                           [&dismissed](const Notification& n) { dismissed << n.object; });
    // Marks the note as ringing directly, so no reminder has to come due.
    manager->alarmingNoteIds.insert(QStringLiteral("Ring.md"));
    manager->closeWindow(QStringLiteral("Ring.md"));
    // Exactly one notice with the note's id, and the mark is gone, so nothing is left ringing for
    // a window that no longer exists.
    EXPECT_EQ(dismissed, QStringList{QStringLiteral("Ring.md")});
    EXPECT_TRUE(manager->alarmingNoteIds.isEmpty());
}

TEST_F(WindowManagerTest, CtrlWClosesTheNoteAndCtrlShiftWDoesNot) {
    writeNote(QStringLiteral("Plan.md"), frameLines(100, 300, 280, 200) + "open: true\n");
    openStore();
    StickyPanel& panel = show(QStringLiteral("Plan.md"));
    // The shortcut needs Ctrl as its only modifier. The two near misses are sent first, since the
    // real one takes the panel away.
    QTest::keyClick(panel.windowHandle(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(panel.windowHandle(), Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
    settle();
    EXPECT_NE(manager->panel(QStringLiteral("Plan.md")), nullptr);
    QTest::keyClick(panel.windowHandle(), Qt::Key_W, Qt::ControlModifier);
    // Checked before events are handled again: the key closes the note directly. From here on the
    // panel reference must not be used.
    EXPECT_EQ(manager->panel(QStringLiteral("Plan.md")), nullptr);
    const Note saved = onDisk(QStringLiteral("Plan.md"));
    EXPECT_FALSE(saved.isOpen);
    EXPECT_FALSE(saved.isCollapsed);
    settle();
}

TEST_F(WindowManagerTest, QuittingSavesEveryNoteOpenAndCollapsedAsItIs) {
    writeNote(QStringLiteral("A.md"), frameLines(100, 300, 280, 200) + "open: true\n",
              QStringLiteral("# A\nwords"));
    writeNote(QStringLiteral("Strip.md"),
              frameLines(500, 300, 300, 400) + "open: true\ncollapsed: true\n",
              QStringLiteral("é👍🏽"));
    openStore();
    manager->restoreSession();
    settle();
    writes->reset();
    manager->closeAllWindows(true);
    EXPECT_TRUE(manager->noteIds().isEmpty());
    // Three lines are one heading and one line for each of the two notes.
    const QString log = lastLogLines(3);
    EXPECT_TRUE(log.contains(QStringLiteral("[save] closeAllWindows(forTermination: true) — 2 "
                                            "window(s)")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[save] saved A.md (9 chars)"))) << log.toStdString();
    // Characters are counted as a reader sees them. The thumb and its skin tone are two code
    // points and four UTF-16 units but one character, so with the accented letter the count is 2.
    EXPECT_TRUE(log.contains(QStringLiteral("[save] saved Strip.md (2 chars)")))
        << log.toStdString();
    EXPECT_EQ(writes->writesOf(QStringLiteral("A.md")), 1);
    const Note strip = onDisk(QStringLiteral("Strip.md"));
    // Quitting differs from closing: both flags stay set, because they are what the next start
    // restores from.
    EXPECT_TRUE(strip.isOpen);
    EXPECT_TRUE(strip.isCollapsed);
    EXPECT_EQ(frameOf(strip), QRectF(500, 300, 300, 400));
    settle();

    // The next start shows them as they were.
    openStore();
    manager->restoreSession();
    settle();
    EXPECT_EQ(manager->panel(QStringLiteral("Strip.md"))->frame(), QRectF(500, 678, 300, 22));
    EXPECT_EQ(manager->panel(QStringLiteral("A.md"))->frame(), QRectF(100, 300, 280, 200));
}

TEST_F(WindowManagerTest, ClosingAllForAFolderMoveWritesTheNotesClosed) {
    writeNote(QStringLiteral("Strip.md"),
              frameLines(500, 300, 300, 400) + "open: true\ncollapsed: true\n");
    openStore();
    show(QStringLiteral("Strip.md"));
    // Without termination the notes are closed as if by hand: neither open nor collapsed in the
    // file.
    manager->closeAllWindows(false);
    EXPECT_TRUE(lastLogLines(2).contains(
        QStringLiteral("closeAllWindows(forTermination: false) — 1 window(s)")));
    const Note saved = onDisk(QStringLiteral("Strip.md"));
    EXPECT_FALSE(saved.isOpen);
    EXPECT_FALSE(saved.isCollapsed);
}

// ---- Deleting ----

TEST_F(WindowManagerTest, DeletingANoteClosesItsWindowAndTrashesItsFile) {
    writeNote(QStringLiteral("Gone.md"),
              frameLines(100, 300, 280, 200) + "open: true\n" + "reminder: 2026-12-01T08:30:00Z\n");
    openStore();
    show(QStringLiteral("Gone.md"));
    QStringList dismissed;
    NotificationCenter::Token token =
        center.addObserver(NotificationName::ReminderDismissed,
                           [&dismissed](const Notification& n) { dismissed << n.object; });
    // The file carries a reminder, so deleting the note has to announce the dismissal even though
    // it was not ringing.
    manager->deleteNote(manager->viewModel(QStringLiteral("Gone.md"))->snapshot());
    advance(std::chrono::milliseconds(500)); // past the puff
    EXPECT_EQ(manager->panel(QStringLiteral("Gone.md")), nullptr);
    EXPECT_FALSE(QFile::exists(pathOf(QStringLiteral("Gone.md"))));
    // The file is out of the folder, but the store can still bring the note back.
    EXPECT_TRUE(store->canUndoDelete());
    EXPECT_EQ(dismissed, QStringList{QStringLiteral("Gone.md")});
    settle();
}

TEST_F(WindowManagerTest, ANoteTheStoreNoLongerHasIsNotWrittenBackWhenItsWindowGoes) {
    writeNote(QStringLiteral("Gone.md"), frameLines(100, 300, 280, 200) + "open: true\n");
    openStore();
    show(QStringLiteral("Gone.md"));
    const Note note = manager->viewModel(QStringLiteral("Gone.md"))->snapshot();
    // Deletes behind the manager's back, so the window is still open while its file is already
    // gone.
    store->deleteNote(note);
    ASSERT_FALSE(QFile::exists(pathOf(QStringLiteral("Gone.md"))));
    // Reset only after the store's own work, so that a single write by the closing window would be
    // counted.
    writes->reset();
    // Closing a window normally saves its note. Here that would create the file anew and undo the
    // deletion.
    manager->deleteNote(note);
    advance(std::chrono::milliseconds(500)); // past the puff
    EXPECT_EQ(manager->panel(QStringLiteral("Gone.md")), nullptr);
    EXPECT_FALSE(QFile::exists(pathOf(QStringLiteral("Gone.md"))));
    EXPECT_EQ(writes->writesOf(QStringLiteral("Gone.md")), 0);
    settle();
}

// ---- Renames ----

TEST_F(WindowManagerTest, ARenameMovesEveryRecordAndTheLaterCallsFollow) {
    // Far off the screen and collapsed, so the note has an entry in both the rescue and the
    // expanded size records; the ringing mark and the dots rectangle are added by hand.
    writeNote(QStringLiteral("Old.md"),
              frameLines(5000, 5000, 280, 200) + "open: true\ncollapsed: true\n");
    openStore();
    StickyPanel& panel = show(QStringLiteral("Old.md"));
    manager->alarmingNoteIds.insert(QStringLiteral("Old.md"));
    StickyPanelDots::dotsRectByNoteId.insert(QStringLiteral("Old.md"), QRectF(200, 0, 48, 22));
    const std::optional<Note> renamed =
        manager->onRename(QStringLiteral("Old.md"), QStringLiteral("Fresh"));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->filename, QStringLiteral("Fresh.md"));
    // The same panel object moves to the new key. Closing and reopening it would lose focus and
    // unsaved state.
    EXPECT_EQ(manager->panel(QStringLiteral("Fresh.md")), &panel);
    EXPECT_EQ(panel.noteId, QStringLiteral("Fresh.md"));
    EXPECT_EQ(manager->noteIds(), QList<QString>{QStringLiteral("Fresh.md")});
    EXPECT_TRUE(manager->expandedSizes.contains(QStringLiteral("Fresh.md")));
    EXPECT_TRUE(manager->alarmingNoteIds.contains(QStringLiteral("Fresh.md")));
    EXPECT_TRUE(manager->rescuedPlacements().topLeftById.contains(QStringLiteral("Fresh.md")));
    EXPECT_TRUE(StickyPanelDots::dotsRectByNoteId.contains(QStringLiteral("Fresh.md")));
    // The old key must be gone as well, or a later note named Old.md would inherit this rectangle.
    EXPECT_FALSE(StickyPanelDots::dotsRectByNoteId.contains(QStringLiteral("Old.md")));
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Fresh"));
    EXPECT_EQ(panel.accessibleName(), QStringLiteral("Sticky note: Fresh"));

    // The view's close acts on the new name.
    manager->alarmingNoteIds.clear();
    auto* view = qobject_cast<StickyNoteView*>(panel.content());
    ASSERT_NE(view, nullptr);
    // The view was built under the old name. Its callback has to look up the present one, or
    // Fresh.md would stay marked as open.
    view->callbacks().onClose();
    EXPECT_FALSE(onDisk(QStringLiteral("Fresh.md")).isOpen);
    settle();
}

TEST_F(WindowManagerTest, TheViewsShareFindsTheNoteInTheStoresFolder) {
    writeNote(QStringLiteral("Shared.md"), frameLines(100, 300, 280, 200) + "open: true\n");
    openStore();
    StickyPanel& panel = show(QStringLiteral("Shared.md"));
    // The setting now points somewhere else, so the check below can pass only if the folder comes
    // from the store.
    AppSettings::setValue(SettingsKey::vaultPath, QStringLiteral("/elsewhere"));
    auto* view = qobject_cast<StickyNoteView*>(panel.content());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->shareServices().vaultFolder);
    EXPECT_EQ(view->shareServices().vaultFolder(), store->currentVault()->path);
}

TEST_F(WindowManagerTest, ARefusedRenameChangesNothing) {
    writeNote(QStringLiteral("Old.md"), frameLines(100, 300, 280, 200) + "open: true\n");
    openStore();
    show(QStringLiteral("Old.md"));
    // Nothing usable as a file name is left of these slashes. The result is empty, which callers
    // have to check before using the renamed note.
    EXPECT_FALSE(manager->onRename(QStringLiteral("Old.md"), QStringLiteral("///")));
    EXPECT_EQ(manager->noteIds(), QList<QString>{QStringLiteral("Old.md")});
    // An id without an open panel is refused in the same way.
    EXPECT_FALSE(manager->onRename(QStringLiteral("Missing.md"), QStringLiteral("New")));
}

// ---- Reading order and the active note ----

TEST_F(WindowManagerTest, NotesReadInColumnsAndTheActiveOneIsTheFocusedElseTheFrontmost) {
    // Low and High are only 15 apart horizontally and count as one column, read from top to
    // bottom: High at 600 before Low at 100. Sorting strictly by x would put Low first.
    writeNote(QStringLiteral("Low.md"), frameLines(100, 100, 280, 200) + "open: true\n");
    writeNote(QStringLiteral("High.md"), frameLines(115, 600, 280, 200) + "open: true\n");
    writeNote(QStringLiteral("Right.md"), frameLines(700, 300, 280, 200) + "open: true\n");
    openStore();
    // With no panels there is neither a focused nor a frontmost note, and the answer is empty.
    EXPECT_EQ(manager->activeNoteId(), std::nullopt);
    show(QStringLiteral("Low.md"));
    show(QStringLiteral("Right.md"));
    StickyPanel& high = show(QStringLiteral("High.md"));
    EXPECT_EQ(manager->sortedNoteIds(), (std::vector<QString>{"High.md", "Low.md", "Right.md"}));
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return high.isKey(); }));
    EXPECT_EQ(manager->activeNoteId(), QStringLiteral("High.md"));
    // Keeps the note from taking the focus back when the other window is activated.
    high.windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus);
    QWindow other;
    other.show();
    other.requestActivate();
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return !high.isKey(); }));
    // The list runs from bottom to top, so Low is frontmost. It was shown first, which rules out
    // an answer based on the order of opening.
    windows.setStacking({high.windowHandle(), manager->panel("Right.md")->windowHandle(),
                         manager->panel("Low.md")->windowHandle()});
    EXPECT_EQ(manager->activeNoteId(), QStringLiteral("Low.md"));
}

TEST_F(WindowManagerTest, TheLiveNoteIsTheViewModelsSnapshot) {
    writeNote(QStringLiteral("Plan.md"), frameLines(100, 300, 280, 200) + "open: true\n");
    openStore();
    show(QStringLiteral("Plan.md"));
    // Changes only the view model. The live note has to include text that has not been saved yet,
    // so it cannot come from the store.
    manager->viewModel(QStringLiteral("Plan.md"))->setContent(QStringLiteral("typed"));
    EXPECT_EQ(manager->liveNote(QStringLiteral("Plan.md"))->content, QStringLiteral("typed"));
    // An id without an open view model gives no note at all, not an empty one.
    EXPECT_EQ(manager->liveNote(QStringLiteral("Other.md")), std::nullopt);
}

} // namespace
