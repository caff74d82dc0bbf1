/*
 * Checks which hex colour literals HexColorDetector::matches picks out of a text, and the colour
 * and range it reports for them. A table of texts runs through one parameterised test, which
 * compares the literal strings by way of the literals helper; separate tests then look at the
 * parsed QColor and the TextRange. The last test switches the regular expressions off and expects
 * an empty result.
 */
#include "EditorTestPrinting.h"

#include "editor/HexColorDetector.h"
#include "editor/MarkdownRegex.h"

#include <gtest/gtest.h>

namespace {

QStringList literals(const QString& text) {
    QStringList found;
    for (const HexColorDetector::Match& match : HexColorDetector::matches(text)) {
        // Ties range to hex for the whole table: cutting the range out of the text has to give
        // back the reported literal, so a wrong offset fails here even when the list of strings is
        // right.
        EXPECT_EQ(text.sliced(match.range.location, match.range.length), match.hex);
        found << match.hex;
    }
    return found;
}

struct HexRow {
    const char* name;
    QString text;
    QStringList found;
};

void PrintTo(const HexRow& row, std::ostream* os) {
    *os << row.name;
}

class HexColorDetectorTest : public ::testing::TestWithParam<HexRow> {};

TEST_P(HexColorDetectorTest, FindsColourLiterals) {
    EXPECT_EQ(literals(GetParam().text), GetParam().found);
}

// Short forms are the ambiguous ones: #123 reads as a number and #abc as a word, so both are left
// out, while #1e3, which mixes digits and letters, and #fff, one repeated letter, count as
// colours.
INSTANTIATE_TEST_SUITE_P(
    Texts, HexColorDetectorTest,
    ::testing::Values(
        HexRow{"inline_code_is_not_excluded", "see #fff, #123 and `#12ab34`", {"#fff", "#12ab34"}},
        HexRow{"six_and_eight_digits", "#ff8800 #FF800080", {"#ff8800", "#FF800080"}},
        HexRow{"short_forms_that_look_like_colours",
               "#fff #AAAA #1e3 #A1b",
               {"#fff", "#AAAA", "#1e3", "#A1b"}},
        HexRow{"short_forms_that_read_as_words_or_numbers", "#123 #abc #add #1234", {}},
        HexRow{"five_and_seven_digits", "#12345 #1234567", {}},
        HexRow{"link_target", "[x](#fff)", {}}, HexRow{"link_text", "[#ff0000](https://a.b)", {}},
        HexRow{"fenced_block", "```\n#ff0000\n```", {}}, HexRow{"after_a_slash", "a/#ff0000", {}},
        HexRow{"bare_web_address", "https://example.com/page#ff0000", {}},
        HexRow{"html_entity", "&#123;", {}}, HexRow{"double_hash", "##fff", {}},
        HexRow{"after_a_word_character", "x#fff", {}},
        HexRow{"after_a_non_ascii_letter", QString::fromUtf16(u"\u00e9#fff"), {}},
        HexRow{"followed_by_a_word_character", "#fffg #ff00001", {}},
        HexRow{"at_line_start_and_after_punctuation", "#0f0\n(#00f)", {"#0f0", "#00f"}},
        HexRow{"followed_by_a_non_ascii_letter_or_space",
               QString::fromUtf16(u"#fff\u00e9 #0f0\u00a0"),
               {"#0f0"}},
        HexRow{"address_on_another_line_excludes_nothing", "https://a.io/#fff\n#fff", {"#fff"}},
        HexRow{"link_across_lines_is_no_link", "[a\n#fff](b)", {"#fff"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HexColorDetectorValueTest, EightDigitsCarryAlpha) {
    const auto matches = HexColorDetector::matches(QStringLiteral("#ff000080"));
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].color, QColor(255, 0, 0, 128));
    EXPECT_EQ(matches[0].range, (TextRange{0, 9}));
}

TEST(HexColorDetectorValueTest, ShortFormsDoubleEachDigitAndAreOpaque) {
    const auto matches = HexColorDetector::matches(QStringLiteral("x #1e3 #fA0c"));
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].color, QColor(0x11, 0xee, 0x33, 255));
    // The alpha digit is doubled like the others, so fA0c becomes ff, aa, 00, cc; the range still
    // covers the five characters as typed, from index 7.
    EXPECT_EQ(matches[1].color, QColor(0xff, 0xaa, 0x00, 0xcc));
    EXPECT_EQ(matches[1].range, (TextRange{7, 5}));
}

TEST(HexColorDetectorValueTest, RangesAreUtf16Offsets) {
    const auto matches = HexColorDetector::matches(QString::fromUtf16(u"\U0001F3A8 #336699"));
    ASSERT_EQ(matches.size(), 1u);
    // The emoji fills units 0 and 1 and the space unit 2, so the literal starts at 3; counting
    // code points would give 2.
    EXPECT_EQ(matches[0].range, (TextRange{3, 7}));
}

TEST(HexColorDetectorValueTest, ExclusionIsByOverlapNotByLine) {
    // A link and a fence elsewhere in the text do not hide a colour beside them.
    EXPECT_EQ(literals(QStringLiteral("[a](b) #f00 ```\nx\n``` #0f0")),
              (QStringList{"#f00", "#0f0"}));
}

TEST(HexColorDetectorValueTest, WithoutItsExpressionFindsNothing) {
    MarkdownRegex::ScopedBuildFailure failure;
    EXPECT_TRUE(HexColorDetector::matches(QStringLiteral("#ff0000")).empty());
}

} // namespace
