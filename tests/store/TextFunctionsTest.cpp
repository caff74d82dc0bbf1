/*
 * Table-driven tests for four text helpers: fuzzy matching, edit distance, the title shown for a
 * note, and the check for letters, marks or numbers. Each group pairs a row struct with a printer,
 * an empty parameterised fixture, one test body and a table of rows, so a new case needs only a
 * new row. The rows of the first two groups pin down that text is compared by user-perceived
 * characters and canonical equivalence, not by UTF-16 units. The groups share no state and run in
 * any order.
 */
#include "store/TextFunctions.h"

#include <gtest/gtest.h>

namespace {

struct FuzzyRow {
    // Also used as the suffix of the generated test name, so it may hold only letters, digits and
    // underscores and must be unique within its table.
    const char* name;
    QString candidate;
    QString pattern;
    bool matches;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// row type. Without it a failing row would be printed as raw bytes.
void PrintTo(const FuzzyRow& row, std::ostream* os) {
    *os << row.name;
}

class FuzzyMatchTest : public ::testing::TestWithParam<FuzzyRow> {};

TEST_P(FuzzyMatchTest, InOrderIgnoringCase) {
    const FuzzyRow& row = GetParam();
    // The pattern's characters must occur in the candidate in order, with gaps allowed: "spl" is
    // found in "Shopping List" at S (0), p (3) and L (9).
    EXPECT_EQ(fuzzyMatch(row.candidate, row.pattern), row.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FuzzyMatchTest,
    ::testing::Values(
        FuzzyRow{"Subsequence", QStringLiteral("Shopping List"), QStringLiteral("spl"), true},
        FuzzyRow{"Gap", QStringLiteral("abc"), QStringLiteral("ac"), true},
        FuzzyRow{"WrongOrder", QStringLiteral("abc"), QStringLiteral("ca"), false},
        FuzzyRow{"RepeatNeedsTwo", QStringLiteral("ab"), QStringLiteral("aab"), false},
        FuzzyRow{"UpperCandidate", QStringLiteral("ABC"), QStringLiteral("abc"), true},
        FuzzyRow{"UpperPattern", QStringLiteral("abc"), QStringLiteral("ABC"), true},
        FuzzyRow{"EmptyPattern", QStringLiteral("x"), QString(), true},
        FuzzyRow{"EmptyBoth", QString(), QString(), true},
        FuzzyRow{"EmptyCandidate", QString(), QStringLiteral("a"), false},
        FuzzyRow{"PrecomposedMatchesDecomposed", QStringLiteral("caf\u00E9"),
                 QStringLiteral("e\u0301"), true},
        FuzzyRow{"DecomposedMatchesPrecomposed", QStringLiteral("cafe\u0301"),
                 QStringLiteral("\u00E9"), true},
        FuzzyRow{"AccentedIsNotPlain", QStringLiteral("caf\u00E9"), QStringLiteral("cafe"), false},
        FuzzyRow{"SharpSIsNotDoubleS", QStringLiteral("stra\u00DFe"), QStringLiteral("strasse"),
                 false},
        FuzzyRow{"UpperAccented", QStringLiteral("\u00C9T\u00C9"), QStringLiteral("\u00E9t"), true},
        FuzzyRow{"DottedCapitalI", QStringLiteral("\u0130stanbul"), QStringLiteral("i\u0307s"),
                 true},
        FuzzyRow{"DottedCapitalIIsNotPlainI", QStringLiteral("\u0130stanbul"), QStringLiteral("is"),
                 false},
        FuzzyRow{"EmojiSequenceIsOneCharacter",
                 QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 family"),
                 QStringLiteral("\U0001F468f"), false},
        FuzzyRow{"WholeEmojiSequence",
                 QStringLiteral("x \U0001F468\u200D\U0001F469\u200D\U0001F467 family"),
                 QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467fy"), true},
        FuzzyRow{"CrLfIsOneCharacter", QStringLiteral("a\r\nb"), QStringLiteral("\n"), false},
        FuzzyRow{"OtherScripts", QStringLiteral("Привет мир"), QStringLiteral("пм"), true}),
    [](const auto& info) { return std::string(info.param.name); });

struct DistanceRow {
    const char* name;
    QString a;
    QString b;
    // Counted in whole characters, not in code points or UTF-16 units.
    qsizetype distance;
};

void PrintTo(const DistanceRow& row, std::ostream* os) {
    *os << row.name;
}

class LevenshteinTest : public ::testing::TestWithParam<DistanceRow> {};

TEST_P(LevenshteinTest, CountsCharacterEditsBothWays) {
    const DistanceRow& row = GetParam();
    EXPECT_EQ(levenshteinDistance(row.a, row.b), row.distance);
    // Edit distance is symmetric, so swapping the arguments must not change the result; this
    // catches an implementation that treats the shorter or the empty side differently.
    EXPECT_EQ(levenshteinDistance(row.b, row.a), row.distance);
}

// From "kitten" to "sitting" takes k to s, e to i and an added g, so 3. Swapping two neighbours
// has no operation of its own and costs 2. Two regional indicators form one flag, so four code
// points compared with empty text cost 2, not 4. Unlike the fuzzy match, the distance is
// case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevenshteinTest,
    ::testing::Values(
        DistanceRow{"KittenSitting", QStringLiteral("kitten"), QStringLiteral("sitting"), 3},
        DistanceRow{"FlawLawn", QStringLiteral("flaw"), QStringLiteral("lawn"), 2},
        DistanceRow{"Same", QStringLiteral("abc"), QStringLiteral("abc"), 0},
        DistanceRow{"CaseMatters", QStringLiteral("A"), QStringLiteral("a"), 1},
        DistanceRow{"EmptyToText", QString(), QStringLiteral("abc"), 3},
        DistanceRow{"BothEmpty", QString(), QString(), 0},
        DistanceRow{"NoTransposition", QStringLiteral("ab"), QStringLiteral("ba"), 2},
        DistanceRow{"FlagIsOneCharacter", QStringLiteral("\U0001F1E9\U0001F1EA"),
                    QStringLiteral("x"), 1},
        DistanceRow{"FlagsCountAsCharacters",
                    QStringLiteral("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"), QString(), 2},
        DistanceRow{"CanonicalEquivalentsEqual", QStringLiteral("caf\u00E9"),
                    QStringLiteral("cafe\u0301"), 0},
        DistanceRow{"AccentIsASubstitution", QStringLiteral("caf\u00E9"), QStringLiteral("cafe"),
                    1}),
    [](const auto& info) { return std::string(info.param.name); });

struct TitleRow {
    const char* name;
    QString title;
    QString shown;
};

void PrintTo(const TitleRow& row, std::ostream* os) {
    *os << row.name;
}

class DisplayableTitleTest : public ::testing::TestWithParam<TitleRow> {};

TEST_P(DisplayableTitleTest, TrimsOrSaysUntitled) {
    // White space is cut from both ends only; "Untitled" stands in when nothing is left after the
    // cut.
    EXPECT_EQ(displayableNoteTitle(GetParam().title), GetParam().shown);
}

// The rows cover Unicode white space as well as ASCII: no-break space, ideographic space, next
// line, and the line and paragraph separators. U+200B is not white space by Unicode's definition,
// so a title made of it alone is kept and does not become "Untitled".
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayableTitleTest,
    ::testing::Values(
        TitleRow{"Trimmed", QStringLiteral("  Groceries \n"), QStringLiteral("Groceries")},
        TitleRow{"InnerSpacesKept", QStringLiteral("a  b"), QStringLiteral("a  b")},
        TitleRow{"Empty", QString(), QStringLiteral("Untitled")},
        TitleRow{"Spaces", QStringLiteral("   "), QStringLiteral("Untitled")},
        TitleRow{"LineFeedAndTab", QStringLiteral("\n\t"), QStringLiteral("Untitled")},
        TitleRow{"NoBreakSpaces", QStringLiteral("\u00A0\u00A0"), QStringLiteral("Untitled")},
        TitleRow{"OtherSeparators", QStringLiteral("\u2028\u3000x\u0085\u2029"),
                 QStringLiteral("x")},
        TitleRow{"ZeroWidthSpaceIsNotWhiteSpace", QStringLiteral("\u200B"),
                 QStringLiteral("\u200B")}),
    [](const auto& info) { return std::string(info.param.name); });

struct AlphanumericRow {
    const char* name;
    QString text;
    bool contains;
};

void PrintTo(const AlphanumericRow& row, std::ostream* os) {
    *os << row.name;
}

class ContainsAlphanumericTest : public ::testing::TestWithParam<AlphanumericRow> {};

TEST_P(ContainsAlphanumericTest, LettersMarksAndNumbersOfAnyScript) {
    EXPECT_EQ(containsAlphanumeric(GetParam().text), GetParam().contains);
}

// A combining accent on its own counts as a mark and the one-half sign as a number, while emoji
// and currency signs are symbols and do not count. U+10400 takes two UTF-16 units, so a check that
// looks at single units would miss that letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContainsAlphanumericTest,
    ::testing::Values(AlphanumericRow{"Empty", QString(), false},
                      AlphanumericRow{"PunctuationAndSpace", QStringLiteral("--- !?"), false},
                      AlphanumericRow{"Emoji", QStringLiteral("\U0001F600"), false},
                      AlphanumericRow{"Letter", QStringLiteral("x"), true},
                      AlphanumericRow{"ArabicIndicDigit", QStringLiteral("\u0663"), true},
                      AlphanumericRow{"LoneCombiningAccent", QStringLiteral("\u0301"), true},
                      AlphanumericRow{"LetterOutsideTheBasicPlane",
                                      QStringLiteral("- \U00010400 -"), true},
                      AlphanumericRow{"Fraction", QStringLiteral("\u00BD"), true},
                      AlphanumericRow{"Symbols", QStringLiteral("$ \u20AC \u00A9 #"), false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
