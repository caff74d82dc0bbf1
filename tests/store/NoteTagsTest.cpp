/*
 * Checks the hand-written tag scanner against a regular expression that states the same rule. Both
 * are run over one line and brought to a list of strings, so order and repeats count as well as
 * the words. Random lines search for disagreements, and a fixed example pins the expected words
 * without relying on the expression.
 */
#include "store/NoteTags.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace {

// The tag expression with \w spelled out as the note format means it in every script (marks
// included, which PCRE's own \w leaves out).
const QRegularExpression& tagExpression() {
    // Being static, the expression is compiled once for the 20000 lines. The lookbehind demands
    // white space or the line start without consuming it, and group 1 holds the word without its
    // hash. The Unicode option lets \s match spaces such as U+00A0.
    static const QRegularExpression expression(
        QStringLiteral("(?<=\\s|^)#([\\p{L}\\p{M}\\p{Nd}\\p{Nl}\\p{Pc}\\x{200C}\\x{200D}]+)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

QStringList byExpression(const QString& line) {
    QStringList words;
    QRegularExpressionMatchIterator it = tagExpression().globalMatch(line);
    while (it.hasNext())
        words << it.next().captured(1);
    return words;
}

QStringList byScanner(const QString& line) {
    QStringList words;
    for (QStringView word : NoteTags::tagWords(line))
        words << word.toString();
    return words;
}

TEST(NoteTagsScanner, AgreesWithTheExpressionOnGeneratedLines) {
    // An invalid expression matches nothing, which would make the comparison meaningless.
    ASSERT_TRUE(tagExpression().isValid());
    // The hash is listed three times to make tags more frequent. The other fragments sit near the
    // edges of the rule: U+216B counts as a word character and U+00BD does not, and U+10400 takes
    // two UTF-16 units.
    const QStringList fragments{
        QStringLiteral("#"),          QStringLiteral("#"),          QStringLiteral("#"),
        QStringLiteral(" "),          QStringLiteral("\t"),         QStringLiteral("\u00A0"),
        QStringLiteral("\u3000"),     QStringLiteral("a"),          QStringLiteral("Z"),
        QStringLiteral("_"),          QStringLiteral("-"),          QStringLiteral("3"),
        QStringLiteral("\u0663"),     QStringLiteral("\u00BD"),     QStringLiteral("\u216B"),
        QStringLiteral("\u0301"),     QStringLiteral("\u093F"),     QStringLiteral("\u200D"),
        QStringLiteral("\u200B"),     QStringLiteral("\u00E9"),     QStringLiteral("\U0001F600"),
        QStringLiteral("\U00010400"), QStringLiteral("\U0001D7CE"), QStringLiteral(","),
        QStringLiteral("\u2060"),     QStringLiteral("\u05D0"),
    };
    std::mt19937 random(7);
    // Both bounds are inclusive, hence the minus one.
    std::uniform_int_distribution<qsizetype> fragment(0, fragments.size() - 1);
    std::uniform_int_distribution<int> length(0, 14);
    for (int n = 0; n < 20000; ++n) {
        QString line;
        for (int i = length(random); i > 0; --i)
            line += fragments[fragment(random)];
        ASSERT_EQ(byScanner(line), byExpression(line)) << line.toStdString();
    }
}

TEST(NoteTagsScanner, WordsInOrderWithRepeats) {
    // The last word joins a letter of two UTF-16 units, a combining mark and a plain letter, and
    // must stay whole.
    EXPECT_EQ(byScanner(QStringLiteral("#b x #a #b a#c #\U00010400\u0301z")),
              (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b"),
                           QStringLiteral("\U00010400\u0301z")}));
    EXPECT_TRUE(byScanner(QString()).isEmpty());
    EXPECT_TRUE(byScanner(QStringLiteral("#")).isEmpty());
}

} // namespace
