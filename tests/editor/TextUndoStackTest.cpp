/*
 * Checks three separate parts of the editor: how single edits are grouped into undo steps, how
 * note text is mapped to the form the document holds and back, and the sizes and line ranges the
 * styler computes. The undo tests feed edits in the order a user would make them, since merging
 * depends on each edit's position and on the one before it. The styler tests are mostly tables of
 * input and expected value.
 */
#include "editor/TextUndoStack.h"
#include "editor/DocumentText.h"
#include "editor/MarkdownStyler.h"

#include <gtest/gtest.h>

#include <cmath>

#include <ostream>

namespace {

// ---- Undo history --------------------------------------------------------------------------

TextEdit insert(int at, const char* text) {
    // Positions count UTF-16 units, so the caret lands after the converted text, not after its
    // UTF-8 byte count.
    const QString s = QString::fromUtf8(text);
    return {at, QString(), s, at, at + int(s.size())};
}

// The caret before the edit is passed in because it tells the two kinds apart: behind the
// character for Backspace, in front of it for Delete. Both leave it at the position.
TextEdit erase(int at, const char* text, int caretBefore) {
    return {at, QString::fromUtf8(text), QString(), caretBefore, at};
}

// The merged step keeps the caret from before the first edit and after the last, so one undo goes
// from 3 back to 0. Taking the step makes it available for redo.
TEST(TextUndoStackTest, TypedCharactersOneAfterTheOtherAreOneStep) {
    TextUndoStack stack;
    stack.record(insert(0, "a"));
    stack.record(insert(1, "b"));
    stack.record(insert(2, "c"));
    ASSERT_EQ(stack.undoCount(), 1);
    const auto step = stack.takeUndo();
    ASSERT_TRUE(step);
    EXPECT_EQ(step->added, u"abc");
    EXPECT_EQ(step->caretBefore, 0);
    EXPECT_EQ(step->caretAfter, 3);
    EXPECT_TRUE(stack.canRedo());
}

// Backspace moves down, so each removed character goes in front: "d" at 4, then "c" at 3, give
// "cd" at 3. Delete stays at position 2, so each one is appended and gives "ab".
TEST(TextUndoStackTest, BackspacesMergeBackwardsAndDeletesForwards) {
    TextUndoStack stack;
    stack.record(erase(4, "d", 5));
    stack.record(erase(3, "c", 4));
    ASSERT_EQ(stack.undoCount(), 1);
    stack.record(insert(3, "x")); // typing after deleting is a new step
    EXPECT_EQ(stack.undoCount(), 2);
    // Takes off the typed "x" so that the merged deletion is next.
    stack.takeUndo();
    const auto deleted = stack.takeUndo();
    EXPECT_EQ(deleted->position, 3);
    EXPECT_EQ(deleted->removed, u"cd");

    TextUndoStack forward;
    forward.record(erase(2, "a", 2));
    forward.record(erase(2, "b", 2));
    EXPECT_EQ(forward.takeUndo()->removed, u"ab");
}

// Each edit here starts exactly where the last one ended, so position alone would allow merging.
// The line break, the insertion of several characters at once and the typing after either of them
// begin new steps, and "d" is kept apart from "c" only by breakMerging().
TEST(TextUndoStackTest, LineBreaksPastesAndCaretMovesStartNewSteps) {
    TextUndoStack stack;
    stack.record(insert(0, "a"));
    stack.record(insert(1, "\n"));
    stack.record(insert(2, "b"));
    EXPECT_EQ(stack.undoCount(), 3);
    stack.record(insert(3, "pasted"));
    stack.record(insert(9, "c"));
    EXPECT_EQ(stack.undoCount(), 5);
    stack.breakMerging();
    stack.record(insert(10, "d"));
    EXPECT_EQ(stack.undoCount(), 6);
}

// The redo entry describes text from before the new edit, so it is dropped, and takeRedo() then
// returns nothing.
TEST(TextUndoStackTest, ANewEditDropsWhatCouldBeRedone) {
    TextUndoStack stack;
    stack.record(insert(0, "a"));
    stack.takeUndo();
    ASSERT_TRUE(stack.canRedo());
    stack.record(insert(0, "b"));
    EXPECT_FALSE(stack.canRedo());
    EXPECT_FALSE(stack.takeRedo());
}

// ---- Document form of the note text ---------------------------------------------------------

TEST(DocumentTextTest, EveryCharacterComesBackUnitForUnit) {
    // Mixes the kinds of line break with U+FDD0 and U+FDD1, code points that Unicode reserves as
    // noncharacters. An escape takes exactly four hex digits, so the letter after each one is
    // ordinary text.
    const QString note = QStringLiteral("a\r\nb\rc\u2029d\uFDD0e\uFDD1f\u2028g\u00a0h\n");
    const QString document = DocumentText::fromNote(note);
    // Equal length means that each unit maps to one unit, so a position in the note is the same
    // position in the document.
    ASSERT_EQ(document.size(), note.size());
    for (QChar c : document) {
        EXPECT_NE(c, QChar(u'\r'));
        EXPECT_NE(c, QChar(0x2029));
    }
    // The document reads its paragraph breaks back as U+2029.
    QString read = document;
    read.replace(u'\n', QChar(0x2029));
    EXPECT_EQ(DocumentText::toNote(read), note);
    EXPECT_FALSE(DocumentText::holdsStandIn(note));
    EXPECT_TRUE(DocumentText::holdsStandIn(QStringLiteral("x\uFDD4")));
}

// ---- Engine values -------------------------------------------------------------------------

struct SizeRow {
    const char* name;
    double setting;
    int body;
};

void PrintTo(const SizeRow& row, std::ostream* os) {
    *os << row.name;
}

class BodySizeTest : public ::testing::TestWithParam<SizeRow> {};

// Zero, negative and not-a-number settings all give 12. Other values are rounded to whole sizes,
// so 12.5 becomes 13 and 13.4 also 13.
TEST_P(BodySizeTest, RoundsHalfAwayFromZeroWithTwelveForNothing) {
    EXPECT_EQ(MarkdownStyler::bodySize(GetParam().setting), GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(Settings, BodySizeTest,
                         ::testing::Values(SizeRow{"AbsentReadsAsZero", 0, 12},
                                           SizeRow{"HalfRoundsUp", 12.5, 13},
                                           SizeRow{"BelowHalfRoundsDown", 13.4, 13},
                                           SizeRow{"NegativeIsTwelve", -3, 12},
                                           SizeRow{"NotANumberIsTwelve", std::nan(""), 12}),
                         [](const auto& i) { return std::string(i.param.name); });

// The fraction of the line height counts: 14.2 gives 23, but 14.5 already gives 24.
TEST(MarkdownStylerTest, KernsFollowTheBodySizeAndLineHeight) {
    EXPECT_EQ(MarkdownStyler::linkKern(12), 13);
    EXPECT_EQ(MarkdownStyler::linkKern(8), 11);
    EXPECT_EQ(MarkdownStyler::swatchKern(14.2), 23);
    EXPECT_EQ(MarkdownStyler::swatchKern(14.5), 24);
}

struct LineRangeRow {
    const char* name;
    // Read up to its terminating zero, so a row cannot contain U+0000.
    const char16_t* text;
    TextRange range;
    TextRange line;
};

void PrintTo(const LineRangeRow& row, std::ostream* os) {
    *os << row.name;
}

class LineRangeTest : public ::testing::TestWithParam<LineRangeRow> {};

// The range given may be empty, as for a bare caret. The result starts at the beginning of its
// first line and includes the break that ends the last one, if there is one.
TEST_P(LineRangeTest, SpansWholeLinesWithTheirBreak) {
    const QString text = QString::fromUtf16(GetParam().text);
    EXPECT_EQ(MarkdownStyler::lineRangeAround(text, GetParam().range), GetParam().line);
}

// In "ab\ncd\nef" position 4 is inside "cd", which starts at 3 and is 3 units long with its break.
// A range from 1 that is 3 long reaches the "c" at 3, so both lines are taken: 0 to 6. CR LF adds
// two units to its line, giving 4 for "ab\r\n".
INSTANTIATE_TEST_SUITE_P(
    Texts, LineRangeTest,
    ::testing::Values(LineRangeRow{"MiddleLine", u"ab\ncd\nef", {4, 0}, {3, 3}},
                      LineRangeRow{"LastLineWithoutBreak", u"ab\ncd", {5, 0}, {3, 2}},
                      LineRangeRow{"CarriageReturnLineFeedIsOneBreak", u"ab\r\ncd", {1, 0}, {0, 4}},
                      LineRangeRow{"LineSeparatorEndsALine", u"ab\u2028cd", {4, 0}, {3, 2}},
                      LineRangeRow{"RangeOverTwoLines", u"ab\ncd\nef", {1, 3}, {0, 6}},
                      LineRangeRow{"EmptyText", u"", {0, 0}, {0, 0}}),
    [](const auto& i) { return std::string(i.param.name); });

} // namespace
