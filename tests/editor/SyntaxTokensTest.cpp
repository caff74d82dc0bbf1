/*
 * Checks which parts of a code block are found as comments. A language name selects a
 * CommentStyle, that is, a set of line markers and whether block comments exist, and
 * commentRanges() searches the code with it. The style lookup is tested alone first, then the
 * ranges, mostly as the text they cover. An unknown or absent language falls back to the generic
 * style.
 */
#include "EditorTestPrinting.h"

#include "editor/MarkdownRegex.h"
#include "editor/SyntaxTokens.h"

#include <gtest/gtest.h>

namespace {

using SyntaxTokens::CommentStyle;

// Turns ranges into the text they cover, in the order returned, so that a wrong start, length or
// order shows up in the strings. Slicing requires each range to lie inside the code.
QStringList commentTexts(const QString& code, const std::optional<QString>& language) {
    QStringList texts;
    for (const TextRange& range : SyntaxTokens::commentRanges(code, language))
        texts << code.sliced(range.location, range.length);
    return texts;
}

TEST(CommentStyleTest, FamiliesHaveTheirMarkers) {
    EXPECT_EQ(CommentStyle::cFamily(), (CommentStyle{{"//"}, true}));
    EXPECT_EQ(CommentStyle::hashFamily(), (CommentStyle{{"#"}, false}));
    EXPECT_EQ(CommentStyle::dashFamily(), (CommentStyle{{"--"}, false}));
    EXPECT_EQ(CommentStyle::lispFamily(), (CommentStyle{{";"}, false}));
    EXPECT_EQ(CommentStyle::generic(), (CommentStyle{{"//", "#"}, true}));
}

// Compares addresses, not values: forLanguage() must hand out the shared family object itself. The
// lookup is exact, so "Python" with a capital gets the generic style; commentRanges() is the one
// that normalizes the name beforehand.
TEST(CommentStyleTest, LanguagesMapToFamiliesExactly) {
    const struct {
        const char* language;
        const CommentStyle& style;
    } rows[] = {
        {"swift", CommentStyle::cFamily()},      {"c++", CommentStyle::cFamily()},
        {"mm", CommentStyle::cFamily()},         {"objectivec", CommentStyle::cFamily()},
        {"python", CommentStyle::hashFamily()},  {"properties", CommentStyle::hashFamily()},
        {"r", CommentStyle::hashFamily()},       {"sql", CommentStyle::dashFamily()},
        {"ada", CommentStyle::dashFamily()},     {"s", CommentStyle::lispFamily()},
        {"clojure", CommentStyle::lispFamily()}, {"Python", CommentStyle::generic()},
        {"pascal", CommentStyle::generic()},     {"", CommentStyle::generic()},
    };
    for (const auto& row : rows)
        EXPECT_EQ(&CommentStyle::forLanguage(QString::fromLatin1(row.language)), &row.style)
            << row.language;
    EXPECT_EQ(&CommentStyle::forLanguage(std::nullopt), &CommentStyle::generic());
}

// "#include" has no space after the hash and is left out, so preprocessor lines are not taken for
// comments.
TEST(SyntaxTokensTest, HashCommentsNeedASpaceAfterTheHash) {
    EXPECT_EQ(commentTexts(QStringLiteral("a = 1 # note\n#include"), QStringLiteral("Python")),
              QStringList{"# note"});
}

// The generic style has no "--" marker, so the comment is found only if " SQL\n" is reduced to
// "sql" before the lookup.
TEST(SyntaxTokensTest, LanguageIsLowercasedAndTrimmed) {
    EXPECT_EQ(commentTexts(QStringLiteral("select 1 -- why"), QStringLiteral(" SQL\n")),
              QStringList{"-- why"});
}

// The three comments start at 0, 10 and 15, each found by a different marker.
TEST(SyntaxTokensTest, UnknownLanguageFindsEveryKindSortedByLocation) {
    const QString code = QStringLiteral("/* a */ x // b\n# c\ny");
    EXPECT_EQ(commentTexts(code, QStringLiteral("pascal")),
              (QStringList{"/* a */", "// b", "# c"}));
}

TEST(SyntaxTokensTest, OverlappingCommentsAreAllKeptInStableOrder) {
    const QString code = QStringLiteral("/* // x */");
    const auto ranges = SyntaxTokens::commentRanges(code, QStringLiteral("js"));
    // The "//" match comes first in the list of markers, the block at location 0 sorts first.
    EXPECT_EQ(ranges, (std::vector<TextRange>{{0, 10}, {3, 7}}));
}

// The first semicolon follows code on its line and does not count. In the second line the two
// leading spaces belong to the range.
TEST(SyntaxTokensTest, SemicolonCommentsAreWholeLinesWithTheirIndentation) {
    EXPECT_EQ(commentTexts(QStringLiteral("(a) ; not\n  ; yes"), QStringLiteral("lisp")),
              QStringList{"  ; yes"});
}

TEST(SyntaxTokensTest, HashFamilyHasNoBlockComments) {
    EXPECT_TRUE(commentTexts(QStringLiteral("/* x */"), QStringLiteral("ruby")).isEmpty());
}

TEST(SyntaxTokensTest, BlockCommentsSpanLines) {
    EXPECT_EQ(commentTexts(QStringLiteral("a /* one\ntwo */ b"), QStringLiteral("c")),
              QStringList{"/* one\ntwo */"});
}

// For ";" the U+2028 also begins a new line, but it is not part of the range found after it.
TEST(SyntaxTokensTest, CommentStartsAfterAnyWhitespaceOrLineBreak) {
    // A no-break space opens a "#" comment; a CR ends a line for ";" but not a comment.
    const QString code = QString::fromUtf16(u"a\u00a0# x\r; y\n\u2028; z");
    EXPECT_EQ(commentTexts(code, QStringLiteral("python")),
              QStringList{QString::fromUtf16(u"# x\r; y")});
    EXPECT_EQ(commentTexts(code, QStringLiteral("lisp")),
              (QStringList{QStringLiteral("; y"), QStringLiteral("; z")}));
}

TEST(SyntaxTokensTest, WithoutExpressionsFindsNothing) {
    // Needs a name: an unnamed temporary would be destroyed at the end of this statement, before
    // the search runs.
    MarkdownRegex::ScopedBuildFailure failure;
    EXPECT_TRUE(SyntaxTokens::commentRanges(QStringLiteral("// x /* y */"), std::nullopt).empty());
}

} // namespace
