/*
 * Collapses, expands, hides and shows note windows, one at a time or all together, and compares
 * the window, the view model and the file afterwards. Tests open their notes through showAt, give
 * a command to the manager or the view, and then move time forward, stopping part way where the
 * state in the middle of an animation matters. Collapsing keeps a window's top edge in place and
 * leaves the expanded frame in the file, so most expected frames follow from the top edge and a
 * strip height of 22. Hiding is a fade of the window's alpha that leaves the notes' files alone,
 * and what follows the fade depends on whether there is a compositor.
 */
#include "WindowsTestSupport.h"

#include "windows/WindowAnimator.h"

#include <QTest>
#include <QTextEdit>

namespace {

using namespace std::chrono_literals;

class CollapseAndHideTest : public WindowsFixture {
protected:
    // Needed here because the hide and show fades set window opacity, which Qt warns about on a
    // platform plugin that lacks it.
    TestEnvironment::ExpectedWarning opacity{
        QStringLiteral("This plugin does not support setting window opacity")};

    // Writes the file before the store is opened or the window shown, since the window is built
    // from what the file says. The extra lines go into the header after the open line. The
    // returned reference belongs to the manager's window and must not be used once that window is
    // gone.
    StickyPanel& showAt(const QString& name, const QRectF& frame, const QByteArray& extra = {}) {
        writeNote(name, frameLines(frame.x(), frame.y(), frame.width(), frame.height()) +
                            "open: true\n" + extra);
        openStoreOnce();
        manager->showWindow(onDiskNote(name));
        settle();
        return *manager->panel(name);
    }
    // The store reads the folder when it opens; notes written later are read from disk.
    void openStoreOnce() {
        // A test that opens several notes calls showAt repeatedly; opening the store again would
        // replace the state that the earlier windows depend on.
        if (!store)
            openStore();
    }
    // The filename is set here by hand, so that the manager files the window under the same name
    // the test later asks for.
    Note onDiskNote(const QString& name) const {
        Note n = onDisk(name);
        n.filename = name;
        return n;
    }
    // Past every collapse, expand and fade.
    void finishAnimations() { advance(500ms); }
};

// ---- One note ----

TEST_F(CollapseAndHideTest, CollapsingKeepsTheTopEdgeAndTheFileKeepsTheExpandedFrame) {
    // The top edge is at 300 + 200 = 500 and has to stay there, so the strip ends at y 500 − 22 =
    // 478.
    StickyPanel& panel = showAt(QStringLiteral("A.md"), QRectF(100, 300, 280, 200));
    manager->viewModel("A.md")->setCollapsed(true);
    manager->setCollapsed(true, QStringLiteral("A.md"));
    EXPECT_FALSE(panel.isResizable());
    // The usual minimum height of 100 would stop the window from shrinking to a strip, so it drops
    // to 22 while collapsed and is back at 100 after expanding.
    EXPECT_EQ(panel.minimumFrameSize().height(), 22);
    advance(80ms);
    // Half way the strip is between the two heights with its top edge where it was.
    EXPECT_GT(panel.frame().height(), 22);
    EXPECT_LT(panel.frame().height(), 200);
    EXPECT_EQ(panel.frame().y() + panel.frame().height(), 500);
    finishAnimations();
    EXPECT_EQ(panel.frame(), QRectF(100, 478, 280, 22));
    // Qt's own geometry counts y downwards from the top of the 900 high screen: 900 − 478 − 22 =
    // 400.
    EXPECT_EQ(panel.geometry(), QRect(100, 400, 280, 22));
    const Note saved = onDisk(QStringLiteral("A.md"));
    EXPECT_TRUE(saved.isCollapsed);
    EXPECT_EQ(frameOf(saved), QRectF(100, 300, 280, 200));

    // The view model and the window are told one after the other here, as they were for the
    // collapse.
    manager->viewModel("A.md")->setCollapsed(false);
    manager->setCollapsed(false, QStringLiteral("A.md"));
    finishAnimations();
    EXPECT_EQ(panel.frame(), QRectF(100, 300, 280, 200));
    EXPECT_TRUE(panel.isResizable());
    EXPECT_EQ(panel.minimumFrameSize().height(), 100);
    EXPECT_FALSE(onDisk(QStringLiteral("A.md")).isCollapsed);
    EXPECT_EQ(frameOf(onDisk(QStringLiteral("A.md"))), QRectF(100, 300, 280, 200));
}

TEST_F(CollapseAndHideTest, AMovedStripExpandsBelowItsNewTopEdgeWithItsOldSize) {
    StickyPanel& panel = showAt(QStringLiteral("A.md"), QRectF(100, 300, 280, 200));
    manager->toggleCollapseActiveWindow();
    finishAnimations();
    // The strip's top edge is now at 600 + 22 = 622, so the 200 high note has to expand down to y
    // 622 − 200 = 422, and not back to where it was collapsed.
    windowSystemMoves(panel, QRectF(400, 600, 280, 22));
    manager->toggleCollapseActiveWindow();
    finishAnimations();
    EXPECT_EQ(panel.frame(), QRectF(400, 422, 280, 200));
    EXPECT_FALSE(manager->viewModel("A.md")->isCollapsed());
}

TEST_F(CollapseAndHideTest, ExpandingWithoutARememberedSizeGivesTheDefaultHeight) {
    // The note was not collapsed before, so no size is remembered for it. The width of 300 is
    // kept, the height becomes 200, and with the top edge at 400 the new y is 200.
    StickyPanel& panel = showAt(QStringLiteral("A.md"), QRectF(100, 300, 300, 100));
    manager->setCollapsed(false, QStringLiteral("A.md"));
    finishAnimations();
    EXPECT_EQ(panel.frame(), QRectF(100, 200, 300, 200));
}

TEST_F(CollapseAndHideTest, CollapsingTwiceOrMidwayRemembersTheWholeSize) {
    StickyPanel& panel = showAt(QStringLiteral("A.md"), QRectF(100, 300, 280, 200));
    manager->setCollapsed(true, QStringLiteral("A.md"));
    finishAnimations();
    manager->setCollapsed(true, QStringLiteral("A.md"));
    // The second collapse finds a window of 280 × 22. Remembering that size would lose the real
    // one, and the note could no longer expand.
    EXPECT_EQ(manager->expandedSizes.value("A.md"), QSizeF(280, 200));
    // Expanding, then collapsing before the expansion ended.
    manager->setCollapsed(false, QStringLiteral("A.md"));
    advance(48ms);
    manager->setCollapsed(true, QStringLiteral("A.md"));
    // At this moment the window has a height somewhere between 22 and 200, which must not replace
    // the remembered 200 either.
    EXPECT_EQ(manager->expandedSizes.value("A.md"), QSizeF(280, 200));
    finishAnimations();
    EXPECT_EQ(panel.frame(), QRectF(100, 478, 280, 22));
}

TEST_F(CollapseAndHideTest, TheViewsCollapseButtonCollapsesTheWindow) {
    StickyPanel& panel = showAt(QStringLiteral("A.md"), QRectF(100, 300, 280, 200));
    auto* view = qobject_cast<StickyNoteView*>(panel.content());
    ASSERT_NE(view, nullptr);
    // Goes in through the view, without a call to the manager, so this covers the path from the
    // button to the window and on to the file.
    view->toggleCollapse();
    finishAnimations();
    EXPECT_EQ(panel.frame(), QRectF(100, 478, 280, 22));
    EXPECT_TRUE(onDisk(QStringLiteral("A.md")).isCollapsed);
}

// ---- Many notes ----

struct ManyRow {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    std::vector<bool> collapsedBefore; // A (the active note), B, C
    // A pointer to a member function, so that one test body can run commands that take no
    // arguments and differ just in name.
    void (StickyWindowManager::*command)();
    std::vector<bool> collapsedAfter;
};

class ManyNoteCommands : public CollapseAndHideTest,
                         public ::testing::WithParamInterface<ManyRow> {};

TEST_P(ManyNoteCommands, CollapseOrExpandTheRightNotes) {
    const ManyRow& row = GetParam();
    const QStringList names{"B.md", "C.md", "A.md"}; // A shown last: the active note
    // Translates the order of showing into the order of the table: B is shown first but is entry 1
    // of collapsedBefore, C is entry 2, and A, shown last, is entry 0.
    const std::vector<int> index{1, 2, 0};
    for (int i = 0; i < 3; ++i) {
        const bool collapsed = row.collapsedBefore[std::size_t(index[std::size_t(i)])];
        // The notes stand 300 apart at a width of 280, so they do not overlap.
        showAt(names[i], QRectF(100 + 300 * i, 300, 280, 200),
               collapsed ? QByteArray("collapsed: true\n") : QByteArray());
    }
    // The commands that spare or toggle the active note depend on which window has the keyboard,
    // and that arrives through the event loop some time after the window is shown.
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return manager->panel("A.md")->isKey(); }));
    (manager.get()->*row.command)();
    finishAnimations();
    const QStringList ordered{"A.md", "B.md", "C.md"};
    for (int i = 0; i < 3; ++i) {
        const QString& name = ordered[i];
        const bool collapsed = row.collapsedAfter[std::size_t(i)];
        EXPECT_EQ(manager->isCollapsed(name), collapsed) << name.toStdString();
        // The manager, the view model and the window's real height are checked separately, because
        // a command could change one and forget the others.
        EXPECT_EQ(manager->viewModel(name)->isCollapsed(), collapsed) << name.toStdString();
        EXPECT_EQ(manager->panel(name)->frame().height(), collapsed ? 22 : 200)
            << name.toStdString();
    }
}

// GoogleTest finds this by its name in the namespace of ManyRow and prints the row's name with it;
// without it a failing row would be shown as raw bytes.
void PrintTo(const ManyRow& row, std::ostream* os) {
    *os << row.name;
}

using M = StickyWindowManager;
// The toggle for all notes collapses as long as one is expanded, and expands when all are
// collapsed. The command that spares the active note normally leaves that note expanded and the
// others collapsed; if this is already so, as with {false, true, true}, it expands them all
// instead. With {true, true, true} the active note is collapsed too, so the command opens it and
// leaves the rest.
INSTANTIATE_TEST_SUITE_P(
    Table, ManyNoteCommands,
    ::testing::Values(ManyRow{"collapseAllCollapsesTheExpanded",
                              {false, true, false},
                              &M::collapseAllWindows,
                              {true, true, true}},
                      ManyRow{"expandAllExpandsTheCollapsed",
                              {true, false, true},
                              &M::expandAllWindows,
                              {false, false, false}},
                      ManyRow{"toggleWithAMixCollapses",
                              {false, true, false},
                              &M::toggleCollapseAllWindows,
                              {true, true, true}},
                      ManyRow{"toggleWithAllCollapsedExpands",
                              {true, true, true},
                              &M::toggleCollapseAllWindows,
                              {false, false, false}},
                      ManyRow{"exceptActiveCollapsesTheOthersAndExpandsTheActive",
                              {true, false, true},
                              &M::collapseAllExceptActive,
                              {false, true, true}},
                      ManyRow{"exceptActiveWithOnlyTheActiveExpandedTogglesBack",
                              {false, true, true},
                              &M::collapseAllExceptActive,
                              {false, false, false}},
                      ManyRow{"exceptActiveWithAllCollapsedExpandsTheActiveOnly",
                              {true, true, true},
                              &M::collapseAllExceptActive,
                              {false, true, true}},
                      ManyRow{"toggleActiveCollapsesIt",
                              {false, false, true},
                              &M::toggleCollapseActiveWindow,
                              {true, false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Hide and show all ----

TEST_F(CollapseAndHideTest, HideAllFadesEveryNoteOutAndShowAllBackToAlphaOne) {
    windows.setCompositor(true);
    StickyPanel& a = showAt(QStringLiteral("A.md"), QRectF(100, 300, 280, 200));
    StickyPanel& b = showAt(QStringLiteral("B.md"), QRectF(500, 300, 280, 200));
    // The note's own opacity is separate from the window alpha that the fades use. A value other
    // than 1 shows whether the two get mixed up when the note comes back.
    manager->viewModel("B.md")->setOpacity(0.5);
    writes->reset();
    manager->toggleVisibility();
    EXPECT_TRUE(manager->notesHidden());
    EXPECT_TRUE(a.isHiddenByManager);
    // Checked before any time passes: clicks go through the window and it stops being connectable
    // as soon as hiding starts, not when the fade is over.
    EXPECT_TRUE(a.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(StickyPanel::connectablePanels().isEmpty());
    advance(128ms);
    EXPECT_GT(a.windowOpacity(), 0);
    EXPECT_LT(a.windowOpacity(), 1);
    advance(200ms);
    EXPECT_EQ(a.windowOpacity(), 0);
    EXPECT_EQ(b.windowOpacity(), 0);
    // With a compositor a hidden note stays mapped, at alpha 0.
    EXPECT_TRUE(a.isVisible());

    manager->toggleVisibility();
    EXPECT_FALSE(manager->notesHidden());
    advance(200ms);
    // The window alpha returns to 1 whatever the note's own opacity.
    EXPECT_EQ(a.windowOpacity(), 1);
    EXPECT_EQ(b.windowOpacity(), 1);
    EXPECT_FALSE(a.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(StickyPanel::connectablePanels().size(), 2);
    // Hiding is a state of the session, so neither the fade nor the return may touch the files.
    EXPECT_EQ(writes->writesOf(QStringLiteral("A.md")), 0);
    EXPECT_EQ(writes->writesOf(QStringLiteral("B.md")), 0);
}

TEST_F(CollapseAndHideTest, WithoutACompositorHiddenNotesAreUnmappedAndComeBackWithoutFocus) {
    windows.setCompositor(false);
    StickyPanel& a = showAt(QStringLiteral("A.md"), QRectF(100, 300, 280, 200));
    manager->hideAllNotes();
    EXPECT_TRUE(a.isVisible()); // while it fades
    advance(300ms);
    EXPECT_FALSE(a.isVisible());
    // The window is unmapped, not closed: the manager still lists the note.
    EXPECT_EQ(manager->noteIds(), QList<QString>{"A.md"});
    // Counted after the hide and compared after the show, so an activation from first opening the
    // note does not matter.
    const int activations = windows.callCount(QStringLiteral("activate"), a.windowHandle());
    manager->showAllNotes();
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(windows.callCount(QStringLiteral("activate"), a.windowHandle()), activations);
    advance(200ms);
    EXPECT_EQ(a.windowOpacity(), 1);
}

TEST_F(CollapseAndHideTest, AShowDuringTheHideFadeTakesOverWhereTheAlphaIs) {
    windows.setCompositor(false);
    StickyPanel& a = showAt(QStringLiteral("A.md"), QRectF(100, 300, 280, 200));
    manager->toggleVisibility();
    advance(160ms);
    // The second toggle has to start from this alpha. A jump to 0 or 1 would be seen as a flicker.
    const double shown = a.windowOpacity();
    manager->toggleVisibility();
    EXPECT_EQ(a.windowOpacity(), shown);
    advance(500ms);
    // The hide's end (an unmap without a compositor) never comes.
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(a.windowOpacity(), 1);
}

TEST_F(CollapseAndHideTest, HidingAtOnceNeedsNoClock) {
    windows.setCompositor(true);
    StickyPanel& a = showAt(QStringLiteral("A.md"), QRectF(100, 300, 280, 200));
    // No time is moved forward after this call, so the alpha and both flags must have their final
    // values when it returns.
    manager->hideAllNotesInstantly();
    EXPECT_EQ(a.windowOpacity(), 0);
    EXPECT_TRUE(a.isHiddenByManager);
    EXPECT_TRUE(manager->notesHidden());
}

TEST_F(CollapseAndHideTest, ShowingANoteWhileHiddenShowsAllNotes) {
    windows.setCompositor(true);
    StickyPanel& a = showAt(QStringLiteral("A.md"), QRectF(100, 300, 280, 200));
    manager->hideAllNotes();
    advance(300ms);
    // Asking for one note while all are hidden ends the hidden state as a whole, so no window is
    // left visible while the manager still counts the notes as hidden.
    manager->showWindow(note(QStringLiteral("A.md")));
    advance(200ms);
    EXPECT_FALSE(manager->notesHidden());
    EXPECT_FALSE(a.isHiddenByManager);
    EXPECT_EQ(a.windowOpacity(), 1);
}

// Typing into a note that was focused when everything was hidden reached an invisible note
// and was saved.
TEST_F(CollapseAndHideTest, KeysTypedAfterHideAllNeverReachTheHiddenNote) {
    windows.setCompositor(true);
    StickyPanel& a = showAt(QStringLiteral("A.md"), QRectF(100, 300, 280, 200));
    QTextEdit* text = StickyPanel::findTextView(a.content());
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return a.isKey(); }));
    // The text must really have the focus before the hide, otherwise the keys would miss it for
    // the wrong reason and the test would prove nothing.
    text->setFocus();
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return text->hasFocus(); }));
    const QByteArray before = fileOf(QStringLiteral("A.md"));
    manager->hideAllNotes();
    advance(300ms);
    for (char c : QByteArray("secret"))
        QTest::keyClick(a.windowHandle(), c);
    advance(2s); // past the view's save delay
    EXPECT_FALSE(text->toPlainText().contains(QStringLiteral("secret")));
    EXPECT_EQ(QString::fromUtf8(fileOf(QStringLiteral("A.md"))), QString::fromUtf8(before));
    EXPECT_FALSE(text->hasFocus());

    manager->showAllNotes();
    // The focus comes back to the same text. focusWidget is asked because, unlike hasFocus, it
    // does not need the window to be active.
    EXPECT_TRUE(a.focusWidget() == text);
}

} // namespace
