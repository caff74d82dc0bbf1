/*
 * Drives a live Markdown editor view with keys, mouse, wheel, clipboard and cursor edits, then
 * checks its text, styling, undo steps and overlay geometry. A test opens a text first, since the
 * helpers act on the view that this creates. Edits flow from the view into bound, with writes
 * counting them; edits from outside go the other way, by changing bound and then handing the host
 * a new editor value. The styling checks compare the view's incremental restyle, line by line,
 * with a fresh styling of the whole text. Settings and the default notification centre are shared
 * beyond the view, so tests set what they need or compare with a count taken beforehand.
 */
#include "EditorTestSupport.h"

#include "store/AppSettings.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QWheelEvent>

#include <cmath>
#include <random>
#include <string>

#include <ostream>

namespace {

using MarkdownStyler::styleText;

// Adds keyboard helpers and the styling comparison to the shared fixture. RandomEditsTest derives
// from it to reuse that comparison.
class MarkdownTextViewTest : public EditorFixture {
protected:
    // Sends the platform's own shortcut for a standard action, so Undo and Redo need no hard-coded
    // keys. Just the first combination of the sequence is pressed, and the action must have a
    // binding, because sequence[0] is read unchecked.
    void press(QKeySequence::StandardKey key) {
        const QKeySequence sequence(key);
        const QKeyCombination combo = sequence[0];
        QTest::keyClick(view(), combo.key(), combo.keyboardModifiers());
    }
    // Places the caret explicitly, so the result does not depend on where earlier steps left it.
    // The characters arrive as separate key events: "abc" is three edits, not one.
    void typeAtEnd(const QString& text) {
        placeCaret(view()->text().size());
        QTest::keyClicks(view(), text);
    }

    // Every line as the whole-text pass styles it at the current caret.
    void expectWholeTextPass(const char* step) {
        // The caret position is an input to styling, so the expected result is computed afresh
        // after the latest edit or move. A result kept from an earlier step would compare against
        // the wrong caret.
        const auto expected =
            styleText(view()->text(), view()->selectedRange().location, view()->styleSettings());
        const int blocks = view()->document()->blockCount();
        // Equal counts are required before the loop indexes expected by block number. A failed
        // ASSERT returns from this helper alone; the calling test carries on.
        ASSERT_EQ(std::size_t(blocks), expected.size()) << step;
        for (int i = 0; i < blocks; ++i) {
            const auto actual = view()->blockStyle(i);
            EXPECT_TRUE(actual.styled) << step << ", line " << i;
            EXPECT_EQ(actual.runs, expected[std::size_t(i)].runs) << step << ", line " << i;
            EXPECT_EQ(actual.taskBrackets, expected[std::size_t(i)].taskBrackets)
                << step << ", line " << i;
            EXPECT_EQ(actual.hangingIndentPrefix, expected[std::size_t(i)].hangingIndentPrefix)
                << step << ", line " << i;
        }
    }
};

// ---- The view is built with the text styled and the caret at the end -----------------------

TEST_F(MarkdownTextViewTest, ANewEditorShowsTheCaretAfterTheLastCharacterAndIsStyled) {
    open(QStringLiteral("# Title\nbody text"));
    // "# Title" is 7 units, the line break 1 and "body text" 9, so the caret lands at 17 with
    // nothing selected.
    EXPECT_EQ(view()->selectedRange(), (TextRange{17, 0}));
    EXPECT_EQ(pixelSizeAt(QStringLiteral("Title")), 16);
    // Styling on opening changes formats in the document, yet it must neither reach the binding
    // nor leave something to undo.
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(view()->undoHistory().canUndo());
}

// ---- Typing, paste and undo ----------------------------------------------------------------

TEST_F(MarkdownTextViewTest, EachTypedCharacterReachesTheBindingOnceAndTypingIsOneUndoStep) {
    open(QStringLiteral("# Note\n"));
    typeAtEnd(QStringLiteral("abc"));
    EXPECT_EQ(bound, u"# Note\nabc");
    // One write for each of the three characters, although all three share a single undo step.
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(view()->undoHistory().undoCount(), 1);

    press(QKeySequence::Undo);
    EXPECT_EQ(view()->text(), u"# Note\n");
    EXPECT_EQ(bound, u"# Note\n");
    // Undo goes through the binding like any edit: one write takes all three letters back, making
    // 3 + 1 = 4. The caret returns to 7, where the typing began.
    EXPECT_EQ(writes, 4);
    EXPECT_EQ(view()->selectedRange(), (TextRange{7, 0}));

    press(QKeySequence::Redo);
    EXPECT_EQ(bound, u"# Note\nabc");
    EXPECT_EQ(writes, 5);
}

TEST_F(MarkdownTextViewTest, ACaretMoveEndsTheTypingStep) {
    open(QStringLiteral("one\ntwo"));
    typeAtEnd(QStringLiteral("xy"));
    // Without this jump back to the end of "one", the z could join the same undo step as xy.
    placeCaret(3);
    QTest::keyClicks(view(), QStringLiteral("z"));
    EXPECT_EQ(view()->text(), u"onez\ntwoxy");
    EXPECT_EQ(view()->undoHistory().undoCount(), 2);
    // Steps come back newest first, whatever their place in the text: the z on line one goes
    // before the xy on line two.
    press(QKeySequence::Undo);
    EXPECT_EQ(view()->text(), u"one\ntwoxy");
    press(QKeySequence::Undo);
    EXPECT_EQ(view()->text(), u"one\ntwo");
}

TEST_F(MarkdownTextViewTest, PastedPlainTextIsOneEditAndOneUndoStep) {
    open(QStringLiteral("start "));
    QGuiApplication::clipboard()->setText(QStringLiteral("- [ ] pasted\n**line**"));
    // 6 is the length of "start ", so the paste lands at the end.
    placeCaret(6);
    view()->paste();
    EXPECT_EQ(bound, u"start - [ ] pasted\n**line**");
    // The pasted text spans two lines but must arrive as a single write, so the binding holds no
    // half-pasted state.
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(view()->undoHistory().undoCount(), 1);
    EXPECT_TRUE(QFontInfo(formatAt(QStringLiteral("line**")).font()).bold());
    press(QKeySequence::Undo);
    EXPECT_EQ(bound, u"start ");
    EXPECT_EQ(writes, 2);
}

TEST_F(MarkdownTextViewTest, ARestyleIsNoEditAndNoUndoStep) {
    open(QStringLiteral("# Title\n- [ ] task\n[link](u)\nplain"));
    typeAtEnd(QStringLiteral("!"));
    // Both counts are taken after the typing, so a difference further down can come from the
    // restyles alone.
    const int steps = view()->undoHistory().undoCount();
    const int before = writes;
    // A caret move to another line, a font change and a colour change all restyle.
    placeCaretAt(QStringLiteral("link"));
    // The setting is stored before the notification is posted, so an observer that reads it back
    // finds the new size.
    AppSettings::setValue(SettingsKey::editorFontSize, 14);
    NotificationCenter::defaultCenter().post(NotificationName::EditorFontChanged);
    host->setEditor(editorValue(NoteColor::black, 0.85));
    // Proves that a restyle really ran; otherwise the unchanged counts below would show nothing.
    EXPECT_GT(view()->linesStyledByLastPass(), 0);
    EXPECT_EQ(writes, before);
    EXPECT_EQ(view()->undoHistory().undoCount(), steps);
    EXPECT_EQ(view()->text(), u"# Title\n- [ ] task\n[link](u)\nplain!");
}

// ---- The text is held unit for unit --------------------------------------------------------

TEST_F(MarkdownTextViewTest, NoBreakSpacesLineSeparatorsAndLineEndingsSurviveEditing) {
    // Mixes a no-break space, both Unicode separators, CR LF, a lone CR and a noncharacter.
    // QTextDocument's plain text export would turn the no-break space into a space and the
    // separators into line feeds, so the view has to keep the units apart by itself.
    const QString original = QStringLiteral("a\u00a0b\u2028c\r\nd\re\u2029f\uFDD0g");
    open(original);
    EXPECT_EQ(view()->text(), original);
    // QTextDocument counts a final paragraph separator that is not part of the text, hence the
    // minus one. Equal lengths mean that document positions and note positions match one to one.
    EXPECT_EQ(view()->document()->characterCount() - 1, original.size());
    typeAtEnd(QStringLiteral("!"));
    EXPECT_EQ(bound, original + u'!');
    // The stand-in of the CR takes no room.
    const QTextCharFormat cr = view()->formatAt(original.indexOf(u'\r'));
    // The character stays in the document to keep positions aligned, so it is hidden by a minute
    // font and a fully transparent colour rather than removed.
    EXPECT_LT(cr.font().pointSizeF(), 0.1);
    EXPECT_EQ(cr.foreground().color().alpha(), 0);
    // Positions are note positions: the caret after "d" sits at the note's offset.
    placeCaret(original.indexOf(u'd') + 1);
    // The d is unit 7, so the caret stands at 8, between it and the lone CR. The three units read
    // back show that the letter went in there and that the CR still follows.
    QTest::keyClicks(view(), QStringLiteral("D"));
    EXPECT_EQ(bound.mid(original.indexOf(u'd'), 3), u"dD\r");
}

// Holding a noncharacter is not enough to lock a note: the test before this one edits a text with
// U+FDD0, while U+FDD3 makes the view read-only. The key press must then leave both the bound text
// and the write count alone.
TEST_F(MarkdownTextViewTest, ATextHoldingTheViewsStandInsIsShownReadOnlyAndNeverWritten) {
    TestEnvironment::ExpectedWarning none(QStringLiteral("^$"));
    open(QStringLiteral("odd \uFDD3 text"));
    EXPECT_TRUE(view()->isReadOnly());
    QTest::keyClicks(view(), QStringLiteral("x"));
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(bound, u"odd \uFDD3 text");
}

// ---- The host's update pass ----------------------------------------------------------------

struct ClampRow {
    // Also becomes part of the test's name, so it must be unique and hold letters, digits or
    // underscores alone.
    const char* name;
    TextRange before;
    TextRange after;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const ClampRow& row, std::ostream* os) {
    *os << row.name;
}

class OutsideEditTest : public EditorFixture, public ::testing::WithParamInterface<ClampRow> {};

TEST_P(OutsideEditTest, AnOutsideEditIsAdoptedWithTheSelectionClamped) {
    open(QString(130, u'x'));
    view()->setSelectedRange(GetParam().before);
    // Changing bound directly plays the part of another writer. The view learns of it when the
    // host receives a new editor value on the next line.
    bound = QString(100, u'y');
    host->setEditor(editorValue(NoteColor::yellow, 0.85));
    EXPECT_EQ(view()->text(), bound);
    EXPECT_EQ(view()->selectedRange(), GetParam().after);
    // Adopting the text must not echo it back as a write, which would make the outside change look
    // like the user's own.
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(view()->undoHistory().canUndo());
}

// A caret at 120 moves to the new end, 100. A selection from 90 to 110 keeps its start and is cut
// at 100, which leaves 10 of its 20 units. One from 10 to 15 fits and stays.
INSTANTIATE_TEST_SUITE_P(
    Selections, OutsideEditTest,
    ::testing::Values(ClampRow{"CaretPastTheEndGoesToTheEnd", {120, 0}, {100, 0}},
                      ClampRow{"SelectionOverTheEndIsCut", {90, 20}, {90, 10}},
                      ClampRow{"SelectionInsideIsKept", {10, 5}, {10, 5}}),
    [](const auto& i) { return std::string(i.param.name); });

// After typing, the binding already holds the view's text, so an update pass has nothing to adopt.
// The unmoved caret and the surviving undo step are the evidence that the text was left in place.
TEST_F(MarkdownTextViewTest, TypingNeverMakesTheUpdatePassReplaceTheText) {
    open(QStringLiteral("line"));
    typeAtEnd(QStringLiteral("s"));
    const TextRange caret = view()->selectedRange();
    host->setEditor(editorValue(NoteColor::yellow, 0.85));
    EXPECT_EQ(view()->selectedRange(), caret);
    EXPECT_TRUE(view()->undoHistory().canUndo());
}

TEST_F(MarkdownTextViewTest, AnInkFlipStillAdoptsAnOutsideEdit) {
    open(QStringLiteral("old text"));
    host->setEditor(editorValue(NoteColor::yellow, 0.85)); // the ink is now known: dark
    ASSERT_EQ(view()->lastTextColorIsLight, false);
    // Another program changed both the colour and the text.
    bound = QStringLiteral("new text from outside");
    // One pass has to handle both changes. A restyle for the new ink that ended the pass early
    // would leave the old text on screen, and the next key press would write it over the outside
    // edit.
    host->setEditor(editorValue(NoteColor::black, 0.85));
    EXPECT_EQ(view()->lastTextColorIsLight, true);
    EXPECT_EQ(view()->text(), u"new text from outside");
    EXPECT_EQ(view()->formatAt(0).foreground().color(), QColor(Qt::white));
    // Typing afterwards shows that the view builds on the adopted text, not on the one it
    // replaced.
    typeAtEnd(QStringLiteral("!"));
    EXPECT_EQ(bound, u"new text from outside!");
}

TEST_F(MarkdownTextViewTest, AColourChangeRestylesInTheNewInk) {
    open(QStringLiteral("## Head\nbody"));
    // rgb() reports full opacity whatever the colour's alpha, so this compares the colour channels
    // alone. The white ink below is compared whole, alpha included.
    EXPECT_EQ(view()->formatAt(0).foreground().color().rgb(), QColor(Qt::black).rgb());
    host->setEditor(editorValue(NoteColor::black, 0.85));
    EXPECT_EQ(view()->formatAt(positionOf(QStringLiteral("body"))).foreground().color(),
              QColor(Qt::white));
    EXPECT_EQ(view()->noteSelectionColor, QColor::fromRgbF(1, 1, 1, 0.3f));
}

// ---- Font size steps -----------------------------------------------------------------------

TEST_F(MarkdownTextViewTest, FontSizeStepsStayWithinTenAndEighteen) {
    open(QStringLiteral("text"));
    int posts = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        NotificationName::EditorFontChanged, [&](const Notification&) { ++posts; });
    view()->adjustEditorFontSize(1);
    // 13 after one step up means that the size started at 12.
    EXPECT_EQ(AppSettings::value(SettingsKey::editorFontSize).toDouble(), 13);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(view()->document()->defaultFont().pixelSize(), 13);
    AppSettings::setValue(SettingsKey::editorFontSize, 18);
    view()->adjustEditorFontSize(1);
    AppSettings::setValue(SettingsKey::editorFontSize, 10);
    view()->adjustEditorFontSize(-1);
    // At 18 a step up and at 10 a step down are both refused without a notification, so the count
    // stays at the one from the first step.
    EXPECT_EQ(posts, 1);
    // A stored value that is no number falls back to 12, and the step down from there gives 11.
    AppSettings::setValue(SettingsKey::editorFontSize, QStringLiteral("big"));
    view()->adjustEditorFontSize(-1);
    EXPECT_EQ(AppSettings::value(SettingsKey::editorFontSize).toDouble(), 11);
}

TEST_F(MarkdownTextViewTest, ClosingAnEditorLeavesNoFontObserver) {
    // The centre is shared, so other observers may exist already; the test checks the change in
    // the count, not its absolute value.
    const int before = NotificationCenter::defaultCenter().observerCount();
    open(QStringLiteral("text"));
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(), before + 1);
    host.reset();
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(), before);
}

// ---- Restyling only what changed gives the whole-text pass ---------------------------------

TEST_F(MarkdownTextViewTest, RestylingWhatAnEditAffectsGivesTheWholeTextPass) {
    open(QStringLiteral("# Plan\n- [ ] task\n> quote\n```js\nlet a = 1 /* one\ntwo */\n// c\n"
                        "```\n**bold** [l](u) #ff8800\n---\n```py\nx = 1  # set\n```\nend"));
    expectWholeTextPass("opened");
    placeCaretAt(QStringLiteral("quote"));
    expectWholeTextPass("caret on the quote");
    placeCaretAt(QStringLiteral("two */"), 6);
    QTest::keyClick(view(), Qt::Key_Backspace); // the block comment loses its end
    expectWholeTextPass("comment end removed");
    QTest::keyClicks(view(), QStringLiteral("/"));
    expectWholeTextPass("comment end back");
    placeCaretAt(QStringLiteral("```py"));
    QTest::keyClick(view(), Qt::Key_Delete); // the fence becomes two backticks
    expectWholeTextPass("fence broken");
    QTest::keyClicks(view(), QStringLiteral("`"));
    expectWholeTextPass("fence mended");
    placeCaret(view()->text().size());
    QTest::keyClick(view(), Qt::Key_Return);
    QTest::keyClicks(view(), QStringLiteral("```"));
    expectWholeTextPass("a last fence that closes nothing");
    // The first Backspace removes the line break and the next three remove y, p and one backtick,
    // leaving "``x = 1". Two lines merge and the fence breaks in the same run, before the next
    // comparison.
    placeCaretAt(QStringLiteral("x = 1"));
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(view(), Qt::Key_Backspace); // joins the code line to the fence line
    expectWholeTextPass("lines joined");
    placeCaretAt(QStringLiteral("# Plan"));
    // Three backticks above the first line can change what is code all the way down, so this edit
    // reaches far beyond the line typed on.
    QTest::keyClicks(view(), QStringLiteral("```"));
    QTest::keyClick(view(), Qt::Key_Return);
    expectWholeTextPass("a fence opened at the top");
    press(QKeySequence::Undo);
    expectWholeTextPass("undone");
}

TEST_F(MarkdownTextViewTest, AKeystrokeRestylesOnlyItsOwnLine) {
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("- item %1 with **bold** and [a link](x)\n").arg(i);
    open(text);
    placeCaretAt(QStringLiteral("item 150"), 4);
    view()->applyMarkdownHighlighting();
    QTest::keyClicks(view(), QStringLiteral("z"));
    // The note has 300 item lines, so a bound of 2 tells a local restyle from a pass over the
    // whole text.
    EXPECT_LE(view()->linesStyledByLastPass(), 2);
    placeCaretAt(QStringLiteral("item 10 "));
    // A caret move concerns two lines, the one it leaves and the one it enters, because styling
    // depends on where the caret is.
    EXPECT_LE(view()->linesStyledByLastPass(), 2);
}

} // namespace

namespace {

// ---- Caret, scroll-edge bounce, current line ------------------------------------------------

class TextViewChromeTest : public EditorFixture {};

TEST_F(TextViewChromeTest, TheCaretSpansTheFontOnItsLineOnWholePixels) {
    // Extra line spacing makes the line taller than its font, so a caret as tall as the whole line
    // can be told from one that spans the font.
    AppSettings::setValue(SettingsKey::editorLineSpacing, 10);
    open(QStringLiteral("first line\nsecond line"));
    placeCaret(14);
    const QRectF proposed = QRectF(view()->cursorRect());
    const QRectF caret = view()->caretRect(proposed);
    // Screens with a pixel ratio of 2 or more can draw a 1.5 wide caret sharply; others get 2.
    EXPECT_EQ(caret.width(), view()->devicePixelRatioF() >= 2 ? 1.5 : 2.0);
    EXPECT_GE(caret.top(), proposed.top());
    EXPECT_LE(caret.bottom(), proposed.bottom());
    EXPECT_GE(caret.height(), 4);
    const double scale = view()->devicePixelRatioF();
    // Multiplying by the pixel ratio turns the edge into device pixels, where it must be a whole
    // number or the caret would blur.
    EXPECT_DOUBLE_EQ(caret.top() * scale, std::round(caret.top() * scale));
    EXPECT_DOUBLE_EQ(caret.bottom() * scale, std::round(caret.bottom() * scale));
    // A proposed rectangle too short for the font is used as it is.
    const QRectF tiny(proposed.left(), proposed.top(), 0, 3);
    EXPECT_EQ(view()->caretRect(tiny).height(), 3);
}

TEST_F(TextViewChromeTest, PushingPastTheTopBouncesAtMostTwiceASecond) {
    QString text;
    for (int i = 0; i < 80; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    open(text);
    QStringList bounces;
    view()->onScrollBounce = [&](const QString& edge) { bounces << edge; };
    // A text opens with the caret at its end, so the view is scrolled to the top explicitly before
    // it is pushed further up.
    view()->verticalScrollBar()->setValue(0);
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(20, 20), view()->viewport()->mapToGlobal(QPointF(20, 20)),
                          QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view()->viewport(), &event);
    };
    wheel(120);
    wheel(120);
    // Two pushes in quick succession give one bounce; the second falls inside the pause between
    // bounces.
    EXPECT_EQ(bounces, QStringList{QStringLiteral("top-edge")});
    // Moves the last bounce a second into the past, so the pause is over without the test having
    // to wait.
    view()->lastScrollBounceTime -= 1;
    view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->maximum());
    wheel(-120);
    EXPECT_EQ(bounces.size(), 2);
    EXPECT_EQ(bounces.last(), u"bottom-edge");
}

// A short note sits at its top and bottom edge at once, so a check of the scroll position alone
// would report a bounce here.
TEST_F(TextViewChromeTest, ANoteThatFitsNeverBounces) {
    open(QStringLiteral("short"));
    int bounces = 0;
    view()->onScrollBounce = [&](const QString&) { ++bounces; };
    QWheelEvent event(QPointF(20, 20), QPointF(20, 20), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view()->viewport(), &event);
    EXPECT_EQ(bounces, 0);
}

TEST_F(TextViewChromeTest, TheCurrentLineBandShowsOnlyInTheActiveWindow) {
    open(QStringLiteral("one\ntwo"));
    host->activateWindow();
    // Window activation is asynchronous, and some platforms refuse it. The band depends on it, so
    // the test is skipped there rather than failed.
    if (!TestEnvironment::waitUntil([&] { return host->isActiveWindow(); }))
        GTEST_SKIP() << "the platform gives no window activation";
    placeCaret(5);
    view()->updateCurrentLineHighlight();
    // The next line dereferences the optional, which is undefined when it is empty, so the test
    // has to stop here on failure.
    ASSERT_TRUE(view()->currentLineRect().has_value());
    EXPECT_GT(view()->currentLineRect()->height(), 0);
    view()->setSelectedRange({0, 3});
    EXPECT_FALSE(view()->currentParagraphBand().has_value()); // a selection has no band
}

} // namespace

namespace {

class LongNoteTest : public EditorFixture {};

TEST_F(LongNoteTest, ARestyleOfALongNoteReachesItsLastLine) {
    QString text;
    // Grows the text past 60000 units, two lines at a time. "last" and "word" occur just in the
    // closing line, so the searches below cannot match an earlier one.
    while (text.size() < 60000)
        text += QStringLiteral("## Heading\nSome **bold** text and a [link](u) here.\n");
    text += QStringLiteral("last **word**");
    open(text);
    // Puts the caret as far as possible from the line under test before the colour changes, so
    // that line cannot be restyled merely for being near it.
    placeCaret(0);
    host->setEditor(editorValue(NoteColor::black, 0.85)); // every line in the other ink
    placeCaret(view()->text().size());
    view()->ensureCursorVisible();
    // Lets events that are already queued run before the layout and the formats are read.
    QApplication::processEvents();
    const QTextBlock last = view()->document()->lastBlock();
    ASSERT_GT(last.layout()->lineCount(), 0);
    EXPECT_EQ(view()->formatAt(positionOf(QStringLiteral("last"))).foreground().color(),
              QColor(Qt::white));
    EXPECT_TRUE(QFontInfo(formatAt(QStringLiteral("word")).font()).bold());
    EXPECT_GT(view()->document()->documentLayout()->documentSize().height(), 1000);
}

} // namespace

namespace {

class SelectionOverlayTest : public EditorFixture {};

TEST_F(SelectionOverlayTest, ASelectionOverTwoLinesGivesARectanglePerLine) {
    open(QStringLiteral("first line\nsecond line\nthird"));
    // Starts after "first " and takes 4 units of "line", the line break and 5 units of "secon", 10
    // in all.
    view()->setSelectedRange({6, 10}); // "line\nsecon"
    view()->updateSelectionOverlay();
    ASSERT_EQ(view()->selectionRects().size(), 2u);
    const QRectF first = view()->selectionRects()[0];
    const QRectF second = view()->selectionRects()[1];
    EXPECT_LT(first.bottom(), second.bottom());
    EXPECT_GT(first.width(), 0);
    EXPECT_GT(second.width(), 0);
    EXPECT_EQ(view()->selectionColor(), view()->noteSelectionColor);
    // An empty range must clear the rectangles of the earlier selection, not leave them on screen.
    view()->setSelectedRange({3, 0});
    view()->updateSelectionOverlay();
    EXPECT_TRUE(view()->selectionRects().empty());
}

} // namespace

namespace {

class DragSelectionTest : public EditorFixture {};

TEST_F(DragSelectionTest, WhileTheMouseSelectsOnlyTheSelectionRectanglesFollow) {
    open(QStringLiteral("alpha beta\ngamma delta\nend"));
    placeCaret(0);
    int settled = 0;
    QObject::connect(view(), &MarkdownTextView::selectionDidChange, view(), [&] { ++settled; });
    const QPoint start = view()->cursorRect().center();
    QTest::mousePress(view()->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    // The press may itself report a selection change, so counting starts after it.
    const int afterPress = settled;
    // Built by hand so that it carries the left button as held down while naming no button as its
    // cause, which is how a drag looks to the view.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(40, 20)),
                     view()->viewport()->mapToGlobal(QPointF(start + QPoint(40, 20))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view()->viewport(), &move);
    // During the drag the rectangles already follow the mouse, but the signal is held back. The
    // release then sends it exactly once, so listeners do their work for the final selection and
    // not for each mouse move.
    EXPECT_EQ(settled, afterPress);
    EXPECT_FALSE(view()->selectionRects().empty());
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, Qt::NoModifier, start + QPoint(40, 20));
    EXPECT_EQ(settled, afterPress + 1);
    EXPECT_GT(view()->selectedRange().length, 0);
}

} // namespace

namespace {

class RandomEditsTest : public MarkdownTextViewTest {};

// Edits that open and close fences and comments anywhere, checked against the whole-text pass
// after each one.
TEST_F(RandomEditsTest, AnyEditSequenceKeepsTheWholeTextPass) {
    open(QStringLiteral("# Plan\n```js\nlet a = 1 /* one\ntwo */\n```\n- [ ] task\n> quote\n"
                        "**bold** [l](u) #ff8800\n```py\nx = 1  # set\n```\nend"));
    const QStringList snippets = {
        QStringLiteral("```"), QStringLiteral("\n"),     QStringLiteral("*"),
        QStringLiteral("**"),  QStringLiteral("[a](b)"), QStringLiteral("- [ ] "),
        QStringLiteral("> "),  QStringLiteral("# "),     QStringLiteral("x"),
        QStringLiteral("`"),   QStringLiteral("/*"),     QStringLiteral("*/"),
        QStringLiteral("~~"),  QStringLiteral("py\n"),   QStringLiteral("\n```\n"),
    };
    // The fixed seed makes a failing step repeatable. The distributions are left to each standard
    // library, so another library may give a different sequence.
    std::mt19937 random(20261221);
    for (int step = 0; step < 160; ++step) {
        const auto length = int(view()->text().size());
        // The range includes length itself, so edits at the very end occur too.
        const int at = std::uniform_int_distribution<int>(0, length)(random);
        QTextCursor cursor = view()->textCursor();
        // Of the four equally likely values two insert, one deletes and one just moves the caret,
        // so the text tends to gain edits faster than it loses them.
        switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0:
        case 1:
            cursor.setPosition(at);
            // textCursor() returns a copy, so moving it has no effect on the view until it is set
            // back.
            view()->setTextCursor(cursor);
            view()->textCursor().insertText(
                snippets[std::uniform_int_distribution<int>(0, int(snippets.size()) - 1)(random)]);
            break;
        case 2: {
            const int count = std::uniform_int_distribution<int>(1, 6)(random);
            cursor.setPosition(at);
            // Clamped to the end of the text: at position length the selection is empty and the
            // step removes nothing.
            cursor.setPosition(std::min(length, at + count), QTextCursor::KeepAnchor);
            view()->setTextCursor(cursor);
            view()->textCursor().removeSelectedText();
            break;
        }
        default:
            placeCaret(at);
            break;
        }
        expectWholeTextPass(("step " + std::to_string(step)).c_str());
        // Stops at the first bad step, since later edits would build on a state that is already
        // wrong and bury the step that caused it.
        if (HasFailure())
            break;
    }
}

} // namespace
