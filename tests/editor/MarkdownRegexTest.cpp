/*
 * Tests the regular expressions shared by the editor: that they compile, that they are built once,
 * and what they match. The accessors return a pointer that is null when an expression could not be
 * built, and a scoped object can simulate that failure for all of them at once. One table lists
 * the accessors for the checks on compiling and failing, and a second pairs an accessor with a
 * text, the expected match and its capture groups. The remaining tests cover
 * MarkdownRegex::matchAll and the prefix list of PasteListMarker.
 */
#include "editor/MarkdownRegex.h"
#include "editor/PasteListMarker.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct SharedPattern {
    const char* name;
    // A pointer to the accessor, not to the expression, so the lookup happens inside the test body
    // and can see a simulated failure that starts after this table was filled.
    const QRegularExpression* (*expression)();
};

const SharedPattern sharedPatterns[] = {
    {"fencedBlock", MarkdownRegex::fencedBlock},
    {"fencedBody", MarkdownRegex::fencedBody},
    {"inlineCode", MarkdownRegex::inlineCode},
    {"link", MarkdownRegex::link},
    {"checkbox", MarkdownRegex::checkbox},
    {"checkboxParts", MarkdownRegex::checkboxParts},
    {"boldItalic", MarkdownRegex::boldItalic},
    {"bold", MarkdownRegex::bold},
    {"italic", MarkdownRegex::italic},
    {"underscoreBold", MarkdownRegex::underscoreBold},
    {"underscoreItalic", MarkdownRegex::underscoreItalic},
    {"strikethrough", MarkdownRegex::strikethrough},
};

TEST(MarkdownRegexTest, EverySharedExpressionCompiles) {
    for (const SharedPattern& pattern : sharedPatterns) {
        const QRegularExpression* expression = pattern.expression();
        // Stops the test on null, because the next line dereferences the pointer.
        ASSERT_NE(expression, nullptr) << pattern.name;
        EXPECT_TRUE(expression->isValid()) << pattern.name;
        // Compares addresses, not patterns: a second call has to return the very same object.
        EXPECT_EQ(expression, pattern.expression()) << pattern.name << " is built once";
    }
}

TEST(MarkdownRegexTest, SimulatedFailureHidesEveryExpressionAndThenRestoresThem) {
    {
        // The inner braces end the life of this object before the second loop, which is what
        // brings the expressions back; without them that loop would still see null pointers.
        MarkdownRegex::ScopedBuildFailure failure;
        for (const SharedPattern& pattern : sharedPatterns)
            EXPECT_EQ(pattern.expression(), nullptr) << pattern.name;
        EXPECT_FALSE(MarkdownRegex::build(QStringLiteral("a")).has_value());
        // The accessor gives null here, so this also checks that matchAll takes a null expression
        // and returns an empty list.
        EXPECT_TRUE(
            MarkdownRegex::matchAll(MarkdownRegex::bold(), QStringLiteral("**a**")).empty());
    }
    for (const SharedPattern& pattern : sharedPatterns)
        EXPECT_NE(pattern.expression(), nullptr) << pattern.name;
}

TEST(MarkdownRegexTest, AnInvalidPatternBuildsNothing) {
    // The regex engine behind QRegularExpression rejects a lookbehind without an upper length, so
    // this pattern is invalid although its brackets balance; the one below fails on plain syntax.
    EXPECT_FALSE(MarkdownRegex::build(QStringLiteral("(?<=a+)b")).has_value());
    EXPECT_FALSE(MarkdownRegex::build(QStringLiteral("(")).has_value());
}

// One match of a shared expression: the text it finds first, and its groups.
struct MatchRow {
    const char* name;
    const QRegularExpression* (*expression)();
    QString text;
    QString whole; // empty: no match
    // Expected captures from group 1 on, so index 0 here is group 1. Groups beyond the end of the
    // list are not compared, and a row without a match leaves the list empty.
    QStringList groups;
};

void PrintTo(const MatchRow& row, std::ostream* os) {
    *os << row.name;
}

class MarkdownRegexMatchTest : public ::testing::TestWithParam<MatchRow> {};

TEST_P(MarkdownRegexMatchTest, FindsTheConstructWithItsGroups) {
    const MatchRow& row = GetParam();
    const QRegularExpression* expression = row.expression();
    ASSERT_NE(expression, nullptr);
    const QRegularExpressionMatch match = expression->match(row.text);
    // Rows that expect no match end here; the text printed on failure is what was matched by
    // mistake.
    if (row.whole.isEmpty()) {
        EXPECT_FALSE(match.hasMatch()) << match.captured(0).toStdString();
        return;
    }
    // Has to stop the test, since the captures below would all be empty strings without a match
    // and would only add noise.
    ASSERT_TRUE(match.hasMatch());
    EXPECT_EQ(match.captured(0), row.whole);
    for (int i = 0; i < row.groups.size(); ++i)
        EXPECT_EQ(match.captured(i + 1), row.groups[i]) << "group " << i + 1;
}

QString u16(const char16_t* text) {
    return QString::fromUtf16(text);
}

INSTANTIATE_TEST_SUITE_P(
    Constructs, MarkdownRegexMatchTest,
    ::testing::Values(
        MatchRow{"fenced_block_with_language",
                 MarkdownRegex::fencedBlock,
                 "a ```js\nlet x\n``` b",
                 "```js\nlet x\n```",
                 {"js", "let x\n"}},
        MatchRow{"fenced_block_spans_lines",
                 MarkdownRegex::fencedBlock,
                 "```\na\n\nb\n```",
                 "```\na\n\nb\n```",
                 {"", "a\n\nb\n"}},
        MatchRow{"fenced_block_unclosed", MarkdownRegex::fencedBlock, "```\nno end", "", {}},
        MatchRow{"fenced_body_code_is_group_1",
                 MarkdownRegex::fencedBody,
                 "```py\nx\n```",
                 "```py\nx\n```",
                 {"x\n"}},
        MatchRow{"inline_code", MarkdownRegex::inlineCode, "a `b c` d", "`b c`", {"b c"}},
        MatchRow{"inline_code_not_in_double_backticks", MarkdownRegex::inlineCode, "``b``", "", {}},
        MatchRow{"inline_code_stops_at_line_end", MarkdownRegex::inlineCode, "`a\nb`", "", {}},
        MatchRow{"link",
                 MarkdownRegex::link,
                 "see [notes](file.md) now",
                 "[notes](file.md)",
                 {"notes", "file.md"}},
        MatchRow{"link_does_not_cross_a_line_separator",
                 MarkdownRegex::link,
                 u16(u"[a\u2028b](c)"),
                 "",
                 {}},
        MatchRow{"checkbox_ticked", MarkdownRegex::checkbox, "- [X] done", "- [X] ", {"[X]"}},
        MatchRow{"checkbox_parts",
                 MarkdownRegex::checkboxParts,
                 "  - [ ] todo",
                 "- [ ] ",
                 {"[", " ", "]"}},
        MatchRow{"bold_italic", MarkdownRegex::boldItalic, "a ***b*** c", "***b***", {"b"}},
        MatchRow{"bold_not_inside_triple_stars", MarkdownRegex::bold, "***b***", "", {}},
        MatchRow{"bold", MarkdownRegex::bold, "**b c**", "**b c**", {"b c"}},
        MatchRow{"italic", MarkdownRegex::italic, "x *i* y", "*i*", {"i"}},
        MatchRow{
            "italic_does_not_cross_a_carriage_return", MarkdownRegex::italic, "*a\rb*", "", {}},
        MatchRow{"underscore_bold", MarkdownRegex::underscoreBold, "a __b__ c", "__b__", {"b"}},
        MatchRow{"underscore_italic_not_inside_a_word",
                 MarkdownRegex::underscoreItalic,
                 "snake_case_name",
                 "",
                 {}},
        MatchRow{"underscore_italic_not_after_a_non_ascii_letter",
                 MarkdownRegex::underscoreItalic,
                 u16(u"caf\u00e9_x_"),
                 "",
                 {}},
        MatchRow{"underscore_italic_not_inside_spaces",
                 MarkdownRegex::underscoreItalic,
                 "a _ b _ c",
                 "",
                 {}},
        MatchRow{"strikethrough", MarkdownRegex::strikethrough, "~~gone~~", "~~gone~~", {"gone"}},
        MatchRow{
            "strikethrough_not_triple_tilde", MarkdownRegex::strikethrough, "~~~a~~~", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarkdownRegexTest, MatchAllReturnsEveryMatchInOrder) {
    const auto matches =
        MarkdownRegex::matchAll(MarkdownRegex::inlineCode(), QStringLiteral("`a` and `b`"));
    // Guards the two index accesses below, which would read past the end of a shorter list.
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].capturedStart(), 0);
    // Group 1 leaves out the backticks, so it holds the bare letter while the start position above
    // counts from the backtick.
    EXPECT_EQ(matches[1].captured(1), QStringLiteral("b"));
}

TEST(MarkdownRegexTest, MatchPositionsAreUtf16Offsets) {
    // An emoji outside the basic plane takes two UTF-16 units before the match.
    const auto matches = MarkdownRegex::matchAll(MarkdownRegex::bold(), u16(u"\U0001F600 **b**"));
    ASSERT_EQ(matches.size(), 1u);
    // Two units for the emoji and one for the space put the first star at index 3.
    EXPECT_EQ(matches[0].capturedStart(), 3);
}

TEST(PasteListMarkerTest, SevenPrefixesTaskFirst) {
    // The three task prefixes also begin with "- ", so code that takes the first prefix that fits
    // must meet them before the bullet, or "- [ ] a" would keep "[ ] a" as its text. The
    // comparison covers order as well as content.
    const QStringList expected = {"- [ ] ", "- [x] ", "- [X] ", "- ", "* ", "+ ", "> "};
    const auto& markers = PasteListMarker::markers();
    EXPECT_EQ(QStringList(markers.begin(), markers.end()), expected);
}

} // namespace
