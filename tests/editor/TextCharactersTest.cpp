/*
 * Checks text helpers that work on characters as a reader sees them, while positions and lengths
 * stay in UTF-16 units. The shared samples are single characters made of several units, so any
 * helper that counts or cuts by unit gives a different number. The later tests cover the detection
 * of bare web addresses and what the detectors still find when their patterns cannot be built.
 */
#include "EditorTestPrinting.h"

#include "editor/CodeDetect.h"
#include "editor/MarkdownRegex.h"
#include "editor/PlainURLDetector.h"
#include "editor/TextCharacters.h"

#include <gtest/gtest.h>

namespace {

// One visible character in 8 units: three surrogate pairs and two zero-width joiners.
const QString family = QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467");
// Two regional indicators, 4 units, that form one flag.
const QString flag = QString::fromUtf16(u"\U0001F1E9\U0001F1EA");
const QString accented = QString::fromUtf16(u"e\u0301");

// Two flags in a row are four indicators, which pair off into two characters. CR LF counts as one,
// hence 3 for "a\r\nb".
TEST(TextCharactersTest, CountsGraphemeClusters) {
    EXPECT_EQ(TextCharacters::count(u"abc"), 3);
    EXPECT_EQ(TextCharacters::count(family), 1);
    EXPECT_EQ(TextCharacters::count(flag + flag), 2);
    EXPECT_EQ(TextCharacters::count(accented + u'x'), 2);
    EXPECT_EQ(TextCharacters::count(u"a\r\nb"), 3);
    EXPECT_EQ(TextCharacters::count(u""), 0);
}

// The first two characters take 1 + 8 = 9 units. Asking for more characters than there are gives
// the whole length.
TEST(TextCharactersTest, FirstCharactersNeverSplitACluster) {
    const QString text = u'a' + family + u'b';
    EXPECT_EQ(TextCharacters::lengthOfFirst(text, 2), 1 + family.size());
    EXPECT_EQ(TextCharacters::lengthOfFirst(text, 10), text.size());
    EXPECT_EQ(TextCharacters::lengthOfFirst(text, 0), 0);
}

TEST(TextCharactersTest, PrefixMustEndOnACharacterBoundary) {
    EXPECT_TRUE(TextCharacters::hasPrefix(u"- x", u"- "));
    // The combining accent attaches to the space, so the prefix would end in the middle of a
    // character.
    EXPECT_FALSE(TextCharacters::hasPrefix(QString::fromUtf16(u"- \u0301x"), u"- "));
    EXPECT_FALSE(TextCharacters::hasPrefix(u"\r\nx", u"\r"));
    EXPECT_TRUE(TextCharacters::hasPrefix(u"- ", u"- "));
    EXPECT_FALSE(TextCharacters::hasPrefix(u"-", u"- "));
    // Only the line of the position matters, however long the text before it.
    const QString longText = QString(5000, u'x') + u'\n' + QStringLiteral("- ") + accented;
    // The line break is at 5000, "-" at 5001, the space at 5002 and "e" at 5003. Position 5004
    // lies between "e" and its accent.
    EXPECT_TRUE(TextCharacters::isBoundary(longText, 5003));
    EXPECT_FALSE(TextCharacters::isBoundary(longText, 5004));
}

// The helpers differ in what they strip: the horizontal set includes the no-break space, the
// narrow one does not. A line break keeps text from being blank, though trimmedAll() removes it.
TEST(TextCharactersTest, WhitespaceSets) {
    const QString nbsp = QString::fromUtf16(u"\u00a0x\u00a0");
    EXPECT_EQ(TextCharacters::trimmedHorizontal(nbsp), QStringLiteral("x"));
    EXPECT_EQ(TextCharacters::trimmedSpacesAndTabs(nbsp), nbsp);
    EXPECT_TRUE(TextCharacters::isBlank(QString::fromUtf16(u" \t\u3000")));
    EXPECT_FALSE(TextCharacters::isBlank(u" \n "));
    EXPECT_EQ(TextCharacters::trimmedAll(u"\n x \r\n"), QStringLiteral("x"));
}

// Addresses right after "[" or "(" belong to a Markdown link and are skipped. The closing ")" and
// "]" end the other two and are not part of them.
TEST(PlainURLDetectorTest, FindsBareAddressesButNotLinkParts) {
    const QString text =
        QStringLiteral("see https://a.io/x) and [https://b.io](https://c.io) or http://d.io]");
    QStringList found;
    for (const TextRange& range : PlainURLDetector::matches(text))
        found << text.sliced(range.location, range.length);
    EXPECT_EQ(found, (QStringList{"https://a.io/x", "http://d.io"}));
}

TEST(PlainURLDetectorTest, StopsAtWhitespaceOfAnyKind) {
    const QString text = QString::fromUtf16(u"https://a.io\u00a0next");
    EXPECT_EQ(PlainURLDetector::matches(text), (std::vector<TextRange>{{0, 12}}));
}

TEST(PatternFailureTest, DetectorsFindNothingAndRulesWithoutPatternsStillHold) {
    MarkdownRegex::ScopedBuildFailure failure;
    EXPECT_TRUE(PlainURLDetector::matches(QStringLiteral("https://a.io")).empty());
    // The JSON and YAML rules need a pattern; the plain substring rules do not.
    EXPECT_EQ(CodeDetect::detect(QStringLiteral("{\"a\": 1}")), std::nullopt);
    EXPECT_EQ(CodeDetect::detect(QStringLiteral("name: x\nother: y")), std::nullopt);
    EXPECT_EQ(CodeDetect::detect(QStringLiteral("use std::io;"))->tag, QStringLiteral("rust"));
}

} // namespace
