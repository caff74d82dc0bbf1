/*
 * Checks the line-based editing helpers for code blocks: toggling line comments, indenting and
 * outdenting, and deciding whether a caret lies on a given line. The helpers are called directly
 * on strings, without an editor view. Toggling and caret placement run from tables, while the
 * single-line comment functions and the indentation have tests of their own.
 */
#include "EditorTestPrinting.h"

#include "editor/CaretLine.h"
#include "editor/CodeCommentToggle.h"
#include "editor/CodeIndent.h"

#include <gtest/gtest.h>

namespace {

using CodeCommentToggle::Result;

struct ToggleRow {
    const char* name;
    QString text;
    // No value means that the block names no language; the row that uses it still expects the //
    // marker.
    std::optional<QString> language;
    Result result;
};

void PrintTo(const ToggleRow& row, std::ostream* os) {
    *os << row.name;
}

class CodeCommentToggleTest : public ::testing::TestWithParam<ToggleRow> {};

TEST_P(CodeCommentToggleTest, AddsOrRemovesLineComments) {
    const Result result = CodeCommentToggle::toggle(GetParam().text, GetParam().language);
    EXPECT_EQ(result.text, GetParam().result.text);
    EXPECT_EQ(result.marker, GetParam().result.marker);
    EXPECT_EQ(result.added, GetParam().result.added);
}

// One uncommented line is enough to make the toggle add, and then lines that already have a marker
// get a second one: "  // b" becomes "  // // b". A later toggle can so take one marker off each
// line and restore the block. Blank lines neither count nor change, and the language name is
// matched without regard to case or surrounding whitespace.
INSTANTIATE_TEST_SUITE_P(
    Blocks, CodeCommentToggleTest,
    ::testing::Values(
        ToggleRow{"not_all_commented_adds_to_each",
                  "a\n\n  // b",
                  "js",
                  {"// a\n\n  // // b", "//", true}},
        ToggleRow{"all_commented_removes", "// a\n//b", std::nullopt, {"a\nb", "//", false}},
        ToggleRow{
            "indentation_kept_on_add", "    x\n\ty", "swift", {"    // x\n\t// y", "//", true}},
        ToggleRow{"python_uses_hash", "x = 1", QStringLiteral(" Python\n"), {"# x = 1", "#", true}},
        ToggleRow{"sql_uses_dashes", "-- a\n  --b", "sql", {"a\n  b", "--", false}},
        ToggleRow{"lisp_uses_semicolon", "(a)", "lisp", {"; (a)", ";", true}},
        ToggleRow{"generic_uses_first_marker", "x", "pascal", {"// x", "//", true}},
        ToggleRow{
            "blank_lines_only_stay_and_count_as_added", "\n  \n", "js", {"\n  \n", "//", true}},
        ToggleRow{
            "blank_lines_keep_their_spaces", "// a\n \n// b", "js", {"a\n \nb", "//", false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodeCommentToggleLineTest, RemoveTakesOneSpaceOrTabAfterTheMarker) {
    // Two spaces of indentation stay and one of the two after the marker goes, which leaves three
    // before the x.
    EXPECT_EQ(CodeCommentToggle::removeComment("  //  x", "//"), QStringLiteral("   x"));
    EXPECT_EQ(CodeCommentToggle::removeComment("//\tx", "//"), QStringLiteral("x"));
    EXPECT_EQ(CodeCommentToggle::removeComment("//", "//"), QString());
    // A marker behind other text is not a line comment, so the line comes back unchanged.
    EXPECT_EQ(CodeCommentToggle::removeComment("x // y", "//"), QStringLiteral("x // y"));
}

TEST(CodeCommentToggleLineTest, AddPutsMarkerAndSpaceAfterTheIndentation) {
    EXPECT_EQ(CodeCommentToggle::addComment("    x", "//"), QStringLiteral("    // x"));
    // Called directly, the function marks even an empty line; it is the toggle that passes over
    // blank ones.
    EXPECT_EQ(CodeCommentToggle::addComment("", "#"), QStringLiteral("# "));
}

TEST(CodeIndentTest, IndentSkipsBlankLines) {
    EXPECT_EQ(CodeIndent::indent("a\n\n b\n\t"), QStringLiteral("  a\n\n   b\n\t"));
}

TEST(CodeIndentTest, OutdentTakesATabElseTwoSpacesElseOne) {
    // One call takes one level: a single tab of two, then two spaces of three, and nothing from a
    // line without indentation.
    EXPECT_EQ(CodeIndent::outdent("\t\tx\n   y\nz"), QStringLiteral("\tx\n y\nz"));
    EXPECT_EQ(CodeIndent::outdent(" a\n  b\n\t c"), QStringLiteral("a\nb\n c"));
}

struct CaretRow {
    const char* name;
    QString text;
    // Location and length in UTF-16 units; the length includes the line break where there is one.
    TextRange line;
    qsizetype caret;
    bool inside;
};

void PrintTo(const CaretRow& row, std::ostream* os) {
    *os << row.name;
}

class CaretLineTest : public ::testing::TestWithParam<CaretRow> {};

TEST_P(CaretLineTest, CaretIsOnTheLineUpToItsBreak) {
    const CaretRow& row = GetParam();
    EXPECT_EQ(CaretLine::contains(row.caret, row.line, row.text), row.inside);
}

// The end of the range belongs to the line only if no break precedes it. In "abc\nd" the first
// line is {0, 4}: caret 3 is on it, caret 4 already on the next. The last line {4, 1} has no
// break, so caret 5 still counts. The last two rows cover a range longer than its text and a text
// whose final unit is half of a surrogate pair.
INSTANTIATE_TEST_SUITE_P(
    Carets, CaretLineTest,
    ::testing::Values(
        CaretRow{"line_start", "abc\nd", {0, 4}, 0, true},
        CaretRow{"before_the_break", "abc\nd", {0, 4}, 3, true},
        CaretRow{"next_line_start", "abc\nd", {0, 4}, 4, false},
        CaretRow{"last_line_end_without_break", "abc\nd", {4, 1}, 5, true},
        CaretRow{"before_the_line", "abc\nd", {4, 1}, 3, false},
        CaretRow{"empty_last_line", "abc\n", {4, 0}, 4, true},
        CaretRow{"line_separator_is_a_break", QString::fromUtf16(u"ab\u2028c"), {0, 3}, 3, false},
        CaretRow{"carriage_return_is_a_break", "ab\rc", {0, 3}, 3, false},
        CaretRow{"range_past_the_text_keeps_its_end", "ab", {0, 3}, 3, true},
        CaretRow{
            "last_unit_a_surrogate_half", QString::fromUtf16(u"a\U0001F600"), {0, 3}, 3, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
