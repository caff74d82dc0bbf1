/*
 * Checks where notes go when screens vanish, return or are reported again, and that the move of a
 * window by the manager does not reach its file. setScreens() reports a layout, while
 * screenLayoutWillChange() just announces one; either opens a phase in which
 * isRescuingOrphanedNotes() is true and window moves are not saved. Once 500 ms pass without
 * another report, expanded notes go back to their stored frames, or to the primary screen if their
 * own is gone. The tests start from the three notes shown in SetUp().
 */
#include "WindowsTestSupport.h"

namespace {

using namespace std::chrono_literals;

// Two screens: the primary 1440 × 900 one (visible part 1440 × 875 at the bottom) and a
// 1280 × 800 one to its right; two notes on the second, one on the primary.
class ScreenChangesTest : public WindowsFixture {
protected:
    const ScreenGeometry::Screen primary{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)};
    const ScreenGeometry::Screen external{QRectF(1440, 0, 1280, 800), QRectF(1440, 0, 1280, 800)};

    void SetUp() override {
        WindowsFixture::SetUp();
        screens.setScreens({primary, external});
        writeNote(QStringLiteral("A.md"), frameLines(1600, 300, 280, 200) + "open: true\n");
        writeNote(QStringLiteral("B.md"), frameLines(2000, 300, 280, 200) + "open: true\n");
        writeNote(QStringLiteral("Home.md"), frameLines(100, 300, 280, 200) + "open: true\n");
        openStore();
        for (const char* name : {"A.md", "B.md", "Home.md"})
            show(QString::fromLatin1(name));
        // Leaves out writes made while the notes were shown, so the counts cover the screen change
        // alone.
        writes->reset();
    }

    QRectF frame(const char* name) { return manager->panel(QString::fromLatin1(name))->frame(); }
    int writesOf(const char* name) { return writes->writesOf(QString::fromLatin1(name)); }
};

TEST_F(ScreenChangesTest, NotesOfAScreenThatWentAwayComeToTheMainOneTheirFilesUnchanged) {
    screens.setScreens({primary});
    EXPECT_TRUE(manager->isRescuingOrphanedNotes());
    advance(499ms);
    EXPECT_EQ(frame("A.md"), QRectF(1600, 300, 280, 200));
    advance(1ms);
    // Centred in the visible part: (1440 - 280) / 2 = 580 and (875 - 200) / 2 = 337.5, rounded to
    // 338. The next rescued note sits 20 further right and 20 lower, as y points up in frames.
    EXPECT_EQ(frame("A.md"), QRectF(580, 338, 280, 200));
    EXPECT_EQ(frame("B.md"), QRectF(600, 318, 280, 200));
    EXPECT_EQ(frame("Home.md"), QRectF(100, 300, 280, 200));
    settle();
    EXPECT_FALSE(manager->isRescuingOrphanedNotes());
    EXPECT_EQ(writesOf("A.md") + writesOf("B.md") + writesOf("Home.md"), 0);
    EXPECT_EQ(frameOf(onDisk(QStringLiteral("A.md"))), QRectF(1600, 300, 280, 200));

    // Back again: both return to their stored frames and forget their spots.
    screens.setScreens({primary, external});
    advance(500ms);
    settle();
    EXPECT_EQ(frame("A.md"), QRectF(1600, 300, 280, 200));
    EXPECT_EQ(frame("B.md"), QRectF(2000, 300, 280, 200));
    EXPECT_TRUE(manager->rescuedPlacements().topLeftById.isEmpty());
    EXPECT_EQ(writesOf("A.md") + writesOf("B.md"), 0);
}

TEST_F(ScreenChangesTest, ARescuedNoteMovedByHandStaysWhereItWasPut) {
    screens.setScreens({primary});
    advance(500ms);
    settle();
    windowSystemMoves(*manager->panel(QStringLiteral("A.md")), QRectF(300, 500, 280, 200));
    // A move made after the phase is over counts as the user's own. It is saved, and the new
    // stored frame keeps the note from going back to the second screen later.
    EXPECT_EQ(frameOf(onDisk(QStringLiteral("A.md"))), QRectF(300, 500, 280, 200));
    screens.setScreens({primary, external});
    advance(500ms);
    settle();
    EXPECT_EQ(frame("A.md"), QRectF(300, 500, 280, 200));
    EXPECT_EQ(frame("B.md"), QRectF(2000, 300, 280, 200));
}

TEST_F(ScreenChangesTest, MovesWhileTheScreensChangeAreNotWrittenAndAreUndone) {
    // The same layout reported again still counts as a change.
    screens.setScreens({primary, external});
    windowSystemMoves(*manager->panel(QStringLiteral("Home.md")), QRectF(130, 330, 280, 200));
    EXPECT_EQ(writesOf("Home.md"), 0);
    advance(500ms);
    settle();
    EXPECT_EQ(frame("Home.md"), QRectF(100, 300, 280, 200));
    EXPECT_EQ(writesOf("Home.md"), 0);
    // Afterwards moves are written again.
    windowSystemMoves(*manager->panel(QStringLiteral("Home.md")), QRectF(130, 330, 280, 200));
    EXPECT_EQ(writesOf("Home.md"), 1);
}

TEST_F(ScreenChangesTest, ReportsInQuickSuccessionPutTheWindowsBackOnceTheySettled) {
    screens.setScreens({primary});
    advance(300ms);
    screens.setScreens({primary});
    advance(300ms);
    // This is 600 ms after the first report but 300 after the second, which restarted the wait; it
    // ends at 800 ms.
    EXPECT_EQ(frame("A.md"), QRectF(1600, 300, 280, 200));
    advance(200ms);
    EXPECT_EQ(frame("A.md"), QRectF(580, 338, 280, 200));
}

TEST_F(ScreenChangesTest, TwoBeginningsWithoutAReportGiveOneReconcileThreeSecondsAfterTheLast) {
    StickyPanel& home = *manager->panel(QStringLiteral("Home.md"));
    // No report follows, so the phase ends by a 3 s fallback, which the second announcement
    // restarts.
    manager->screenLayoutWillChange();
    advance(1000ms);
    manager->screenLayoutWillChange();
    windowSystemMoves(home, QRectF(130, 330, 280, 200));
    advance(2500ms); // 3.5 s after the first
    EXPECT_EQ(home.frame(), QRectF(130, 330, 280, 200));
    EXPECT_TRUE(manager->isRescuingOrphanedNotes());
    advance(500ms); // 3 s after the second
    EXPECT_EQ(home.frame(), QRectF(100, 300, 280, 200));
    settle();
    EXPECT_FALSE(manager->isRescuingOrphanedNotes());
    EXPECT_EQ(writesOf("Home.md"), 0);
}

TEST_F(ScreenChangesTest, CollapsedNotesAreNeitherMovedBackNorRescued) {
    writeNote(QStringLiteral("Strip.md"),
              frameLines(1600, 600, 280, 200) + "open: true\ncollapsed: true\n");
    // The store was opened in SetUp(), before this file existed, so it has to load the notes
    // again.
    store->loadNotes();
    show(QStringLiteral("Strip.md"));
    const QRectF strip = frame("Strip.md");
    screens.setScreens({primary});
    advance(500ms);
    // The strip stays at its place on the screen that went away.
    EXPECT_EQ(frame("Strip.md"), strip);
}

TEST_F(ScreenChangesTest, WithoutScreensNothingMoves) {
    const QRect before = manager->panel(QStringLiteral("A.md"))->geometry();
    screens.setScreens({});
    advance(500ms);
    settle();
    EXPECT_EQ(manager->panel(QStringLiteral("A.md"))->geometry(), before);
    // With no screen to go to, the phase stays open instead of ending after the wait.
    EXPECT_TRUE(manager->isRescuingOrphanedNotes());
}

TEST_F(ScreenChangesTest, ATextSaveWhileTheScreensChangeKeepsTheStoredFrame) {
    screens.setScreens({primary});
    advance(500ms);
    NoteViewModel& vm = *manager->viewModel(QStringLiteral("A.md"));
    vm.setContent(QStringLiteral("typed"));
    manager->onSave(QStringLiteral("A.md"), vm.snapshot());
    // The window stands at 580, 338 by now. Saving that frame along with the text would lose the
    // place to return to.
    EXPECT_EQ(frameOf(onDisk(QStringLiteral("A.md"))), QRectF(1600, 300, 280, 200));
    EXPECT_EQ(onDisk(QStringLiteral("A.md")).content, QStringLiteral("typed"));
}

} // namespace
