/*
 * Tests the commands that act on the active note: opacity, size, scrolling to a line, cycling,
 * sharing, levels, duplicating, renaming and closing. Each test opens its notes through showAt(),
 * which leaves the last one shown active, then calls the window manager object and compares the
 * panel, the note on disk and the number of writes. Animations are stepped with advance(), so the
 * checks between two steps see them half done. Frames have their origin at the bottom left with y
 * growing upwards, so a top edge is y plus height.
 */
#include "WindowsTestSupport.h"

#include "editor/MarkdownTextView.h"
#include "noteview/NoteShareDelegate.h"
#include "windows/WindowAnimator.h"

#include <QMenu>
#include <QTextEdit>

namespace {

using namespace std::chrono_literals;

class ActiveNoteCommandsTest : public WindowsFixture {
protected:
    // Without this the message handler would fail each test in which a window's opacity is set on
    // the offscreen platform. As a member it covers the whole test body.
    TestEnvironment::ExpectedWarning opacity{
        QStringLiteral("This plugin does not support setting window opacity")};

    // Writes the note, opens it and waits until its panel is key, so that the commands under test
    // apply to it. `extra` goes in after the frame and open lines, and each of its lines needs its
    // own line feed.
    StickyPanel& showAt(const QString& name, const QRectF& frame, const QString& body = {},
                        const QByteArray& extra = {}) {
        writeNote(name,
                  frameLines(frame.x(), frame.y(), frame.width(), frame.height()) + "open: true\n" +
                      extra,
                  body);
        // Only the first note of a test opens the store; later calls add their note to the one
        // already open.
        if (!store)
            openStore();
        Note n = onDisk(name);
        n.filename = name;
        manager->showWindow(n);
        settle();
        StickyPanel& p = *manager->panel(name);
        EXPECT_TRUE(TestEnvironment::waitUntil([&] { return p.isKey(); }));
        return p;
    }
    QTextEdit* textOf(StickyPanel& p) { return StickyPanel::findTextView(p.content()); }
    int caretOf(StickyPanel& p) { return textOf(p)->textCursor().position(); }
};

// ---- Opacity ----

struct OpacityRow {
    const char* name;
    double from, delta, to;
};
class OpacitySteps : public ActiveNoteCommandsTest,
                     public ::testing::WithParamInterface<OpacityRow> {};

TEST_P(OpacitySteps, StayWithinTheRangeAndAreAlwaysWritten) {
    const OpacityRow& row = GetParam();
    showAt("A.md", QRectF(100, 300, 280, 200), {},
           QStringLiteral("opacity: %1\n").arg(row.from).toUtf8());
    // Drops the writes made while the note was set up, so that only the command's own are counted.
    writes->reset();
    manager->adjustActiveNoteOpacity(row.delta);
    EXPECT_DOUBLE_EQ(onDisk("A.md").opacity, row.to);
    EXPECT_EQ(writes->writesOf("A.md"), 1);
}

// GoogleTest finds this through the argument's namespace, so it has to stay next to the row type;
// otherwise a failure would show the row's raw bytes.
void PrintTo(const OpacityRow& row, std::ostream* os) {
    *os << row.name;
}

// The row names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, OpacitySteps,
                         ::testing::Values(OpacityRow{"lowestStopsAt015", 0.2, -0.1, 0.15},
                                           OpacityRow{"fullStaysFull", 1.0, 0.1, 1.0},
                                           OpacityRow{"aStepDown", 0.8, -0.1, 0.7}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Sizes ----

TEST_F(ActiveNoteCommandsTest, ResetSizeKeepsTheTopLeftCorner) {
    AppSettings::setValue(SettingsKey::defaultNoteSize, QStringLiteral("320x240"));
    StickyPanel& p = showAt("A.md", QRectF(100, 500, 400, 300)); // top-left (100, 800)
    // The top edge is at 500 + 300 = 800. With the new height of 240 the bottom has to move to 800
    // - 240 = 560 for the corner to stay.
    manager->resetSize();
    advance(100ms);
    EXPECT_NE(p.frame(), QRectF(100, 560, 320, 240)); // on its way
    advance(200ms);
    EXPECT_EQ(p.frame(), QRectF(100, 560, 320, 240));
    EXPECT_EQ(frameOf(onDisk("A.md")), QRectF(100, 560, 320, 240));
}

// The strip's frame is taken after opening and compared once an animation would have ended, so a
// late change would show as well.
TEST_F(ActiveNoteCommandsTest, SizeCommandsLeaveACollapsedNoteAlone) {
    StickyPanel& p = showAt("A.md", QRectF(100, 500, 400, 300), "text", "collapsed: true\n");
    const QRectF strip = p.frame();
    manager->resetSize();
    manager->fitActiveNoteHeightToContent();
    advance(300ms);
    EXPECT_EQ(p.frame(), strip);
}

TEST_F(ActiveNoteCommandsTest, FitHeightGivesShortTextTheDefaultHeightAndLongTextTheScreen) {
    StickyPanel& p = showAt("A.md", QRectF(100, 300, 280, 400), "short");
    // The top edge is at 300 + 400 = 700, and a height of 200 puts the bottom at 500.
    manager->fitActiveNoteHeightToContent();
    advance(300ms);
    EXPECT_EQ(p.frame(), QRectF(100, 500, 280, 200)); // the top edge kept

    QString lines;
    for (int i = 0; i < 200; ++i)
        lines += QStringLiteral("line %1\n").arg(i);
    manager->viewModel("A.md")->setContent(lines);
    settle();
    // With the top edge kept at 700, a height of 835 would put the bottom at -135. The frame is
    // moved up to 0 instead, so here the top edge does change.
    manager->fitActiveNoteHeightToContent();
    advance(300ms);
    // 875 visible less 40; the bottom stays on the screen.
    EXPECT_EQ(p.frame(), QRectF(100, 0, 280, 835));

    // The note already has the height that fits, so a second call must not touch the file.
    writes->reset();
    manager->fitActiveNoteHeightToContent();
    advance(300ms);
    EXPECT_EQ(writes->writesOf("A.md"), 0);
}

// ---- Scrolling to a line ----

struct LineRow {
    const char* name;
    const char16_t* body;
    // Counted from 1.
    int line;
    const char16_t* query; // empty: none
    // The expected caret position in UTF-16 units from the start of the whole text, not of the
    // line.
    int caret;
};
class ScrollToLine : public ActiveNoteCommandsTest,
                     public ::testing::WithParamInterface<LineRow> {};

TEST_P(ScrollToLine, PutsTheCaretWhereThePalettesLineAndMatchAre) {
    const LineRow& row = GetParam();
    StickyPanel& p = showAt("A.md", QRectF(100, 300, 280, 200));
    // As the note holds it (CR and line separators included).
    auto* view = qobject_cast<MarkdownTextView*>(textOf(p));
    ASSERT_NE(view, nullptr);
    manager->viewModel("A.md")->setContent(QString::fromUtf16(row.body));
    settle();
    const QString query = QString::fromUtf16(row.query);
    // An empty query in the table is passed as no query at all, which puts the caret by the line
    // alone.
    manager->scrollNoteToLine("A.md", row.line,
                              query.isEmpty() ? std::nullopt : std::optional<QString>(query));
    EXPECT_EQ(caretOf(p), row.caret);
    EXPECT_TRUE(textOf(p)->hasFocus());
}

void PrintTo(const LineRow& row, std::ostream* os) {
    *os << row.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScrollToLine,
    ::testing::Values(LineRow{"theQueryInCapitals", u"a\nb\nc", 3, u"C", 4},
                      LineRow{"aLinePastTheEnd", u"a\nb\nc", 10, u"", 5},
                      // Lower-casing "İ" gives two units: the match is found in the line as it is.
                      LineRow{"aLineWhoseLowerCaseIsLonger", u"\u0130stanbul coffee", 1, u"COFFEE",
                              9},
                      // The palette counts line feeds only.
                      LineRow{"separatorsInsideALine", u"one\u2028two\rthree\nfour", 2, u"", 14}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActiveNoteCommandsTest, TheLineFlashesAndFadesAway) {
    StickyPanel& p = showAt("A.md", QRectF(100, 300, 280, 200), "a\nb\nc");
    manager->scrollNoteToLine("A.md", 2, std::nullopt);
    QTextEdit* text = textOf(p);
    // The flash is a child widget of the viewport, so counting the children shows whether it is
    // there. This relies on the viewport having no other child widgets.
    auto flashes = [&] { return text->viewport()->findChildren<QWidget*>().size(); };
    EXPECT_EQ(flashes(), 1);
    advance(900ms);
    settle();
    EXPECT_EQ(flashes(), 0);
}

// ---- Cycling ----

TEST_F(ActiveNoteCommandsTest, CyclingWalksTheColumnAndWrapsWithItsWave) {
    showAt("Top.md", QRectF(100, 600, 280, 200));
    showAt("Bottom.md", QRectF(100, 100, 280, 200));
    // Shown last, so cycling starts here. It is 10 to the right of the others and must still count
    // as the same column, between them by height.
    showAt("Middle.md", QRectF(110, 350, 280, 200));
    QStringList waves;
    auto token =
        center.addObserver(NotificationName::StickyGripAnimation, [&](const Notification& n) {
            waves.append(n.object + u' ' + n.userInfo.value("axis").toString());
        });
    // Runs one cycling step and returns the active note, or an empty string without one, so that a
    // lost focus fails the comparison.
    const auto activeAfter = [&](void (StickyWindowManager::*step)()) {
        (manager.get()->*step)();
        settle();
        return manager->activeNoteId().value_or(QString());
    };
    // Next goes down from Middle to Bottom and then wraps to Top; previous wraps back to Bottom.
    // The wave's axis follows the command, right for next and left for previous, even when the
    // step wraps.
    EXPECT_EQ(activeAfter(&StickyWindowManager::focusNextWindow), "Bottom.md");
    EXPECT_EQ(activeAfter(&StickyWindowManager::focusNextWindow), "Top.md");
    EXPECT_EQ(activeAfter(&StickyWindowManager::focusPreviousWindow), "Bottom.md");
    EXPECT_EQ(waves, (QStringList{"Bottom.md right", "Top.md right", "Bottom.md left"}));
    EXPECT_TRUE(StickyPanel::findTextView(manager->panel("Bottom.md")->content())->hasFocus());

    // With focus on hover set, the command does nothing: the step from Bottom would otherwise wrap
    // to Top and add a fourth wave.
    AppSettings::setValue(SettingsKey::focusOnHover, true);
    EXPECT_EQ(activeAfter(&StickyWindowManager::focusNextWindow), "Bottom.md");
    EXPECT_EQ(waves.size(), 3);
}

// ---- Sharing ----

// Stripping a "---" block again cut the user's own text out of what was shared.
TEST_F(ActiveNoteCommandsTest, SharingTakesTheWholeTrimmedBody) {
    showAt("A.md", QRectF(100, 300, 280, 200), "---\nA\n---\nB\n\n");
    manager->shareActiveNote();
    ASSERT_TRUE(manager->activeShareDelegate);
    EXPECT_EQ(manager->activeShareDelegate->markdownText(), QStringLiteral("---\nA\n---\nB"));
    manager->activeShareDelegate->menu()->close();
}

// The body is only white space, so nothing is left after trimming and no delegate is made.
TEST_F(ActiveNoteCommandsTest, AnEmptyNoteSharesNothing) {
    showAt("A.md", QRectF(100, 300, 280, 200), " \n ");
    manager->shareActiveNote();
    EXPECT_FALSE(manager->activeShareDelegate);
}

// ---- Levels ----

TEST_F(ActiveNoteCommandsTest, FloatOnTopOffKeepsOnlyPinnedNotesAboveAndSavesNothing) {
    StickyPanel& pinned = showAt("Pinned.md", QRectF(100, 300, 280, 200), {}, "pinned: true\n");
    // Shown second, so this is the active note that gets pinned further down.
    StickyPanel& plain = showAt("Plain.md", QRectF(500, 300, 280, 200));
    writes->reset();
    manager->toggleFloatOnTop();
    EXPECT_FALSE(manager->isFloatingOnTop());
    EXPECT_TRUE(windows.isAbove(pinned.windowHandle()));
    EXPECT_FALSE(windows.isAbove(plain.windowHandle()));
    EXPECT_TRUE(plain.isVisible());
    // Pinning lifts the note although floating is off. That change is saved in the note itself,
    // while the note pinned before is not written.
    manager->togglePinActiveWindow();
    EXPECT_TRUE(windows.isAbove(plain.windowHandle()));
    EXPECT_TRUE(onDisk("Plain.md").isPinned);
    EXPECT_EQ(writes->writesOf("Pinned.md"), 0);
}

// ---- Duplicating ----

TEST_F(ActiveNoteCommandsTest, ADuplicateGrowsOutOfItsSourceWhichDims) {
    windows.setCompositor(true);
    StickyPanel& source = showAt("Plan.md", QRectF(100, 300, 280, 200), "text");
    manager->duplicateActiveNote();
    StickyPanel* copy = manager->panel("Plan - copy.md");
    ASSERT_NE(copy, nullptr);
    // The copy starts exactly over its source and fully transparent.
    EXPECT_EQ(copy->frame(), QRectF(100, 300, 280, 200));
    EXPECT_EQ(copy->windowOpacity(), 0);
    // Partway through: the source has dimmed and the copy is fading in. The limits are loose, so
    // they do not depend on the exact curve.
    advance(96ms);
    EXPECT_LT(source.windowOpacity(), 0.9);
    EXPECT_GT(copy->windowOpacity(), 0.3);
    advance(200ms);
    // The copy ends 24 to the right and 24 lower, which is 300 - 24 = 276 with y growing upwards.
    // The source takes longer to return to full opacity, so it is checked after another 400 ms.
    EXPECT_EQ(copy->frame(), QRectF(124, 276, 280, 200));
    EXPECT_EQ(copy->windowOpacity(), 1);
    advance(400ms);
    EXPECT_EQ(source.windowOpacity(), 1);
}

TEST_F(ActiveNoteCommandsTest, UnderReduceMotionTheDuplicateAppearsAtOnceAndTheSourceStillDims) {
    windows.setCompositor(true);
    desktop.setReduceMotion(true);
    StickyPanel& source = showAt("Plan.md", QRectF(100, 300, 280, 200), "text");
    manager->duplicateActiveNote();
    StickyPanel* copy = manager->panel("Plan - copy.md");
    ASSERT_NE(copy, nullptr);
    // No time has been advanced yet, so the copy must have its final place and opacity from the
    // start.
    EXPECT_EQ(copy->frame(), QRectF(124, 276, 280, 200));
    EXPECT_EQ(copy->windowOpacity(), 1);
    advance(100ms);
    EXPECT_LT(source.windowOpacity(), 0.9);
}

// ---- Posting ----

TEST_F(ActiveNoteCommandsTest, RenameAndReminderPickerArePostedForTheActiveNote) {
    showAt("A.md", QRectF(100, 300, 280, 200));
    QStringList posted;
    auto rename =
        center.addObserver(NotificationName::StickyShowRename,
                           [&](const Notification& n) { posted.append("rename " + n.object); });
    auto picker =
        center.addObserver(NotificationName::StickyShowReminderPicker,
                           [&](const Notification& n) { posted.append("picker " + n.object); });
    manager->renameActiveNote();
    manager->showReminderPickerForActiveNote();
    // One list takes both notifications, so this checks their order as well as the note they name.
    EXPECT_EQ(posted, (QStringList{"rename A.md", "picker A.md"}));
    // Closing has to remove the panel and also record the closed state in the file.
    manager->closeActiveWindow();
    settle();
    EXPECT_EQ(manager->panel("A.md"), nullptr);
    EXPECT_FALSE(onDisk("A.md").isOpen);
}

} // namespace
