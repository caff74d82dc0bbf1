/*
 * Runs the window manager's layouts on real note files and checks where the windows end up and
 * what the files then say. A test writes notes with known frames, opens them through showAll,
 * calls a layout and lets the glide end before it reads final frames, because the new frames reach
 * the files when the glide is over. Several tests go on to restore the recorded arrangement and
 * check what comes back and what does not. In these frames y grows upwards, so a layout that
 * starts at the top of the screen has the large y values.
 */
#include "WindowsTestSupport.h"

#include "windows/WindowArrangements.h"

#include <QSignalSpy>

namespace {

using namespace std::chrono_literals;

// The layouts through the window manager: the fixture's screen is 1440 × 900 with a visible
// frame of (0, 0, 1440, 875) in window-system coordinates.
class ArrangementsTest : public WindowsFixture {
protected:
    // As a member it is in place before a test body starts and until after the body has ended. The
    // text is Qt's own message from a platform plugin without window opacity.
    TestEnvironment::ExpectedWarning opacity{
        QStringLiteral("This plugin does not support setting window opacity")};
    void showAll(const QStringList& names) {
        openStore();
        for (const QString& name : names)
            show(name);
        // The counts start again once the windows are open, so the tests below count the writes of
        // the layout and not those of the opening.
        writes->reset();
    }
    // Past the 0.2 s glide.
    void finishGlides() { advance(250ms); }
    // Reads the file again instead of asking the panel. The two differ for a collapsed note, whose
    // file holds the expanded frame while its panel has the strip's.
    QRectF frameOnDisk(const QString& name) const { return frameOf(onDisk(name)); }
};

// The three unpinned notes become tiles of 280 × 200 with gaps of 10, filled from the top left of
// the visible frame: y is 875 − 10 − 200 = 665, and x goes 10, 10 + 280 + 10 = 300, 300 + 280 + 10
// = 590.
TEST_F(ArrangementsTest, TidyUpLeavesPinnedNotesExpandsCollapsedOnesAndWritesEachOnce) {
    writeNote(QStringLiteral("A.md"), frameLines(100, 100, 300, 300) + "open: true\n");
    writeNote(QStringLiteral("B.md"),
              frameLines(500, 100, 300, 300) + "open: true\ncollapsed: true\n");
    writeNote(QStringLiteral("C.md"), frameLines(900, 100, 300, 300) + "open: true\n");
    writeNote(QStringLiteral("Pin.md"),
              frameLines(1000, 500, 300, 300) + "open: true\npinned: true\n");
    showAll({"A.md", "B.md", "C.md", "Pin.md"});
    // Made before the layout, so the one signal expected at the end is the change from having no
    // record to having one.
    QSignalSpy changed(manager.get(), &StickyWindowManager::hasPreviousArrangementChanged);

    manager->tidyUp();
    EXPECT_FALSE(manager->isCollapsed(QStringLiteral("B.md")));
    EXPECT_EQ(writes->writesOf(QStringLiteral("A.md")), 0) << "written at the glide's end";
    finishGlides();
    EXPECT_EQ(frameOnDisk(QStringLiteral("A.md")), QRectF(10, 665, 280, 200));
    EXPECT_EQ(frameOnDisk(QStringLiteral("B.md")), QRectF(300, 665, 280, 200));
    EXPECT_EQ(frameOnDisk(QStringLiteral("C.md")), QRectF(590, 665, 280, 200));
    EXPECT_FALSE(onDisk(QStringLiteral("B.md")).isCollapsed);
    EXPECT_EQ(manager->panel(QStringLiteral("Pin.md"))->frame(), QRectF(1000, 500, 300, 300));
    // B is both expanded and moved, yet one write is allowed for it, so both changes have to reach
    // the file together.
    for (const char* name : {"A.md", "B.md", "C.md"})
        EXPECT_EQ(writes->writesOf(QString::fromLatin1(name)), 1) << name;
    EXPECT_EQ(writes->writesOf(QStringLiteral("Pin.md")), 0);
    EXPECT_TRUE(manager->hasPreviousArrangement());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ArrangementsTest, RestoringBringsBackFramesAndCollapsedStatesOnce) {
    writeNote(QStringLiteral("A.md"), frameLines(100, 100, 300, 300) + "open: true\n");
    writeNote(QStringLiteral("B.md"),
              frameLines(500, 100, 300, 300) + "open: true\ncollapsed: true\n");
    showAll({"A.md", "B.md"});
    // B opens collapsed, so this is the strip's frame and not the 300 × 300 in its file. The
    // restore has to give the strip back to the window and the expanded frame back to the file.
    const QRectF stripOfB = manager->panel(QStringLiteral("B.md"))->frame();
    manager->bottomStrip();
    finishGlides();
    // The strip along the bottom uses a margin and gap of 8, so the second x is 8 + 280 + 8 = 296.
    EXPECT_EQ(frameOnDisk(QStringLiteral("A.md")), QRectF(8, 8, 280, 200));
    EXPECT_EQ(frameOnDisk(QStringLiteral("B.md")), QRectF(296, 8, 280, 200));

    // Made after the layout, whose own signal would otherwise be counted too. What remains is the
    // restore using up the record, announced with false.
    QSignalSpy changed(manager.get(), &StickyWindowManager::hasPreviousArrangementChanged);
    manager->restorePreviousArrangement();
    finishGlides();
    EXPECT_EQ(manager->panel(QStringLiteral("A.md"))->frame(), QRectF(100, 100, 300, 300));
    EXPECT_EQ(manager->panel(QStringLiteral("B.md"))->frame(), stripOfB);
    // The manager, the panel, the view model and the file each hold the collapsed state, so all
    // four are checked after the restore.
    EXPECT_TRUE(manager->isCollapsed(QStringLiteral("B.md")));
    EXPECT_FALSE(manager->panel(QStringLiteral("B.md"))->isResizable());
    EXPECT_TRUE(manager->viewModel(QStringLiteral("B.md"))->isCollapsed());
    const Note b = onDisk(QStringLiteral("B.md"));
    EXPECT_EQ(frameOf(b), QRectF(500, 100, 300, 300));
    EXPECT_TRUE(b.isCollapsed);
    EXPECT_FALSE(manager->hasPreviousArrangement());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toBool(), false);
    // Consumed: a second restore does nothing.
    writes->reset();
    manager->restorePreviousArrangement();
    finishGlides();
    EXPECT_EQ(writes->writesOf(QStringLiteral("A.md")), 0);
}

// Being hidden is not part of what a restore brings back: the layout shows the notes, and undoing
// it moves A but leaves it visible.
TEST_F(ArrangementsTest, HiddenNotesAreShownFirstAndStayShownAfterTheRestore) {
    writeNote(QStringLiteral("A.md"), frameLines(100, 100, 300, 300) + "open: true\n");
    showAll({"A.md"});
    manager->hideAllNotesInstantly();
    manager->tidyUp();
    finishGlides();
    EXPECT_FALSE(manager->notesHidden());
    EXPECT_EQ(frameOnDisk(QStringLiteral("A.md")), QRectF(10, 665, 280, 200));
    manager->restorePreviousArrangement();
    finishGlides();
    EXPECT_FALSE(manager->notesHidden());
    EXPECT_FALSE(manager->panel(QStringLiteral("A.md"))->isHiddenByManager);
}

// The record goes one step back. A moves from (100, 100) to the tidy place and then to the sidebar
// at x 1440 − 8 − 280 = 1152, y 875 − 8 − 200 = 667; the restore ends at the tidy place, not at
// (100, 100).
TEST_F(ArrangementsTest, ASecondLayoutReplacesTheRecordSoRestoreReturnsToTheFirst) {
    writeNote(QStringLiteral("A.md"), frameLines(100, 100, 300, 300) + "open: true\n");
    showAll({"A.md"});
    manager->tidyUp();
    finishGlides();
    manager->arrangeSidebar(true);
    finishGlides();
    EXPECT_EQ(frameOnDisk(QStringLiteral("A.md")), QRectF(1152, 667, 280, 200));
    manager->restorePreviousArrangement();
    finishGlides();
    EXPECT_EQ(frameOnDisk(QStringLiteral("A.md")), QRectF(10, 665, 280, 200));
}

TEST_F(ArrangementsTest, WithNothingToMoveTheRecordIsStillMade) {
    writeNote(QStringLiteral("Pin.md"),
              frameLines(100, 100, 300, 300) + "open: true\npinned: true\n");
    showAll({"Pin.md"});
    manager->stackByColor();
    // Asked without waiting for a glide: the record exists as soon as the layout call returns,
    // even though the pinned note was left out of it.
    EXPECT_TRUE(manager->hasPreviousArrangement());
    manager->restorePreviousArrangement();
    finishGlides();
    EXPECT_EQ(manager->panel(QStringLiteral("Pin.md"))->frame(), QRectF(100, 100, 300, 300));

    manager.reset();
    openStore();
    manager->tidyUp(); // no windows at all
    EXPECT_TRUE(manager->hasPreviousArrangement());
}

TEST_F(ArrangementsTest, ColourStacksPutEachLaterNoteAbove) {
    writeNote(QStringLiteral("Blue.md"),
              frameLines(10, 10, 280, 200) + "open: true\ncolor: blue\n");
    writeNote(QStringLiteral("Y1.md"), frameLines(400, 10, 280, 200) + "open: true\n");
    writeNote(QStringLiteral("Y2.md"), frameLines(800, 10, 280, 200) + "open: true\n");
    showAll({"Blue.md", "Y1.md", "Y2.md"});
    // Drops the calls made while the windows were opened, so the raising order read below comes
    // from the layout alone.
    windows.clearCalls();
    manager->stackByColor();
    finishGlides();
    // Y1 starts the first stack at 875 − 15 − 200 = 660. Y2 is shifted by 22 to the right and
    // down, to (37, 638). The next stack starts 30 past Y2's right edge: 37 + 280 + 30 = 347.
    EXPECT_EQ(frameOnDisk(QStringLiteral("Y1.md")), QRectF(15, 660, 280, 200));
    EXPECT_EQ(frameOnDisk(QStringLiteral("Y2.md")), QRectF(37, 638, 280, 200));
    EXPECT_EQ(frameOnDisk(QStringLiteral("Blue.md")), QRectF(347, 660, 280, 200));
    const std::vector<FakeWindowServices::Call>& calls = windows.calls();
    std::vector<QWindow*> raised;
    for (const FakeWindowServices::Call& call : calls) {
        if (call.name == QStringLiteral("showWithoutActivating"))
            raised.push_back(call.window);
    }
    // Y2 overlaps Y1, so it has to be raised after it to lie on top. The vector comparison checks
    // the order as well as the windows.
    EXPECT_EQ(raised,
              (std::vector<QWindow*>{manager->panel(QStringLiteral("Y1.md"))->windowHandle(),
                                     manager->panel(QStringLiteral("Y2.md"))->windowHandle(),
                                     manager->panel(QStringLiteral("Blue.md"))->windowHandle()}));
}

TEST_F(ArrangementsTest, TheCollapsedStackWritesExpandedFramesMarkedCollapsed) {
    writeNote(QStringLiteral("A.md"), frameLines(100, 100, 300, 300) + "open: true\n");
    writeNote(QStringLiteral("B.md"), frameLines(600, 100, 400, 250) + "open: true\n");
    showAll({"A.md", "B.md"});
    manager->stackCollapsed();
    finishGlides();
    // The first strip is 22 high and 24 below the visible top: 875 − 24 − 22 = 829. The next
    // leaves a gap of 1: 829 − 1 − 22 = 806.
    EXPECT_EQ(manager->panel(QStringLiteral("A.md"))->frame(), QRectF(24, 829, 300, 22));
    EXPECT_EQ(manager->panel(QStringLiteral("B.md"))->frame(), QRectF(24, 806, 400, 22));
    const Note a = onDisk(QStringLiteral("A.md"));
    // The expanded frame hangs from the strip's top edge: 829 + 22 − 300 = 551 for A, and 806 + 22
    // − 250 = 578 for B.
    EXPECT_EQ(frameOf(a), QRectF(24, 551, 300, 300));
    EXPECT_TRUE(a.isCollapsed);
    EXPECT_EQ(frameOf(onDisk(QStringLiteral("B.md"))), QRectF(24, 578, 400, 250));
}

TEST_F(ArrangementsTest, EachScreenLaysOutTheNotesItShowsMostOf) {
    using ScreenGeometry::Screen;
    // Global coordinates: a second 1000 × 800 screen right of the first, tops aligned.
    screens.setScreens({Screen{{0, 0, 1440, 900}, {0, 0, 1440, 900}},
                        Screen{{1440, 0, 1000, 800}, {1440, 0, 1000, 800}}});
    writeNote(QStringLiteral("Left.md"), frameLines(100, 100, 280, 200) + "open: true\n");
    writeNote(QStringLiteral("Right.md"), frameLines(1600, 200, 280, 200) + "open: true\n");
    showAll({"Left.md", "Right.md"});
    manager->tidyUp();
    finishGlides();
    // Here the visible frame is the whole screen, so the top is 900 and y is 900 − 10 − 200 = 690.
    EXPECT_EQ(frameOnDisk(QStringLiteral("Left.md")), QRectF(10, 690, 280, 200));
    // The second screen spans y 100 ... 900 in window-system coordinates.
    EXPECT_EQ(frameOnDisk(QStringLiteral("Right.md")), QRectF(1450, 690, 280, 200));
}

TEST_F(ArrangementsTest, ARenameKeepsTheNotesPlaceInTheRecord) {
    writeNote(QStringLiteral("A.md"), frameLines(100, 100, 300, 300) + "open: true\n");
    showAll({"A.md"});
    manager->tidyUp();
    finishGlides();
    // The record was made under the old name, so it has to follow the rename; otherwise the
    // restore would find no place for Named.md and leave it at the tidy frame.
    ASSERT_TRUE(manager->onRename(QStringLiteral("A.md"), QStringLiteral("Named")));
    manager->restorePreviousArrangement();
    finishGlides();
    EXPECT_EQ(frameOnDisk(QStringLiteral("Named.md")), QRectF(100, 100, 300, 300));
}

} // namespace
