/*
 * Checks the RTF reader mostly through its effect: a document is read into RichText, convert()
 * turns that into Markdown, and the Markdown is compared. A failing row can therefore come from
 * either step. One test looks at the runs directly, for values that the Markdown does not show,
 * and the others cover input that is not RTF or that breaks off early.
 */
#include "EditorTestPrinting.h"

#include "editor/RichPasteToMarkdown.h"
#include "editor/RtfReader.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct RtfRow {
    // Becomes part of the test name, so each must be unique and free of spaces and punctuation.
    const char* name;
    QByteArray rtf;
    QString markdown;
};

void PrintTo(const RtfRow& row, std::ostream* os) {
    *os << row.name;
}

class RtfReaderTest : public ::testing::TestWithParam<RtfRow> {};

TEST_P(RtfReaderTest, ReadsWhatTheConversionNeeds) {
    const std::optional<RichText> text = RtfReader::read(GetParam().rtf);
    // Stops the row here when nothing was read, since the next line dereferences the optional.
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(RichPasteToMarkdown::convert(*text), GetParam().markdown);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, RtfReaderTest,
    ::testing::Values(
        RtfRow{"groups_scope_styles", "{\\rtf1 a {\\b b {\\i c}} d}", "a **b** ***c*** d"},
        RtfRow{"toggles_with_zero", "{\\rtf1 \\b on\\b0  off \\i it\\i0}", "**on** off *it*"},
        RtfRow{"plain_resets", "{\\rtf1 \\b\\i x \\plain y}", "***x*** y"},
        RtfRow{"strikethrough", "{\\rtf1 {\\strike gone} {\\striked1 twice}}",
               "~~gone~~ ~~twice~~"},
        RtfRow{"paragraphs_lines_and_tabs", "{\\rtf1 one\\par two\\line three\\tab four}",
               "one\n\ntwo\n\nthree four"},
        RtfRow{"escaped_braces_and_backslash", "{\\rtf1 \\{a\\} \\\\ b}", "{a} \\ b"},
        RtfRow{"hex_escapes_in_the_document_code_page", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0}",
               QString::fromUtf8("Пр")},
        RtfRow{"hex_escapes_in_the_font_charset",
               "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fcharset161 Arial "
               "Greek;}}\\f0 caf\\'e9 \\f1 \\'e1}",
               QString::fromUtf8("café α")},
        RtfRow{"unicode_with_fallback_skipped", "{\\rtf1 \\u20320?\\u22909? \\uc2\\u-3913xx!}",
               QString::fromUtf8("你好 \uf0b7!")},
        RtfRow{"surrogate_pair", "{\\rtf1\\uc0 \\u-10179\\u-8704 }", QString::fromUtf8("😀")},
        RtfRow{"units_kept_as_written", "{\\rtf1\\uc0 \\u65279 a\\u-10179 b}",
               QChar(u'\uFEFF') + QStringLiteral("a") + QChar(u'\xD83D') + QStringLiteral("b")},
        RtfRow{"double_byte_code_page", "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0 \\'93\\'fa}",
               QString::fromUtf8("あ 日")},
        RtfRow{"special_characters", "{\\rtf1 \\ldblquote a\\rdblquote \\emdash  b\\~c}",
               QString::fromUtf8("“a”— b\u00a0c")},
        RtfRow{"skipped_destinations",
               "{\\rtf1{\\fonttbl{\\f0 Times;}}{\\colortbl;\\red0\\green0\\blue0;}"
               "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}{\\*\\generator G;}"
               "{\\*\\unknown u}{\\pict\\pngblip 89504e47}text}",
               "text"},
        RtfRow{"binary_data_skipped", QByteArray("{\\rtf1 a{\\*\\blob\\bin3 }}}}b}"), "ab"},
        RtfRow{"font_sizes_make_headings",
               "{\\rtf1 \\fs48 Big\\par\\fs36 Medium\\par\\fs24 Body text that is long enough}",
               "# Big\n\n## Medium\n\nBody text that is long enough"},
        RtfRow{"monospace_font_from_the_table",
               "{\\rtf1{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern Courier New;}}"
               "\\f0 Call {\\f1 make} now}",
               "Call `make` now"},
        RtfRow{"fixed_pitch_flag",
               "{\\rtf1{\\fonttbl{\\f0\\fnil\\fprq1 Unknown Face;}}\\f0 x;\\par y;}",
               "```\nx;\ny;\n```"},
        RtfRow{"numbered_list_text",
               "{\\rtf1 \\pard\\ls1\\ilvl0 {\\listtext 1.\\tab}one\\par{\\listtext 2.\\tab}two\\par"
               "\\pard\\ls1\\ilvl1 {\\listtext \\'95\\tab}inner\\par\\pard after}",
               "1. one\n2. two\n  - inner\n\nafter"},
        RtfRow{"word_bullets", "{\\rtf1 {\\pntext\\f1\\'b7\\tab}item\\par\\pard x}", "- item\n\nx"},
        RtfRow{"hyperlink_field",
               "{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"https://a.io/x\" \\\\o \"tip\"}"
               "{\\fldrslt {\\ul a.io}}} or {\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}}",
               "see [a.io](https://a.io/x) or 3"},
        RtfRow{"stray_closing_braces_and_unclosed_groups", "{\\rtf1 a}} b {\\b c", "a b **c**"},
        RtfRow{"deep_nesting",
               QByteArray("{\\rtf1 ") + QByteArray(2000, '{') + "deep" + QByteArray(2000, '}') +
                   " ok}",
               "deep ok"}),
    [](const auto& info) { return std::string(info.param.name); });

// The last input is a cut-off "{\rtf" signature. None means the data is not RTF at all, which
// differs from a document that merely ends too soon.
TEST(RtfReaderInputTest, NotRtfGivesNone) {
    EXPECT_EQ(RtfReader::read("plain text"), std::nullopt);
    EXPECT_EQ(RtfReader::read(""), std::nullopt);
    EXPECT_EQ(RtfReader::read("{\\rt"), std::nullopt);
}

// The signature is looked for after the three UTF-8 byte order mark bytes and any space or line
// break that follows them.
TEST(RtfReaderInputTest, LeadingWhitespaceAndByteOrderMarkAreAllowed) {
    const auto text = RtfReader::read("\xEF\xBB\xBF \n{\\rtf1 x}");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(RichPasteToMarkdown::convert(*text), QStringLiteral("x"));
}

// The link starts a second run although the size does not change. The address comes from the field
// instruction, here without quotes, and the visible text from the field result.
TEST(RtfReaderInputTest, RunsCarryFontSizeAndLink) {
    const auto text =
        RtfReader::read("{\\rtf1 \\fs30 a{\\field{\\*\\fldinst HYPERLINK u}{\\fldrslt b}}}");
    ASSERT_TRUE(text.has_value());
    // Both size checks are fatal because the lines after them index into the vectors.
    ASSERT_EQ(text->paragraphs.size(), 1u);
    const auto& runs = text->paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 2u);
    // \fs30 is in half points, so 30 / 2 = 15.
    EXPECT_EQ(runs[0].pointSize, 15.0);
    EXPECT_EQ(runs[1].link, QStringLiteral("u"));
    EXPECT_EQ(runs[1].text, QStringLiteral("b"));
}

TEST(RtfReaderInputTest, TruncatedInputNeverReadsPastTheEnd) {
    for (const char* rtf :
         {"{\\rtf1 \\'", "{\\rtf1 \\'4", "{\\rtf1 \\", "{\\rtf1 \\bin99", "{\\rtf1 \\u"})
        EXPECT_TRUE(RtfReader::read(rtf).has_value()) << rtf;
}

} // namespace
