/*
 * Checks the rectangles and data the editor view computes for its decorations: link badges, code
 * backgrounds with copy buttons, checkboxes, colour swatches, rules and quote bars. A typical test
 * opens a text, places the caret, has the view recompute its overlay and compares the result with
 * glyph positions measured through the same view, so expectations follow whatever font is in use.
 * Caret, width and scroll position must be settled before the recompute, because the overlay
 * depends on them. Parameterised suites cover the icon choice, the caret positions around a
 * checkbox and the lines that count as a rule.
 */
#include "EditorTestPrinting.h"
#include "EditorTestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>
#include <string>

namespace {

class OverlayGeometryTest : public EditorFixture {
protected:
    // Reads the stored result without recomputing it. Tests use it for follow-up checks after
    // geometry() has run; after moving the caret or scrolling, call geometry() again instead.
    const LinkBadgeOverlay& overlay() const { return view()->badgeOverlay(); }
    // The overlay as the next paint sees it.
    const LinkBadgeOverlay& geometry() {
        // Called directly so that a test need not wait for a paint event. It has to come after the
        // caret, size and scroll changes whose effect is being checked.
        view()->recomputeLinkBadgeOverlayGeometry();
        return overlay();
    }
    // Line spacing of the document's default font, not the height of a line as laid out. The two
    // can differ, which is why several expectations take the smaller of this and a measured
    // height.
    double lineHeight() const {
        return QFontMetricsF(view()->document()->defaultFont()).lineSpacing();
    }
    // The glyphs of `length` units at `needle` (document coordinates).
    QRectF glyphs(const QString& needle, qsizetype offset = 0, qsizetype length = -1) const {
        const qsizetype at = positionOf(needle, offset);
        // A negative length means the rest of the needle after the offset. For "#ff8800" with
        // offset 6 that is 7 - 6 = 1 unit, the last digit; without an offset it is the whole
        // needle.
        return view()->boundingRect({at, length < 0 ? needle.size() - offset : length});
    }
};

// Tolerance for positions that come from fractional font metrics. Swatch edges are rounded to
// whole pixels and are therefore compared exactly instead.
constexpr double near = 0.01;

// The four checks are EXPECTs, so one wrong edge does not hide the others, and `what` tells which
// rectangle failed when a test compares several.
void expectRect(const QRectF& actual, const QRectF& expected, const char* what) {
    EXPECT_NEAR(actual.left(), expected.left(), near) << what;
    EXPECT_NEAR(actual.top(), expected.top(), near) << what;
    EXPECT_NEAR(actual.width(), expected.width(), near) << what;
    EXPECT_NEAR(actual.height(), expected.height(), near) << what;
}

// ---- Link badges ----------------------------------------------------------------------

TEST_F(OverlayGeometryTest, ALinkOffTheCaretLineStartsAtItsHiddenBracketAndCarriesTheIcon) {
    open(QStringLiteral("first line\nsee [the map](https://example.com/map) here"));
    // Position 0 is on the first line, so the link's line is shown in its non-editing form.
    placeCaret(0);
    const LinkBadgeOverlay& o = geometry();
    ASSERT_EQ(o.badgeRects.size(), 1u);
    const QRectF bracketAndText = glyphs(QStringLiteral("[the map"));
    const QRectF line = glyphs(QStringLiteral("see"));
    expectRect(o.badgeRects[0],
               QRectF(bracketAndText.left() - 4, line.top() - 1.5, bracketAndText.width() + 8,
                      lineHeight() + 2),
               "badge");
    EXPECT_TRUE(o.badgeHasIcon[0]);
    EXPECT_FALSE(o.badgeIsEditing[0]);
    EXPECT_EQ(o.badgeURLs[0], QUrl(QStringLiteral("https://example.com/map")));
    EXPECT_EQ(o.badgeGroupIDs[0], 0);
}

TEST_F(OverlayGeometryTest, ALinkOnTheCaretLineCoversItsTextOnlyWithoutIcon) {
    open(QStringLiteral("first line\nsee [the map](https://example.com/map) here"));
    // The caret is on the link's line but outside the link itself. That is enough to switch the
    // badge to its editing form.
    placeCaretAt(QStringLiteral("here"));
    const LinkBadgeOverlay& o = geometry();
    ASSERT_EQ(o.badgeRects.size(), 1u);
    // Measured from the "t" of "the", not from the bracket: while the line is being edited the
    // badge leaves the Markdown marks uncovered.
    const QRectF text = glyphs(QStringLiteral("the map"));
    EXPECT_NEAR(o.badgeRects[0].left(), text.left() - 4, near);
    EXPECT_NEAR(o.badgeRects[0].width(), text.width() + 8, near);
    EXPECT_FALSE(o.badgeHasIcon[0]);
    EXPECT_TRUE(o.badgeIsEditing[0]);
}

TEST_F(OverlayGeometryTest, AWrappedLinkIsTwoRectanglesOfOneGroupWithOneIcon) {
    open(QStringLiteral("intro\n[a link whose text is long enough to wrap in a narrow note, surely]"
                        "(https://example.com/long) end"));
    // Narrow enough to wrap the label. The events must be processed before measuring, so that the
    // new size has reached the view's layout.
    host->resize(180, 400);
    QApplication::processEvents();
    placeCaret(0);
    const LinkBadgeOverlay& o = geometry();
    // How many lines the label takes depends on the font, so two is a lower bound. It also guards
    // the accesses to index 1 below.
    ASSERT_GE(o.badgeRects.size(), 2u);
    EXPECT_EQ(o.badgeGroupIDs[0], o.badgeGroupIDs[1]);
    EXPECT_GT(o.badgeRects[1].top(), o.badgeRects[0].top());
    EXPECT_TRUE(o.badgeHasIcon[0]);
    // The icon belongs to the first fragment; repeating it on continuation lines would make one
    // link look like several.
    for (std::size_t i = 1; i < o.badgeRects.size(); ++i)
        EXPECT_FALSE(o.badgeHasIcon[i]);
    for (std::size_t i = 0; i < o.badgeRects.size(); ++i)
        EXPECT_EQ(o.badgeRects[i].height(), lineHeight() + 2);
}

TEST_F(OverlayGeometryTest, ATargetThatIsNoUrlStillGetsABadgeWithoutUrl) {
    // The spaces keep the target from being a URL. The badge is still drawn, with an empty
    // optional in the URL slot, so code reading badgeURLs must test the entry before dereferencing
    // it.
    open(QStringLiteral("x\n[broken](has a space) y"));
    placeCaret(0);
    const LinkBadgeOverlay& o = geometry();
    ASSERT_EQ(o.badgeRects.size(), 1u);
    EXPECT_FALSE(o.badgeURLs[0].has_value());
}

TEST_F(OverlayGeometryTest, GroupsRunOverLinksFirstThenBareAddresses) {
    // The bare address comes first in the text but last in the arrays, since links are collected
    // before addresses. Index order is therefore not reading order, which the final comparison of
    // left edges shows; that comparison needs both badges on the same line.
    open(QStringLiteral("x\nsee https://bare.example.org/a and [one](https://one.example) and "
                        "[two](https://two.example/x), not [three](https://three.example) again"));
    placeCaret(0);
    const LinkBadgeOverlay& o = geometry();
    // The three links, then the bare address; a link's own target is no bare address.
    ASSERT_EQ(o.badgeRects.size(), 4u);
    EXPECT_EQ(o.badgeGroupIDs, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(o.badgeURLs[0], QUrl(QStringLiteral("https://one.example")));
    EXPECT_EQ(o.badgeURLs[3], QUrl(QStringLiteral("https://bare.example.org/a")));
    EXPECT_FALSE(o.badgeHasIcon[3]);
    EXPECT_FALSE(o.badgeIsEditing[3]);
    EXPECT_LT(o.badgeRects[3].left(), o.badgeRects[0].left());
}

TEST_F(OverlayGeometryTest, AFileLinkToAFolderIsADirectoryAndToAMissingPathIsNot) {
    // A real folder is needed because the directory flag reflects what is on disk. The object must
    // outlive geometry(), as its destructor removes the folder.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    open(QStringLiteral("x\n[f](") + QUrl::fromLocalFile(folder.path()).toString() +
         QStringLiteral(") [g](file:///no/such/path) [w](https://example.com)"));
    placeCaret(0);
    const LinkBadgeOverlay& o = geometry();
    ASSERT_EQ(o.badgeIsDirectory.size(), 3u);
    // Three parallel entries, in link order: the existing folder, a file URL whose path does not
    // exist, and a web address. A missing path counts as a document, not as an error.
    EXPECT_EQ(o.badgeIsDirectory, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(LinkBadgeIcon::symbolName(*o.badgeURLs[0], true), u"folder");
    EXPECT_EQ(LinkBadgeIcon::symbolName(*o.badgeURLs[1], false), u"doc");
    // The lookup leaves an entry keyed by the local path, without the file scheme.
    EXPECT_TRUE(view()->fileDirCache.contains(folder.path()));
}

// One URL with the symbol expected for it. The name becomes the test's suffix, so it must be
// unique in the suite and hold only letters, digits and underscores.
struct IconRow {
    const char* name;
    const char* url;
    bool directory;
    const char* symbol;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in
// place of its raw bytes.
void PrintTo(const IconRow& row, std::ostream* os) {
    *os << row.name;
}

class LinkBadgeIconTest : public ::testing::TestWithParam<IconRow> {};

// Calls the static function directly, so the directory flag comes from the row and the file system
// plays no part.
TEST_P(LinkBadgeIconTest, TheIconFollowsTheUrl) {
    EXPECT_EQ(
        LinkBadgeIcon::symbolName(QUrl(QString::fromLatin1(GetParam().url)), GetParam().directory),
        QString::fromLatin1(GetParam().symbol));
}

// The calendar cases win by scheme or by file extension, in any letter case and on the web as well
// as on disk. The "web" row passes true for the directory flag and still expects "link": the flag
// matters for file URLs. A text without a scheme falls back to "link" too.
INSTANTIATE_TEST_SUITE_P(
    Urls, LinkBadgeIconTest,
    ::testing::Values(IconRow{"webcal", "webcal://example.com/team", false, "calendar"},
                      IconRow{"calendar_file", "file:///tmp/Review.ICS", false, "calendar"},
                      IconRow{"ical_extension_on_the_web", "https://x.example/a.ifb", false,
                              "calendar"},
                      IconRow{"no_scheme", "example", false, "link"},
                      IconRow{"web", "https://example.com", true, "link"},
                      IconRow{"folder", "file:///tmp", true, "folder"},
                      IconRow{"document", "file:///tmp/a.txt", false, "doc"}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- Code -----------------------------------------------------------------------------

TEST_F(OverlayGeometryTest, AFencedBlockIsAsWideAsItsWidestLineWithACopyButtonInItsCorner) {
    open(QStringLiteral("x\n```\nab\nthe longest line\n```\ny"));
    placeCaret(0);
    const LinkBadgeOverlay& o = geometry();
    ASSERT_EQ(o.codeRects.size(), 1u);
    ASSERT_EQ(o.codeCopyButtons.size(), 1u);
    // The width comes from the longest line between the fences, although the left edge is taken
    // from the opening fence.
    const QRectF widest = glyphs(QStringLiteral("the longest line"));
    const QRectF first = view()->boundingRect({positionOf(QStringLiteral("```")), 1});
    // Searching from the end finds the closing fence; positionOf would give the opening one again.
    const QRectF last = view()->boundingRect({view()->text().lastIndexOf(u"```"), 1});
    const QRectF& code = o.codeRects[0];
    EXPECT_NEAR(code.left(), first.left() - 4, near);
    EXPECT_NEAR(code.width(), widest.width() + 8, near);
    EXPECT_NEAR(code.top(), first.top() - 2, near);
    // The box runs from 2 above the opening fence to 2 below the closing one, so both fence lines
    // lie inside it.
    EXPECT_NEAR(code.bottom(), last.top() + std::min(lineHeight(), last.height()) + 2, near);
    // An 18 by 18 square set 4 in from the top right corner, hence right - 22. With the box's
    // right edge at 200 and its top at 50, the button spans 178 to 196 across and 54 to 72 down.
    expectRect(o.codeCopyButtons[0].rect, QRectF(code.right() - 22, code.top() + 4, 18, 18),
               "copy button");
    // The copied text leaves out both fence lines but keeps the newline that ends the last code
    // line.
    EXPECT_EQ(o.codeCopyButtons[0].content, u"ab\nthe longest line\n");
}

TEST_F(OverlayGeometryTest, AnEmptyBlockCopiesTheEmptyText) {
    // The fences are on adjacent lines. The block is complete, so it gets its button even though
    // there is nothing between them.
    open(QStringLiteral("x\n```\n```\ny"));
    placeCaret(0);
    ASSERT_EQ(geometry().codeCopyButtons.size(), 1u);
    EXPECT_EQ(overlay().codeCopyButtons[0].content, u"");
}

TEST_F(OverlayGeometryTest, AFenceWithoutItsClosingFenceGetsNothing) {
    // Without a closing fence there is no known end, so neither a background nor a button is made,
    // not even one reaching to the end of the text.
    open(QStringLiteral("x\n```\ncode that never ends\nmore"));
    placeCaret(0);
    EXPECT_TRUE(geometry().codeRects.empty());
    EXPECT_TRUE(overlay().codeCopyButtons.empty());
}

TEST_F(OverlayGeometryTest, InlineCodeGetsABackgroundPerFragmentButNoneInsideAFence) {
    // The inline span precedes the block in the text, yet the block's rectangle is expected at
    // index 0: fenced blocks are stored first. The backticks inside the fence are plain code and
    // add no third rectangle.
    open(QStringLiteral("x\nrun `ls` now\n```\nnot `this` one\n```\n"));
    placeCaret(0);
    const LinkBadgeOverlay& o = geometry();
    ASSERT_EQ(o.codeRects.size(), 2u); // the block, then the one inline span
    const QRectF span = glyphs(QStringLiteral("`ls`"));
    // Inline code is padded by 2 at the left and right, backticks included, and has no vertical
    // padding, unlike a fenced block.
    expectRect(o.codeRects[1],
               QRectF(span.left() - 2, span.top(), span.width() + 4,
                      std::min(lineHeight(), span.height())),
               "inline code");
}

TEST_F(OverlayGeometryTest, WrappedInlineCodeGetsOneRectanglePerLine) {
    open(QStringLiteral("x\n`code that is long enough to wrap over two lines in a narrow note`"));
    host->resize(180, 400);
    QApplication::processEvents();
    placeCaret(0);
    const LinkBadgeOverlay& o = geometry();
    ASSERT_GE(o.codeRects.size(), 2u);
    EXPECT_GT(o.codeRects[1].top(), o.codeRects[0].top());
}

// ---- Checkboxes -----------------------------------------------------------------------

struct CheckboxRow {
    const char* name;
    qsizetype caretAfterBracket; // the caret at "[" + this
    bool drawn;
};

void PrintTo(const CheckboxRow& row, std::ostream* os) {
    *os << row.name;
}

// The parameter comes in through WithParamInterface because the fixture already derives from the
// GoogleTest base class; TestWithParam would bring in that base a second time.
class CheckboxGeometryTest : public OverlayGeometryTest,
                             public ::testing::WithParamInterface<CheckboxRow> {};

TEST_P(CheckboxGeometryTest, ABoxIsDrawnUnlessTheCaretIsBetweenTheBrackets) {
    open(QStringLiteral("x\n- [x] done"));
    const qsizetype bracket = positionOf(QStringLiteral("[x]"));
    // In "x\n- [x] done" the bracket is at position 4. Carets at 5 and 6 are between the brackets
    // and reveal the raw text; 4 and 7 touch the brackets from outside and keep the box.
    placeCaret(bracket + GetParam().caretAfterBracket);
    const LinkBadgeOverlay& o = geometry();
    ASSERT_EQ(o.checkboxes.size(), GetParam().drawn ? 1u : 0u);
    if (!GetParam().drawn)
        return;
    // The box is as wide as "[x]" in the font actually applied at the bracket, which need not be
    // the document's default font.
    const QFontMetricsF metrics(view()->formatAt(bracket).font());
    const QRectF at = view()->boundingRect({bracket, 1});
    expectRect(o.checkboxes[0].rect,
               QRectF(at.left(), at.top(), metrics.horizontalAdvance(QStringLiteral("[x]")),
                      metrics.lineSpacing()),
               "checkbox");
    EXPECT_TRUE(o.checkboxes[0].checked);
}

INSTANTIATE_TEST_SUITE_P(Carets, CheckboxGeometryTest,
                         ::testing::Values(CheckboxRow{"before_the_bracket", 0, true},
                                           CheckboxRow{"just_after_the_bracket", 1, false},
                                           CheckboxRow{"just_after_the_mark", 2, false},
                                           CheckboxRow{"after_the_closing_bracket", 3, true}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(OverlayGeometryTest, OpenAndDoneTasksAndCapitalX) {
    open(QStringLiteral("x\n- [ ] a\n- [X] b\n- [x] c"));
    placeCaret(0);
    // Boxes are expected in document order, and a capital X counts as done just like a small one.
    std::vector<bool> checked;
    for (const auto& box : geometry().checkboxes)
        checked.push_back(box.checked);
    EXPECT_EQ(checked, (std::vector<bool>{false, true, true}));
}

// ---- Swatches -------------------------------------------------------------------------

TEST_F(OverlayGeometryTest, ASwatchCellSitsInTheRoomAfterItsLiteral) {
    open(QStringLiteral("x\nthe colour #ff8800 here"));
    placeCaret(0);
    const LinkBadgeOverlay& o = geometry();
    ASSERT_EQ(o.colorSwatches.size(), 1u);
    const ColorSwatchBlock& swatch = o.colorSwatches[0];
    // The cell is a square with a whole-pixel side. With a line height of 16.6 this is round(18.6)
    // = 19.
    const double s = std::round(lineHeight() + 2);
    const QRectF last = glyphs(QStringLiteral("#ff8800"), 6, 1); // with the room after it
    const QRectF first = glyphs(QStringLiteral("#ff8800"), 0, 1);
    EXPECT_EQ(swatch.cellRect.size(), QSizeF(s, s));
    // The last digit's rectangle includes room kept free for the cell. With its right edge at 200
    // and s = 19, the cell runs from 178 to 197, leaving 3 before the next character.
    EXPECT_EQ(swatch.cellRect.left(), std::round(last.right() - s - 3));
    EXPECT_EQ(swatch.blockRect.left(), std::round(first.left() - 4));
    EXPECT_EQ(swatch.blockRect.top(), std::round(last.top() - 1.5));
    EXPECT_EQ(swatch.blockRect.right(), swatch.cellRect.right());
    EXPECT_EQ(swatch.blockRect.height(), s);
    EXPECT_EQ(swatch.hex, u"#ff8800");
    EXPECT_EQ(swatch.color, QColor(255, 136, 0));
    // Hit testing answers for the cell alone. The second point is at the same height but over the
    // literal's text, which belongs to blockRect and must not count as the swatch.
    EXPECT_EQ(view()->colorSwatch(swatch.cellRect.center()), swatch);
    EXPECT_FALSE(
        view()->colorSwatch(QPointF(swatch.blockRect.left() + 2, swatch.cellRect.center().y())));
}

TEST_F(OverlayGeometryTest, ALiteralWrappedOntoTwoLinesStartsAtTheSecondLinesLeftEdge) {
    open(QStringLiteral("x\nwords words words #ff8800aa"));
    // Narrow enough that the literal itself breaks.
    int width = 200;
    // The breaking width depends on the font, so the view is narrowed in steps of 2 until the
    // first and ninth characters have different tops. If that never happens, width ends at 40 and
    // the assertion below stops the test.
    for (; width > 40; width -= 2) {
        host->resize(width, 400);
        QApplication::processEvents();
        const qsizetype at = positionOf(QStringLiteral("#ff8800aa"));
        if (view()->boundingRect({at, 1}).top() != view()->boundingRect({at + 8, 1}).top())
            break;
    }
    ASSERT_GT(width, 40) << "the literal never broke";
    placeCaret(0);
    const LinkBadgeOverlay& o = geometry();
    ASSERT_EQ(o.colorSwatches.size(), 1u);
    const QRectF last = glyphs(QStringLiteral("#ff8800aa"), 8, 1);
    const QTextBlock block = view()->document()->findBlock(int(positionOf(QStringLiteral("#ff"))));
    // A text layout counts positions from the start of its own block, so the block's position has
    // to be subtracted.
    const QTextLine line = block.layout()->lineForTextPosition(
        int(positionOf(QStringLiteral("#ff8800aa"), 8) - block.position()));
    // line.x() is relative to the block, so the block's left edge is added to get document
    // coordinates like those of the overlay.
    const double lineLeft =
        view()->document()->documentLayout()->blockBoundingRect(block).left() + line.x();
    // The block starts at the second line's edge, not at the "#", which is on the line above and
    // may lie far to the right.
    EXPECT_EQ(o.colorSwatches[0].blockRect.left(), std::round(lineLeft - 4));
    EXPECT_EQ(o.colorSwatches[0].blockRect.top(), std::round(last.top() - 1.5));
}

// ---- Rules and quote bars -------------------------------------------------------------

struct RuleRow {
    const char* name;
    const char16_t* line;
    bool rule;
};

void PrintTo(const RuleRow& row, std::ostream* os) {
    *os << row.name;
}

class RuleGeometryTest : public OverlayGeometryTest,
                         public ::testing::WithParamInterface<RuleRow> {};

TEST_P(RuleGeometryTest, ThreeOrMoreOfOneMarkWithSpacesAroundMakeARule) {
    open(QStringLiteral("x\n") + QString::fromUtf16(GetParam().line) + QStringLiteral("\ny"));
    placeCaret(0);
    const LinkBadgeOverlay& o = geometry();
    ASSERT_EQ(o.dividerRects.size(), GetParam().rule ? 1u : 0u);
    if (!GetParam().rule)
        return;
    // "x\n" takes two units, so position 2 is the first character of the line under test, even
    // when that is a space.
    const QRectF line = view()->boundingRect({2, 1});
    // The rule ignores the width of its text and spans the viewport with 8 free at both ends: in a
    // viewport 400 wide it runs from 8 to 392.
    expectRect(o.dividerRects[0],
               QRectF(8, line.top(), view()->viewport()->width() - 16,
                      std::min(lineHeight(), line.height())),
               "rule");
}

// Spaces may surround the run of marks but not interrupt it, and the marks must all be the same.
// Two marks are too few, and any other text on the line rules it out.
INSTANTIATE_TEST_SUITE_P(Lines, RuleGeometryTest,
                         ::testing::Values(RuleRow{"three_hyphens", u"---", true},
                                           RuleRow{"asterisks", u"*****", true},
                                           RuleRow{"underscores_with_spaces", u"  ___  ", true},
                                           RuleRow{"two_hyphens", u"--", false},
                                           RuleRow{"spaced_hyphens", u"- - -", false},
                                           RuleRow{"mixed_marks", u"-*-", false},
                                           RuleRow{"text_after", u"---x", false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(OverlayGeometryTest, TheRuleOnTheCaretLineGetsNone) {
    open(QStringLiteral("x\n---\ny"));
    // The hyphens occupy positions 2 to 4, so the caret is among them and the raw marks stay
    // visible.
    placeCaret(3);
    EXPECT_TRUE(geometry().dividerRects.empty());
}

TEST_F(OverlayGeometryTest, QuoteLinesShareOneBarThatTheCaretLineSplits) {
    open(QStringLiteral("x\n> one\n> two\n> three\n\n> four"));
    placeCaret(0);
    const LinkBadgeOverlay& o = geometry();
    ASSERT_EQ(o.blockquoteBars.size(), 2u); // the blank line ends the first run
    const QRectF one = glyphs(QStringLiteral("> one"));
    const QRectF three = glyphs(QStringLiteral("> three"));
    // The bar is 2.5 wide, so subtracting 1.25 centres it. If "> " measures 13, the middle is (13
    // + 21) / 2 = 17 and the bar runs from 15.75 to 18.25.
    const double barX =
        (QFontMetricsF(view()->document()->defaultFont()).horizontalAdvance(QStringLiteral("> ")) +
         8 + 5 + 8) *
            0.5 -
        1.25;
    expectRect(o.blockquoteBars[0],
               QRectF(barX, one.top() + 1, 2.5, three.bottom() - one.top() - 2), "bar");

    // With the caret on the middle line, the first run falls apart into bars for "one" and
    // "three"; with "four" that makes three.
    placeCaretAt(QStringLiteral("two"));
    EXPECT_EQ(geometry().blockquoteBars.size(), 3u);
}

// ---- Code is code ---------------------------------------------------------------------

TEST_F(OverlayGeometryTest, NothingIsDecoratedInsideFencedCodeNorLinksInInlineCode) {
    // The fence holds a link, a bare address, a task, a rule and a quote, so a detector that
    // forgets to skip code shows up in its own check. The last line tests the same for a link in
    // backticks.
    open(QStringLiteral("x\n```\n[a](https://a.example) https://b.example\n- [ ] task\n---\n"
                        "> quote\n```\nand `[c](https://c.example)` too"));
    placeCaret(0);
    const LinkBadgeOverlay& o = geometry();
    EXPECT_TRUE(o.badgeRects.empty());
    EXPECT_TRUE(o.checkboxes.empty());
    EXPECT_TRUE(o.dividerRects.empty());
    EXPECT_TRUE(o.blockquoteBars.empty());
    EXPECT_EQ(o.codeRects.size(), 2u); // the block and the inline span, nothing more
}

// ---- Scope and size -------------------------------------------------------------------

TEST_F(OverlayGeometryTest, ATextAboveTheStylingLimitHasNoOverlay) {
    QString text = QStringLiteral("[a](https://a.example) #ff8800\n- [ ] t\n---\n");
    // Whole lines of 21 units are added, so the text ends just past the limit, at 200021 units at
    // most.
    while (text.size() <= 200000)
        text += QStringLiteral("a line of plain text\n");
    open(text);
    // The last line has no decoration of its own, so the lists are not empty merely because the
    // caret reveals a line's raw text.
    placeCaret(text.size());
    const LinkBadgeOverlay& o = geometry();
    EXPECT_TRUE(o.badgeRects.empty());
    EXPECT_TRUE(o.checkboxes.empty());
    EXPECT_TRUE(o.colorSwatches.empty());
    EXPECT_TRUE(o.dividerRects.empty());
}

TEST_F(OverlayGeometryTest, ALinkFarAboveTheVisiblePartHasNoBadge) {
    QString text = QStringLiteral("[top](https://top.example)\n");
    // Enough lines to keep the two links from being near the visible part at the same time.
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    text += QStringLiteral("[bottom](https://bottom.example)");
    open(text);
    placeCaret(0);
    view()->verticalScrollBar()->setValue(0);
    ASSERT_EQ(geometry().badgeRects.size(), 1u);
    EXPECT_EQ(overlay().badgeURLs[0], QUrl(QStringLiteral("https://top.example")));
    view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->maximum());
    // The overlay must be recomputed after scrolling. One badge, now for the other link, shows
    // that the old entry was replaced and not added to.
    ASSERT_EQ(geometry().badgeRects.size(), 1u);
    EXPECT_EQ(overlay().badgeURLs[0], QUrl(QStringLiteral("https://bottom.example")));
    // At the bottom the scope begins past the start of the text and ends exactly at its end, so
    // the last character is still covered.
    const TextRange scope = view()->overlayCharacterScope();
    EXPECT_GT(scope.location, 0);
    EXPECT_EQ(scope.end(), view()->text().size());
}

TEST_F(OverlayGeometryTest, TheSelectionAndTheBandAreInDocumentCoordinates) {
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    open(text);
    view()->setSelectedRange({positionOf(QStringLiteral("line 50")), 4});
    // Kept as a copy, so that the update after scrolling cannot change the values compared
    // against.
    const std::vector<QRectF> before = view()->selectionRects();
    ASSERT_EQ(before.size(), 1u);
    view()->verticalScrollBar()->setValue(300);
    view()->updateSelectionOverlay();
    // Viewport coordinates would have shifted by the scroll distance. Equal rectangles show that
    // painting has to apply the scroll offset itself.
    EXPECT_EQ(view()->selectionRects(), before);
    EXPECT_EQ(before[0], glyphs(QStringLiteral("line 50"), 0, 4));
}

} // namespace
