/*
 * Checks how rich clipboard content turns into Markdown, through two entry points. Some cases fill
 * a QMimeData and call markdown(), which chooses among the formats on offer and gives either
 * Markdown or nothing. The others build a RichText by hand and call convert(), so that run sizes
 * and list data are exact and neither HTML nor RTF parsing takes part. Results are compared as
 * whole strings, so blank lines, indentation and marker order count as much as the words.
 */
#include "EditorTestPrinting.h"

#include "editor/RichPasteToMarkdown.h"
#include "editor/RtfReader.h"

#include <QFile>
#include <QMimeData>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Run = RichText::Run;

// Offers HTML as the sole format, so neither RTF nor the own Markdown type can influence the
// result. The optional is passed on as it is: compared with a plain QString, an empty optional is
// unequal, so a row also fails when nothing is converted.
std::optional<QString> fromHtml(const QString& html) {
    QMimeData data;
    data.setHtml(html);
    return RichPasteToMarkdown::markdown(data);
}

struct HtmlRow {
    // Doubles as the suffix of the generated test name, so it must be unique among the rows and
    // hold only letters, digits and underscores.
    const char* name;
    QString html;
    QString markdown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HtmlRow. Without it a failure would dump the bytes of the row.
void PrintTo(const HtmlRow& row, std::ostream* os) {
    *os << row.name;
}

class RichPasteHtmlTest : public ::testing::TestWithParam<HtmlRow> {};

TEST_P(RichPasteHtmlTest, ConvertsTheConstruct) {
    EXPECT_EQ(fromHtml(GetParam().html), GetParam().markdown);
}

// Heading levels follow from size relative to the body: with a 12pt body, 24pt gives "#", 18pt
// "##" and 14pt "###", while 13pt stays a paragraph. Monospace is judged per line: in "Run make
// all now" 8 of 16 characters are monospace and the line becomes a fence, but 8 of 30 in the
// longer sentence get backticks. Items of one list are joined by a single line break, other blocks
// by a blank line, and a typed "3." sets the number of its item while a typed bullet is dropped.
INSTANTIATE_TEST_SUITE_P(
    Constructs, RichPasteHtmlTest,
    ::testing::Values(
        HtmlRow{"headings_by_size",
                "<h1>Title</h1><p>Body text here.</p><h2>Sub</h2><h3>Third</h3>",
                "# Title\n\nBody text here.\n\n## Sub\n\n### Third"},
        HtmlRow{"css_point_sizes",
                "<p style='font-size:12pt'>Body text that sets the size of the body.</p>"
                "<p style='font-size:24pt'>One</p><p style='font-size:18pt'>Two</p>"
                "<p style='font-size:14pt'>Three</p><p style='font-size:13pt'>Small</p>",
                "Body text that sets the size of the body.\n\n# One\n\n## Two\n\n### Three\n\n"
                "Small"},
        HtmlRow{"bold_heading_has_no_markers", "<h1><b>Bold</b> <i>title</i></h1><p>Body text.</p>",
                "# Bold title\n\nBody text."},
        HtmlRow{"emphasis", "<p>a <b>bold</b> and <i>it</i> and <b><i>both</i></b></p>",
                "a **bold** and *it* and ***both***"},
        HtmlRow{"bold_run_keeps_its_trailing_space_outside", "<p><b>bold </b>x</p>", "**bold** x"},
        HtmlRow{"strikethrough", "<p><s>gone</s> <del>del</del> <b><strike>bs</strike></b></p>",
                "~~gone~~ ~~del~~ ~~**bs**~~"},
        HtmlRow{"nested_lists",
                "<p>Intro</p><ol><li>one<ul><li>inner</li></ul></li><li>two</li></ol><p>After</p>",
                "Intro\n\n1. one\n  - inner\n2. two\n\nAfter"},
        HtmlRow{"typed_number_kept", "<ol><li>3. third</li><li>next</li></ol>",
                "3. third\n2. next"},
        HtmlRow{"typed_bullet_stripped", "<ul><li>\u2022 dot</li><li>plain</li></ul>",
                "- dot\n- plain"},
        HtmlRow{"task_items_keep_their_text",
                "<ul><li><input type='checkbox' checked> Done</li><li>Todo</li></ul>",
                "- Done\n- Todo"},
        HtmlRow{"links",
                "<p><a href='https://x.org/'>https://x.org/</a> and "
                "<a href='https://y.org/a'>the docs</a></p>",
                "https://x.org/ and [the docs](https://y.org/a)"},
        HtmlRow{"inline_code", "<p>Run <code>make all</code> in the top folder</p>",
                "Run `make all` in the top folder"},
        HtmlRow{"mostly_monospace_line_gets_no_backticks", "<p>Run <code>make all</code> now</p>",
                "```\nRun make all now\n```"},
        HtmlRow{"all_monospace_is_one_fence", "<pre>int a;\n\nint b;</pre>",
                "```\nint a;\n\nint b;\n```"},
        HtmlRow{"monospace_by_family", "<p style=\"font-family: Menlo, monospace\">x = 1</p>",
                "```\nx = 1\n```"},
        HtmlRow{"quote_text_kept_as_paragraph",
                "<p>He said:</p><blockquote><p>Quoted words</p></blockquote>",
                "He said:\n\nQuoted words"},
        HtmlRow{"rule_gives_no_line", "<p>a</p><hr><p>b</p>", "a\n\nb"},
        HtmlRow{"line_break_splits_lines", "<p>one<br>two</p>", "one\n\ntwo"},
        HtmlRow{"whitespace_collapsed", "<p>a \t  b&nbsp;c</p>", "a b\u00a0c"}),
    [](const auto& info) { return std::string(info.param.name); });

// The HTML alone would convert, so the none result comes from the presence of the own type. The
// conversion steps aside as soon as that format is on offer.
TEST(RichPasteTest, OwnFormatStopsTheConversion) {
    QMimeData data;
    data.setHtml(QStringLiteral("<b>x</b>"));
    data.setData(RichPasteToMarkdown::ownMarkdownType(), "1");
    EXPECT_EQ(RichPasteToMarkdown::markdown(data), std::nullopt);
}

// None has two sources here: no rich format at all, and HTML whose only paragraph is blank. The
// second gives none rather than an empty string, so a caller can tell that there is nothing to
// insert.
TEST(RichPasteTest, NothingRichGivesNone) {
    QMimeData data;
    data.setText(QStringLiteral("plain"));
    EXPECT_EQ(RichPasteToMarkdown::markdown(data), std::nullopt);
    QMimeData empty;
    empty.setHtml(QStringLiteral("<p> </p>"));
    EXPECT_EQ(RichPasteToMarkdown::markdown(empty), std::nullopt);
}

// Both formats are valid and carry different words, which shows which of them was read.
TEST(RichPasteTest, HtmlComesBeforeRtf) {
    QMimeData data;
    data.setHtml(QStringLiteral("<p>from html</p>"));
    data.setData(QStringLiteral("text/rtf"), "{\\rtf1 from rtf}");
    EXPECT_EQ(RichPasteToMarkdown::markdown(data), QStringLiteral("from html"));
}

// Sets just the fields that convert() is tested on here; the rest of the run keeps its defaults.
Run run(const QString& text, double size, bool monospace = false) {
    Run r;
    r.text = text;
    r.pointSize = size;
    r.monospace = monospace;
    return r;
}

// A paragraph outside any list. Tests that need an item assign the list field afterwards.
RichText::Paragraph paragraph(std::vector<Run> runs) {
    return RichText::Paragraph{std::move(runs), std::nullopt, std::nullopt};
}

// The 200 characters at 12pt outweigh the 145 at 24pt, which makes 12 the body size. Both later
// lines are then twice the body size, yet only "Head" becomes a heading, since 141 characters are
// too many for one.
TEST(RichPasteConvertTest, LongLargeLineStaysAParagraph) {
    const RichText text{{paragraph({run(QString(200, u'b'), 12)}),
                         paragraph({run(QString(141, u'h'), 24)}),
                         paragraph({run(QStringLiteral("Head"), 24)})}};
    EXPECT_EQ(RichPasteToMarkdown::convert(text),
              QString(200, u'b') + "\n\n" + QString(141, u'h') + "\n\n# Head");
}

// The monospace run has 7 of the 30 characters in the line, too few for a fence. The spaces belong
// to the neighbouring runs and so stay outside the backticks.
TEST(RichPasteConvertTest, MonospaceWordInAProportionalLineGetsBackticks) {
    const RichText text{
        {paragraph({run(QStringLiteral("Use "), 12), run(QStringLiteral("grep -r"), 12, true),
                    run(QStringLiteral(" to search the tree"), 12)})}};
    EXPECT_EQ(RichPasteToMarkdown::convert(text),
              QStringLiteral("Use `grep -r` to search the tree"));
}

// U+FFFC is the object replacement character that stands where an attachment was. It is removed
// from inside a word, and a paragraph left with nothing but it or spaces adds no block, so one
// blank line separates "ab" from "c" instead of three.
TEST(RichPasteConvertTest, AttachmentsVanishAndBlankLinesGiveNoBlock) {
    const RichText text{{paragraph({run(QStringLiteral("a\uFFFCb"), 12)}),
                         paragraph({run(QStringLiteral("\uFFFC"), 12)}),
                         paragraph({run(QStringLiteral("   "), 12)}),
                         paragraph({run(QStringLiteral("c"), 12)})}};
    EXPECT_EQ(RichPasteToMarkdown::convert(text), QStringLiteral("ab\n\nc"));
}

// The typed marker "2." goes together with the tabs around it, because the list data says the item
// is unordered. The ordered item has no typed number and starts at 1, indented by two spaces for
// depth 1.
TEST(RichPasteConvertTest, UnorderedItemLosesATypedNumberAndOrderedWithoutOneIsOne) {
    RichText::Paragraph bullet = paragraph({run(QStringLiteral("\t2.\tx"), 12)});
    bullet.list = RichText::ListInfo{false, 0};
    RichText::Paragraph ordered = paragraph({run(QStringLiteral("y"), 12)});
    ordered.list = RichText::ListInfo{true, 1};
    EXPECT_EQ(RichPasteToMarkdown::convert(RichText{{bullet, ordered}}),
              QStringLiteral("- x\n  1. y"));
}

// Many sizes, two of them covering equally many characters: the smaller is the body size, so
// the larger lines are headings.
TEST(RichPasteConvertTest, BodySizeTieAmongManySizesGoesToTheSmaller) {
    // Each of the ten sizes from 13 to 22 covers one character, while 12 and 30 cover 50 each.
    // Were 30 taken as the body size, neither the 30pt nor the 24pt line would stand out as a
    // heading.
    RichText text;
    for (int size = 13; size <= 22; ++size) {
        RichText::Paragraph item = paragraph({run(QStringLiteral("x"), size)});
        // As list items these lines keep their "- " marker even at 22pt, which is well above the
        // 12pt body.
        item.list = RichText::ListInfo{false, 0};
        text.paragraphs.push_back(item);
    }
    text.paragraphs.push_back(paragraph({run(QString(50, u'a'), 12)}));
    text.paragraphs.push_back(paragraph({run(QString(50, u'b'), 30)}));
    text.paragraphs.push_back(paragraph({run(QStringLiteral("Head"), 24)}));
    QString items;
    for (int i = 0; i < 10; ++i)
        items += i == 0 ? QStringLiteral("- x") : QStringLiteral("\n- x");
    EXPECT_EQ(RichPasteToMarkdown::convert(text),
              items + "\n\n" + QString(50, u'a') + "\n\n# " + QString(50, u'b') + "\n\n# Head");
}

QByteArray fixture(const char* name) {
    // The macro must expand to a string literal, since it is joined to "/" at compile time.
    QFile file(QStringLiteral(PW_TEST_DATA_DIR "/") + QString::fromLatin1(name));
    // An ASSERT macro cannot be used in a function that returns a value, so a file that does not
    // open is recorded as a failure and the test goes on with empty data.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// RTF is the only format set, so markdown() has to fall through to it. Covers in one document what
// the reader tests check separately: heading size, emphasis, inline code, list items, a link and
// characters outside ASCII.
TEST(RichPasteRtfTest, CocoaFixtureWithEmphasisListLinkAndNonAsciiText) {
    QMimeData data;
    data.setData(QStringLiteral("text/rtf"), fixture("cocoa.rtf"));
    EXPECT_EQ(RichPasteToMarkdown::markdown(data),
              QString::fromUtf8("# Café notes\n\nPlain with **bold**, *italic* and `code`.\n\n"
                                "- First € item\n- Second Жж\n\n"
                                "Visit [the site](https://example.org/a) today."));
}

// The same content type under its other MIME name; the bold group shows that the data was parsed
// rather than taken as text.
TEST(RichPasteRtfTest, ApplicationRtfTypeIsReadToo) {
    QMimeData data;
    data.setData(QStringLiteral("application/rtf"), "{\\rtf1 {\\b x}}");
    EXPECT_EQ(RichPasteToMarkdown::markdown(data), QStringLiteral("**x**"));
}

} // namespace
