/*
 * Pins down how a line is cut into leading whitespace, marker and content by LineMarker, and how
 * HeadingCycle steps a line from plain text through three heading levels and back. Two tables
 * drive the parameterised tests for LineMarker::split and HeadingCycle::next, with row names
 * serving as test names. Plain tests cover the smaller parsers for heading levels, numbered
 * markers and headings, where nullopt stands for no marker or no heading. One test also switches
 * the regular expressions off to show which markers depend on them.
 */
#include "editor/LineMarker.h"
#include "editor/HeadingCycle.h"
#include "editor/MarkdownRegex.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct SplitRow {
    const char* name;
    QString line;
    QString leading;
    // Holds nullopt when the line has no marker, which differs from an empty string; the marker
    // text includes its trailing space, so leading, marker and content joined give the line back.
    std::optional<QString> marker;
    QString content;
};

void PrintTo(const SplitRow& row, std::ostream* os) {
    *os << row.name;
}

class LineMarkerSplitTest : public ::testing::TestWithParam<SplitRow> {};

TEST_P(LineMarkerSplitTest, GivesLeadingMarkerAndContent) {
    const SplitRow& row = GetParam();
    const LineMarker::Parts parts = LineMarker::split(row.line);
    EXPECT_EQ(parts.leading, row.leading);
    EXPECT_EQ(parts.marker, row.marker);
    EXPECT_EQ(parts.content, row.content);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineMarkerSplitTest,
    ::testing::Values(SplitRow{"indented_ticked_task", "  - [x] done", "  ", "- [x] ", "done"},
                      SplitRow{"open_task_before_bullet", "- [ ] todo", "", "- [ ] ", "todo"},
                      SplitRow{"capital_x_task", "- [X] ok", "", "- [X] ", "ok"},
                      SplitRow{"bullet", "- item", "", "- ", "item"},
                      SplitRow{"star_and_plus", "\t* a", "\t", "* ", "a"},
                      SplitRow{"quote", "> said", "", "> ", "said"},
                      SplitRow{"heading_longest_first", "###### six", "", "###### ", "six"},
                      SplitRow{"heading_one", "# one", "", "# ", "one"},
                      SplitRow{"tab_numbered_paren", "\t12) x", "\t", "12) ", "x"},
                      SplitRow{"numbered_dot", "3. three", "", "3. ", "three"},
                      SplitRow{"arabic_indic_digits_are_numbers",
                               QString::fromUtf16(u"\u0661\u0662. x"), "",
                               QString::fromUtf16(u"\u0661\u0662. "), "x"},
                      SplitRow{"dash_without_space", "-item", "", std::nullopt, "-item"},
                      SplitRow{"hashtag", "#tag", "", std::nullopt, "#tag"},
                      SplitRow{"seven_hashes", "####### x", "", std::nullopt, "####### x"},
                      SplitRow{"four_digits", "1234. x", "", std::nullopt, "1234. x"},
                      SplitRow{"no_break_space_is_not_leading", QString::fromUtf16(u"\u00a0- x"),
                               "", std::nullopt, QString::fromUtf16(u"\u00a0- x")},
                      SplitRow{"accented_space_is_no_marker_space",
                               QString::fromUtf16(u"- \u0301x"), "", std::nullopt,
                               QString::fromUtf16(u"- \u0301x")},
                      SplitRow{"empty_line", "", "", std::nullopt, ""},
                      SplitRow{"only_spaces", "   ", "   ", std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineMarkerTest, HeadingLevelNeedsOneToSixHashesAndASpace) {
    EXPECT_EQ(LineMarker::headingLevel(u"### "), 3);
    EXPECT_EQ(LineMarker::headingLevel(u"# "), 1);
    EXPECT_EQ(LineMarker::headingLevel(u"###### "), 6);
    // The trailing space is part of the marker, so three hashes alone have no level, just as seven
    // hashes with a space have none.
    EXPECT_EQ(LineMarker::headingLevel(u"###"), std::nullopt);
    EXPECT_EQ(LineMarker::headingLevel(u"####### "), std::nullopt);
    EXPECT_EQ(LineMarker::headingLevel(u" "), std::nullopt);
    EXPECT_EQ(LineMarker::headingLevel(u"- "), std::nullopt);
}

TEST(LineMarkerTest, NumberedMarkerReadsNumberSeparatorAndLength) {
    // The third value is the length of the whole marker in characters: one digit, the separator
    // and the space make 3 here, and "123) rest" gives 3 + 1 + 1 = 5, leaving out the text behind
    // it.
    EXPECT_EQ(LineMarker::numberedMarker(u"7. "), (LineMarker::Numbered{7, u'.', 3}));
    EXPECT_EQ(LineMarker::numberedMarker(u"123) rest"), (LineMarker::Numbered{123, u')', 5}));
    EXPECT_EQ(LineMarker::numberedMarker(u"12)"), std::nullopt);
    EXPECT_EQ(LineMarker::numberedMarker(u"1234. "), std::nullopt);
    EXPECT_EQ(LineMarker::numberedMarker(u"1:"), std::nullopt);
    EXPECT_EQ(LineMarker::numberedMarker(u"a. "), std::nullopt);
    EXPECT_EQ(LineMarker::numberedMarker(u"1.x"), std::nullopt);
    EXPECT_EQ(LineMarker::numberedMarker(u""), std::nullopt);
}

TEST(LineMarkerTest, ListMarkersAreBulletsAndNumbersOnly) {
    for (const char16_t* marker : {u"- ", u"* ", u"+ ", u"1. ", u"42) "})
        EXPECT_TRUE(LineMarker::isListMarker(marker)) << QString::fromUtf16(marker).toStdString();
    // Task prefixes are kept apart from list markers even though they begin with a bullet, so the
    // argument has to match as a whole and not just by its start.
    for (const char16_t* marker : {u"> ", u"- [ ] ", u"- [x] ", u"# ", u"-"})
        EXPECT_FALSE(LineMarker::isListMarker(marker)) << QString::fromUtf16(marker).toStdString();
}

TEST(LineMarkerTest, WithoutItsExpressionNoNumberedMarkerIsFound) {
    // While this object lives the numbered marker cannot be recognised, and split falls back to
    // treating the whole line as content; it does not throw or drop text.
    MarkdownRegex::ScopedBuildFailure failure;
    EXPECT_EQ(LineMarker::split(QStringLiteral("1. x")),
              (LineMarker::Parts{"", std::nullopt, "1. x"}));
    // The fixed prefixes need no expression.
    EXPECT_EQ(LineMarker::split(QStringLiteral("- x")).marker, QStringLiteral("- "));
}

struct CycleRow {
    const char* name;
    QString line;
    QString next;
};

void PrintTo(const CycleRow& row, std::ostream* os) {
    *os << row.name;
}

class HeadingCycleTest : public ::testing::TestWithParam<CycleRow> {};

TEST_P(HeadingCycleTest, AdvancesOneStep) {
    EXPECT_EQ(HeadingCycle::next(GetParam().line), GetParam().next);
}

// Plain lines gain "# ", levels 1 and 2 gain one hash, and level 3 or deeper loses its marker, so
// "#### Notes" goes straight to "Notes". Whatever is not a heading by the strict rule counts as
// plain and gets a prefix in front of its own hashes or indent. In "#  two" the marker takes one
// space and the other stays in the body, which gives "##", a space and " two".
INSTANTIATE_TEST_SUITE_P(
    Lines, HeadingCycleTest,
    ::testing::Values(CycleRow{"plain_becomes_h1", "Notes", "# Notes"},
                      CycleRow{"h1_becomes_h2", "# Notes", "## Notes"},
                      CycleRow{"h2_becomes_h3", "## Notes", "### Notes"},
                      CycleRow{"h3_becomes_plain", "### Notes", "Notes"},
                      CycleRow{"h4_becomes_plain", "#### Notes", "Notes"},
                      CycleRow{"h6_becomes_plain", "###### x", "x"},
                      CycleRow{"seven_hashes_are_plain", "####### x", "# ####### x"},
                      CycleRow{"hashtag_is_plain", "#Notes", "# #Notes"},
                      CycleRow{"indented_heading_is_plain", "  # x", "#   # x"},
                      CycleRow{"empty_line", "", "# "},
                      CycleRow{"bare_hashes_are_plain", "##", "# ##"},
                      CycleRow{"only_the_first_space_goes", "#  two", "##  two"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeadingCycleParseTest, GivesLevelAndBody) {
    EXPECT_EQ(HeadingCycle::parseHeading(QStringLiteral("## Plan")),
              (HeadingCycle::Heading{2, "Plan"}));
    // A heading may have an empty body, but the space is still required, so the lone hash on the
    // next line is no heading.
    EXPECT_EQ(HeadingCycle::parseHeading(QStringLiteral("# ")), (HeadingCycle::Heading{1, ""}));
    EXPECT_EQ(HeadingCycle::parseHeading(QStringLiteral("#")), std::nullopt);
    EXPECT_EQ(HeadingCycle::parseHeading(QStringLiteral("x")), std::nullopt);
}

} // namespace
