/*
 * Checks the palette's matching functions, which take unlowered text and a lower-cased pattern,
 * against the plain way of lower-casing the whole text first. The first test scans Unicode for the
 * characters that could break a shortcut for ASCII patterns. The parameterized cases then compare
 * both routes on the same input, and the last test covers ranges that would split a character.
 */
#include "palette/PaletteText.h"

#include "store/TextFunctions.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace {

// The fast paths rest on this: apart from U+0130 and U+212A, no character outside ASCII
// lower-cases to anything that holds an ASCII unit, and lower-casing maps each code point on
// its own, so an ASCII pattern can only meet ASCII characters (or those two).
TEST(PaletteText, OnlyTwoCharactersBeyondAsciiLowerCaseIntoAscii) {
    std::vector<char32_t> found;
    for (char32_t code = 0x80; code <= 0x10FFFF; ++code) {
        // Surrogates are halves of a UTF-16 pair and no characters of their own, so the scan
        // leaves them out.
        if (code >= 0xD800 && code < 0xE000)
            continue;
        const QString lower = QString::fromUcs4(&code, 1).toLower();
        if (std::any_of(lower.begin(), lower.end(), [](QChar c) { return c.unicode() < 0x80; }))
            found.push_back(code);
    }
    // U+0130 lower-cases to "i" plus a combining dot, and U+212A, the Kelvin sign, to a plain "k".
    EXPECT_EQ(found, (std::vector<char32_t>{0x130, 0x212A}));
    // Composed as the fuzzy match compares characters, two more become ASCII.
    std::vector<char32_t> composed;
    for (char32_t code = 0x80; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code < 0xE000)
            continue;
        // Lower-casing comes first and composing second. Composing turns U+037E into ";" and
        // U+1FEF into a backtick, which lower-casing alone leaves outside ASCII.
        const QString form =
            QString::fromUcs4(&code, 1).toLower().normalized(QString::NormalizationForm_C);
        if (std::any_of(form.begin(), form.end(), [](QChar c) { return c.unicode() < 0x80; }))
            composed.push_back(code);
    }
    EXPECT_EQ(composed, (std::vector<char32_t>{0x130, 0x37E, 0x1FEF, 0x212A}));
    // The capital sigmas at word ends matter here: a lower-casing that looked at its neighbours
    // would give a final sigma there and differ from the piece-by-piece result.
    const QString mixed = QStringLiteral("ΣΑΣ İ Kelvin\u212A ǅ ß ΌΣ");
    QString pieceByPiece;
    for (uint code : mixed.toUcs4()) {
        const char32_t c = code;
        pieceByPiece += QString::fromUcs4(&c, 1).toLower();
    }
    EXPECT_EQ(pieceByPiece, mixed.toLower());
}

struct TextCase {
    const char* name;
    const char* text;
    const char* pattern; // lower-cased
};

class FastPaths : public ::testing::TestWithParam<TextCase> {};

// The expected answers are worked out here with the general functions, so a case holds just its
// input. The pattern is lower-cased by neither side and must arrive that way.
TEST_P(FastPaths, GiveExactlyTheGeneralAnswers) {
    const QString text = QString::fromUtf8(GetParam().text);
    const QString pattern = QString::fromUtf8(GetParam().pattern);
    EXPECT_EQ(PaletteText::containsLowered(text, pattern), text.toLower().contains(pattern));
    EXPECT_EQ(PaletteText::fuzzyMatchLowered(text, pattern), fuzzyMatch(text.toLower(), pattern));
    EXPECT_EQ(PaletteText::loweredDistance(text, pattern),
              levenshteinDistance(text.toLower(), pattern));
}

INSTANTIATE_TEST_SUITE_P(
    Palette, FastPaths,
    ::testing::Values(TextCase{"AsciiMatch", "Shopping List", "list"},
                      TextCase{"AsciiFuzzy", "Shopping List", "spl"},
                      TextCase{"AsciiMiss", "Shopping List", "zz"},
                      TextCase{"PatternAtTheVeryEnd", "abcdefghijklmnopqrstuvwxyz", "xyz"},
                      TextCase{"LongerThanOneBlock", "0123456789abcdefghijKLMNOP", "jklm"},
                      TextCase{"DottedCapitalIMeetsI", "İ", "i"},
                      TextCase{"KelvinSignMeetsK", "5\u212A run", "5k"},
                      TextCase{"DottedCapitalILateInALongText",
                               "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaİ", "i̇"},
                      TextCase{"CarriageReturnIsOneCharacterWithLineFeed", "a\r\nb", "\n"},
                      TextCase{"DecomposedAccent", "cafe\u0301", "café"},
                      TextCase{"NonAsciiAroundAnAsciiMatch", "ÀBCÈ", "bc"},
                      TextCase{"EmptyPattern", "abc", ""}, TextCase{"EmptyText", "", "a"},
                      TextCase{"PatternLongerThanText", "ab", "abc"},
                      TextCase{"PunctuationFirst", "a #tag here", "#ta"},
                      TextCase{"GreekQuestionMarkIsASemicolon", "a\u037Eb", "a;b"},
                      TextCase{"GreekVariaIsABacktick", "x\u1FEF", "x`"},
                      TextCase{"NonAsciiTitleWithoutThePattern", "Zürich plans", "quartz"},
                      TextCase{"NonAsciiTitleWithThePattern", "Zürich plans", "zplan"}),
    [](const auto& info) { return std::string(info.param.name); });

// The two numbers are start and end, not start and length: in "a😀" the range 1 to 2 ends between
// the halves of a surrogate pair and is refused, though one of length 2 would fit. A base letter
// with its accent, and a carriage return with its line feed, count as one character too.
TEST(PaletteText, CharacterBoundaries) {
    EXPECT_TRUE(PaletteText::onCharacterBoundaries(u"abc", 1, 2));
    EXPECT_FALSE(PaletteText::onCharacterBoundaries(u"e\u0301x", 0, 1));
    EXPECT_TRUE(PaletteText::onCharacterBoundaries(u"e\u0301x", 0, 2));
    EXPECT_FALSE(PaletteText::onCharacterBoundaries(u"a😀", 1, 2));
    EXPECT_FALSE(PaletteText::onCharacterBoundaries(u"a\r\n", 1, 2));
}

} // namespace
