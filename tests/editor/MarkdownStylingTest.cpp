/*
 * Opens notes in a real editor view and checks the character and block formats that the styling
 * pass leaves on them. Most tests follow one path: open a text, put the caret somewhere, then read
 * the format at a piece of text found by searching for it. The caret is part of the input, because
 * many markers are hidden or faint away from it and dim near it, so tests place it explicitly
 * before reading an opacity. Settings are changed before the note is opened, or are followed by a
 * posted notification so that open editors pick them up. The last tests cover the length limit,
 * the empty note and several editors at once.
 */
#include "EditorTestSupport.h"

#include "editor/ColorFormats.h"
#include "editor/NoteFont.h"
#include "store/AppSettings.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <ostream>

namespace {

constexpr double dim = 0.35;
constexpr double faint = 0.15;
constexpr double alphaTolerance = 0.01;

class MarkdownStylingTest : public EditorFixture {};

// Drawn in the 0.01-point font that takes no room.
bool collapsed(const QTextCharFormat& format) {
    // A font sized in pixels reports -1 here, so the lower bound keeps ordinary text, which these
    // tests measure in pixels, from counting as collapsed.
    const double points = format.font().pointSizeF();
    return points > 0 && points < 0.1;
}

// ---- Headings ------------------------------------------------------------------------------

struct HeadingRow {
    const char* name;
    const char* line;
    int size; // 0: no heading
};

void PrintTo(const HeadingRow& row, std::ostream* os) {
    *os << row.name;
}

class HeadingTest : public EditorFixture, public ::testing::WithParamInterface<HeadingRow> {};

TEST_P(HeadingTest, HeadingLinesAreBoldAtTheirSize) {
    const HeadingRow& row = GetParam();
    // The lines around it keep the tested line away from both ends of the note, so the result does
    // not depend on being first or last.
    open(QStringLiteral("intro\n") + QString::fromUtf8(row.line) + QStringLiteral("\nend"));
    // Drops everything up to the first space: "# Title" is looked up as "Title" and "#tag here" as
    // "here". The format is therefore read from the text behind the hashes, not from the marker.
    const QString body = QString::fromUtf8(row.line).section(u' ', 1);
    const QTextCharFormat format = formatAt(body);
    if (row.size == 0) {
        EXPECT_EQ(format.font().pixelSize(), 12);
        // QFontInfo describes the font that was really matched, so this looks at the weight on
        // screen and not just at the one requested.
        EXPECT_FALSE(QFontInfo(format.font()).bold());
        return;
    }
    EXPECT_EQ(format.font().pixelSize(), row.size);
    EXPECT_TRUE(QFontInfo(format.font()).bold());
}

// The sizes assume a body of 12 pixels. From level four on a heading is no larger than the body,
// so its bold weight alone tells it apart from the rows that expect no heading.
INSTANTIATE_TEST_SUITE_P(Levels, HeadingTest,
                         ::testing::Values(HeadingRow{"LevelOneIsBodyPlusFour", "# Title", 16},
                                           HeadingRow{"LevelTwoIsBodyPlusTwo", "## Plan", 14},
                                           HeadingRow{"LevelThreeIsBodyPlusOne", "### Part", 13},
                                           HeadingRow{"LevelFourIsBody", "#### Note", 12},
                                           HeadingRow{"LevelSixIsBody", "###### Deep", 12},
                                           HeadingRow{"SevenHashesIsNoHeading", "####### Seven", 0},
                                           HeadingRow{"HashWithoutSpaceIsNoHeading", "#tag here",
                                                      0}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MarkdownStylingTest, HeadingMarkerIsFaintOffTheCaretLineAndDimOnIt) {
    open(QStringLiteral("## Plan\nother"));
    placeCaretAt(QStringLiteral("other"));
    EXPECT_NEAR(alphaAt(QStringLiteral("## ")), faint, alphaTolerance);
    placeCaretAt(QStringLiteral("Plan"));
    EXPECT_NEAR(alphaAt(QStringLiteral("## ")), dim, alphaTolerance);
}

TEST_F(MarkdownStylingTest, BodySizeFollowsTheSetting) {
    // Has to come before open, as no notification is posted here. The fonts use whole pixels: 12.5
    // becomes 13 for the body, and the level one heading, four larger, becomes 17 whether the
    // rounding is done before or after the addition.
    AppSettings::setValue(SettingsKey::editorFontSize, 12.5);
    open(QStringLiteral("# Big\ntext"));
    EXPECT_EQ(pixelSizeAt(QStringLiteral("Big")), 17);
    EXPECT_EQ(view()->document()->defaultFont().pixelSize(), 13);
}

// ---- Rules, quotes, tasks, lists -----------------------------------------------------------

struct RuleRow {
    const char* name;
    const char* line;
    bool rule;
};

void PrintTo(const RuleRow& row, std::ostream* os) {
    *os << row.name;
}

class RuleTest : public EditorFixture, public ::testing::WithParamInterface<RuleRow> {};

TEST_P(RuleTest, RulesAreClearOffTheCaretLineAndDimOnIt) {
    const RuleRow& row = GetParam();
    const QString line = QString::fromUtf8(row.line);
    open(QStringLiteral("above\n") + line + QStringLiteral("\nbelow"));
    placeCaretAt(QStringLiteral("below"));
    // Reads the last character, so a style that reached just the start of the line would not pass.
    // Both values are taken before the branch because the caret has to move in between.
    const double off = alphaAt(line, line.size() - 1);
    placeCaretAt(line, 1);
    const double on = alphaAt(line, line.size() - 1);
    if (row.rule) {
        EXPECT_NEAR(off, 0, alphaTolerance);
        EXPECT_NEAR(on, dim, alphaTolerance);
    } else {
        // The bound lies between faint and dim: a list dash drawn dim at 0.35 still passes, while
        // a hidden or faint one fails.
        EXPECT_GT(off, 0.3);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, RuleTest,
                         ::testing::Values(RuleRow{"ThreeDashes", "---", true},
                                           RuleRow{"ThreeStars", "***", true},
                                           RuleRow{"ThreeUnderscores", "___", true},
                                           RuleRow{"FiveDashes", "-----", true},
                                           RuleRow{"TwoDashesAreNoRule", "--", false},
                                           RuleRow{"SpacedDashesAreAListItem", "- - -", false},
                                           RuleRow{"MixedIsNoRule", "-*-", false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MarkdownStylingTest, QuoteMarkerIsHiddenAndItsTextItalicAtQuoteInk) {
    open(QStringLiteral("> quoted\nelsewhere"));
    placeCaretAt(QStringLiteral("elsewhere"));
    EXPECT_NEAR(alphaAt(QStringLiteral("> ")), 0, alphaTolerance);
    const QTextCharFormat text = formatAt(QStringLiteral("quoted"));
    EXPECT_TRUE(text.font().italic());
    // Quote text has an ink of its own, slightly lighter than full, and keeps it apart from the
    // marker, whose opacity changes with the caret.
    EXPECT_NEAR(text.foreground().color().alphaF(), 0.85, alphaTolerance);
    placeCaretAt(QStringLiteral("quoted"));
    EXPECT_NEAR(alphaAt(QStringLiteral("> ")), dim, alphaTolerance);
}

TEST_F(MarkdownStylingTest, TickedTaskIsStruckWithMonospacedBracketsHiddenUntilTheCaretIsInside) {
    open(QStringLiteral("- [x] done\nplain"));
    placeCaretAt(QStringLiteral("plain"));
    const QTextCharFormat done = formatAt(QStringLiteral("done"));
    EXPECT_TRUE(done.fontStrikeOut());
    EXPECT_NEAR(done.foreground().color().alphaF(), dim, alphaTolerance);
    const QFont bracket = formatAt(QStringLiteral("[x]")).font();
    // Both sides go through QFontInfo because a requested family can be an alias; comparing the
    // resolved names avoids a false difference.
    EXPECT_EQ(QFontInfo(bracket).family(),
              QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family());
    EXPECT_EQ(bracket.pixelSize(), 12);

    // Looks the formats up afresh on every call, since moving the caret restyles the text. It
    // reads the opening bracket and, at offset 2, the closing one, and requires both to be fully
    // clear.
    const auto hiddenBrackets = [&] {
        return formatAt(QStringLiteral("[x]")).foreground().color().alpha() == 0 &&
               formatAt(QStringLiteral("[x]"), 2).foreground().color().alpha() == 0;
    };
    EXPECT_TRUE(hiddenBrackets());
    placeCaretAt(QStringLiteral("[x]")); // right before "[": still hidden
    EXPECT_TRUE(hiddenBrackets());
    // Between "[" and "x", so strictly inside. The positions at either edge, offsets 0 and 3,
    // leave the brackets hidden, which makes being on the same line not enough, unlike for most
    // other markers here.
    placeCaretAt(QStringLiteral("[x]"), 1);
    EXPECT_FALSE(hiddenBrackets());
    placeCaretAt(QStringLiteral("[x]"), 3); // right after "]"
    EXPECT_TRUE(hiddenBrackets());
}

TEST_F(MarkdownStylingTest, ListMarkersAreDimAndWrappedLinesHangUnderTheText) {
    open(QStringLiteral("  - item that is long enough to wrap over more than one line of a narrow "
                        "note, surely it wraps\nnext"));
    placeCaretAt(QStringLiteral("next"));
    // Offset 2 skips the two spaces of indent and lands on the dash.
    EXPECT_NEAR(alphaAt(QStringLiteral("  - "), 2), dim, alphaTolerance);
    const QTextBlock block = view()->document()->firstBlock();
    EXPECT_GT(block.blockFormat().leftMargin(), 0);
    // The negative indent cancels the margin for the first line, so that line starts at the left
    // edge while the wrapped ones start at the margin.
    EXPECT_EQ(block.blockFormat().textIndent(), -block.blockFormat().leftMargin());
    // The text must really have wrapped, or there would be no second line to measure below.
    ASSERT_GT(block.layout()->lineCount(), 1);
    const double firstX = block.layout()->lineAt(0).x();
    const double wrappedX = block.layout()->lineAt(1).x();
    const double itemX =
        block.layout()->lineAt(0).cursorToX(int(positionOf(QStringLiteral("item"))));
    // The margin has to equal the width of the indent and marker as drawn; one pixel of slack
    // allows for fractional glyph widths.
    EXPECT_NEAR(wrappedX, itemX, 1.0);
    EXPECT_LT(firstX, wrappedX);
}

// ---- Emphasis, code, links -----------------------------------------------------------------

TEST_F(MarkdownStylingTest, EmphasisDelimitersAreDimOnTheCaretLineAndFaintElsewhere) {
    open(QStringLiteral("**bold** and *it* and ~~gone~~\nother"));
    placeCaretAt(QStringLiteral("other"));
    EXPECT_TRUE(QFontInfo(formatAt(QStringLiteral("bold")).font()).bold());
    EXPECT_TRUE(formatAt(QStringLiteral("it*")).font().italic());
    EXPECT_TRUE(formatAt(QStringLiteral("gone")).fontStrikeOut());
    EXPECT_NEAR(alphaAt(QStringLiteral("**bold")), faint, alphaTolerance);
    // Offset 6 is just past "~~gone", on the first closing tilde, so this covers the delimiter at
    // the end while the line above covers one at the start.
    EXPECT_NEAR(alphaAt(QStringLiteral("~~gone"), 6), faint, alphaTolerance);
    placeCaretAt(QStringLiteral("bold"));
    EXPECT_NEAR(alphaAt(QStringLiteral("**bold")), dim, alphaTolerance);
}

TEST_F(MarkdownStylingTest, EmphasisInsideCodeIsNotApplied) {
    open(QStringLiteral("`**a**` and\n```\n**b**\n```\nend"));
    // The code font is medium, never bold.
    EXPECT_LT(QFontInfo(formatAt(QStringLiteral("a**")).font()).weight(), QFont::DemiBold);
    // The stars in the search text pick out the letter inside the fence, and the bound allows a
    // medium weight but not a bold one.
    EXPECT_LT(QFontInfo(formatAt(QStringLiteral("b**")).font()).weight(), QFont::DemiBold);
}

TEST_F(MarkdownStylingTest, FencedCodeTakesTheCodeFontWithDimCommentsAndFaintFences) {
    // Names a font of its own so that the check on the family cannot pass by way of the system's
    // fixed font.
    AppSettings::setValue(SettingsKey::codeFont, QStringLiteral("Hack"));
    open(QStringLiteral("text\n```python\nx = 1  # set\n```\nafter"));
    placeCaretAt(QStringLiteral("after"));
    const QTextCharFormat code = formatAt(QStringLiteral("x = 1"));
    EXPECT_EQ(QFontInfo(code.font()).family(), u"Hack");
    // One pixel below the body size of 12.
    EXPECT_EQ(code.font().pixelSize(), 11);
    EXPECT_NEAR(alphaAt(QStringLiteral("# set")), dim, alphaTolerance);
    EXPECT_GT(alphaAt(QStringLiteral("x = 1")), 0.8);
    EXPECT_NEAR(alphaAt(QStringLiteral("```python")), faint, alphaTolerance);
    // Offset 4 puts the caret inside the language name, on the fence line itself, which lifts the
    // fence from faint to dim.
    placeCaretAt(QStringLiteral("```python"), 4);
    EXPECT_NEAR(alphaAt(QStringLiteral("```python")), dim, alphaTolerance);
}

TEST_F(MarkdownStylingTest, InsideFencedCodeNothingIsHiddenAndNoLineIsStyled) {
    // Shell prompts, YAML separators, tasks and links in code stay as written.
    open(QStringLiteral("```\n> prompt\n---\n- [ ] box\n# not a heading\nsee [a](b)\n```\nend"));
    placeCaretAt(QStringLiteral("end"));
    // Outside a fence the first characters of these texts would be hidden or dimmed. A bound of
    // 0.8 demands nearly full ink, so dim at 0.35 fails as well; "](b)" checks the closing half of
    // the link separately.
    for (const char* needle : {"> prompt", "---", "[ ] box", "[a](b)", "](b)"})
        EXPECT_GT(alphaAt(QString::fromLatin1(needle)), 0.8) << needle;
    // The code size of 11, not the 16 that a level one heading would get.
    EXPECT_EQ(pixelSizeAt(QStringLiteral("not a heading")), 11);
    EXPECT_FALSE(collapsed(formatAt(QStringLiteral("[a](b)"))));
    EXPECT_GT(alphaAt(QStringLiteral("[ ] box")), 0.8);
}

TEST_F(MarkdownStylingTest, LinkSyntaxIsHiddenOffTheCaretLineAndShownOnIt) {
    open(QStringLiteral("see [notes](file.md) now\nother"));
    placeCaretAt(QStringLiteral("other"));
    // From this line on the name stands for the format and hides the fixture's open method for the
    // rest of the test.
    const QTextCharFormat open = formatAt(QStringLiteral("[notes"));
    EXPECT_TRUE(collapsed(open));
    EXPECT_NEAR(open.foreground().color().alphaF(), 0, alphaTolerance);
    // With a body of 12 this is 12 + 1 = 13. The collapsed bracket takes up no width itself, so
    // the letter spacing is what makes the gap.
    EXPECT_EQ(open.fontLetterSpacing(), 13); // max(B, 10) + 1
    EXPECT_TRUE(collapsed(formatAt(QStringLiteral("](file"))));
    // The space before the link gets extra room too, and the closing parenthesis below gets some
    // behind it.
    EXPECT_EQ(formatAt(QStringLiteral(" [notes")).fontLetterSpacing(), 4);
    EXPECT_EQ(formatAt(QStringLiteral(") now")).fontLetterSpacing(), 3);
    EXPECT_GT(alphaAt(QStringLiteral("notes")), 0.8);

    placeCaretAt(QStringLiteral("notes"));
    const QTextCharFormat shown = formatAt(QStringLiteral("[notes"));
    EXPECT_FALSE(collapsed(shown));
    EXPECT_NEAR(shown.foreground().color().alphaF(), dim, alphaTolerance);
    // The room has to go once the syntax is visible, or the bracket would be drawn with a gap
    // after it.
    EXPECT_EQ(shown.fontLetterSpacing(), 0);
    EXPECT_NEAR(alphaAt(QStringLiteral("file.md")), dim, alphaTolerance);
}

TEST_F(MarkdownStylingTest, HexColoursLeaveRoomForTheSwatch) {
    open(QStringLiteral("tint #ff8800 here"));
    const QTextCharFormat last = formatAt(QStringLiteral("#ff8800"), 6);
    // The room hangs on the last digit, offset 6 in the seven characters, because letter spacing
    // is added after a character.
    EXPECT_EQ(last.fontLetterSpacing(), view()->styleSettings().swatchKern);
    EXPECT_EQ(formatAt(QStringLiteral(" #ff8800")).fontLetterSpacing(), 4);
    const ColorFormats formats(QStringLiteral("#ff8800"), QColor(0xff, 0x88, 0x00));
    // Builds the expected text from ColorFormats, so the test follows its number format and pins
    // just the layout: RGB, HSL and the hint on three lines.
    const QString tip = formats.rgb + u'\n' + formats.hsl +
                        QStringLiteral("\nClick the swatch to copy, right-click for more formats");
    EXPECT_EQ(formatAt(QStringLiteral("#ff8800")).toolTip(), tip);
    EXPECT_EQ(formatAt(QStringLiteral("#ff8800"), 6).toolTip(), tip);
    EXPECT_TRUE(formatAt(QStringLiteral(" here")).toolTip().isEmpty());
}

TEST_F(MarkdownStylingTest, AHexColourAtALineStartHasNoRoomBeforeIt) {
    open(QStringLiteral("a\n#ff8800 b"));
    // Asks the view by absolute position, since the break at index 1 has no text to search for.
    // Before a colour in mid-line that character would carry a spacing of 4.
    EXPECT_EQ(view()->formatAt(1).fontLetterSpacing(), 0); // the line break
    EXPECT_EQ(formatAt(QStringLiteral("#ff8800"), 6).fontLetterSpacing(),
              view()->styleSettings().swatchKern);
}

// ---- Long texts and the pass's own state ---------------------------------------------------

TEST_F(MarkdownStylingTest, TextsAboveTheLimitKeepOnlyTheBaseStyle) {
    QString text = QStringLiteral("# Heading\n- [x] done\n[l](u)\n");
    // Builds exactly one unit above the limit. The opening lines take 28 units and 3278 filler
    // lines of 61 bring that to 199986, so the tail below is 15 letters. Stopping 61 short of the
    // target keeps the loop from overshooting, and at least one letter is left for the tail.
    while (text.size() < 200001 - 61)
        text += QString(60, u'a') + u'\n';
    text += QString(200001 - text.size(), u'b');
    ASSERT_EQ(text.size(), 200001);
    open(text);
    // The body size, although the line is a level one heading.
    EXPECT_EQ(pixelSizeAt(QStringLiteral("Heading")), 12);
    EXPECT_FALSE(formatAt(QStringLiteral("done")).fontStrikeOut());
    EXPECT_GT(alphaAt(QStringLiteral("[x]")), 0.3);
    EXPECT_GT(alphaAt(QStringLiteral("[l]")), 0.8);

    // One unit fewer and the styling is back.
    QTest::keyClick(view(), Qt::Key_Backspace);
    // The limit is inclusive: 200000 units are styled and 200001 are not. The edit is a real key
    // press, so the switch back happens through ordinary typing.
    EXPECT_EQ(view()->text().size(), 200000);
    EXPECT_EQ(pixelSizeAt(QStringLiteral("Heading")), 16);
}

TEST_F(MarkdownStylingTest, AnEmptyNoteIsLeftAlone) {
    open(QString());
    // Zero lines and no layout formats together show that the pass left without touching the
    // block.
    EXPECT_EQ(view()->linesStyledByLastPass(), 0);
    EXPECT_TRUE(view()->document()->firstBlock().layout()->formats().isEmpty());
}

TEST_F(MarkdownStylingTest, EditorFontChangeRestylesEveryEditor) {
    open(QStringLiteral("# Title\nbody"));
    // A second editor with no link to the fixture's own, so it can learn of the change only
    // through the notification.
    StickyTextEditorHost second(editorValue(NoteColor::blue, 0.85));
    EXPECT_EQ(pixelSizeAt(QStringLiteral("Title")), 16);
    AppSettings::setValue(SettingsKey::editorFontSize, 15);
    AppSettings::setValue(SettingsKey::editorFont, QStringLiteral("Lora"));
    // Both settings are stored first, so one notification is enough to apply size and family
    // together.
    NotificationCenter::defaultCenter().post(NotificationName::EditorFontChanged);
    // The new body size of 15 plus four.
    EXPECT_EQ(pixelSizeAt(QStringLiteral("Title")), 19);
    EXPECT_EQ(QFontInfo(formatAt(QStringLiteral("Title")).font()).family(), u"Lora");
    EXPECT_EQ(second.textView()->document()->defaultFont().pixelSize(), 15);
    // Restyling changes formats and not the text, so the fixture's count of writes has to stay at
    // zero.
    EXPECT_EQ(writes, 0);
}

} // namespace
