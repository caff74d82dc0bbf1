/*
 * Pins down the short text previews taken from a note's body: its leading lines, a cut to a
 * maximum length, and the lines around a given one. All three work on plain strings, with no note
 * or widget involved. The leading lines leave out headings and tag lines, whereas the neighbours
 * leave out blank lines only.
 */
#include "palette/NotePeek.h"

#include "PaletteTestSupport.h"

#include <gtest/gtest.h>

namespace {

QString lines(std::initializer_list<const char*> parts) {
    QStringList all;
    for (const char* part : parts)
        all << QString::fromUtf8(part);
    return all.join(u'\n');
}

// Skipped lines do not use up the limit: with 3 asked for, the heading, the blank and the tag line
// are passed over and "third" still fits.
TEST(NotePeekLead, SkipsBlanksHeadingsAndTagLinesAndTrims) {
    EXPECT_EQ(NotePeek::lead(lines({"# Title", "", "First line", "  second line  ", "#todo #home",
                                    "third", "fourth"}),
                             3),
              (QStringList{"First line", "second line", "third"}));
    EXPECT_EQ(NotePeek::lead(lines({"   ## Notes", "\tbody"}), 3), QStringList{"body"})
        << "an indented heading is a heading";
    EXPECT_TRUE(NotePeek::lead(QString(), 3).isEmpty());
    EXPECT_TRUE(NotePeek::lead(lines({"# a", " ", "\t", "\u00A0"}), 3).isEmpty());
    // A limit of 0 is raised to 1.
    EXPECT_EQ(NotePeek::lead(lines({"a", "b"}), 0), QStringList{"a"}) << "at least one line";
}

TEST(NotePeekCut, HundredCharactersThenAnEllipsis) {
    EXPECT_EQ(NotePeek::cut(QString(150, u'x')), QString(100, u'x') + QStringLiteral("…"));
    EXPECT_EQ(NotePeek::cut(QString(100, u'y')), QString(100, u'y')) << "exactly 100 stays";
    // The first 100 characters are 98 z and two blanks. The blanks are trimmed before the ellipsis
    // is added, so the result is shorter than 100.
    EXPECT_EQ(NotePeek::cut(QString(98, u'z') + QStringLiteral("  more")),
              QString(98, u'z') + QStringLiteral("…"))
        << "the kept part loses its trailing blanks";
    QString accents;
    for (int i = 0; i < 101; ++i)
        accents += QStringLiteral("e\u0301");
    // Each accented e is two code units but one character. Of 101 characters, 100 stay, which is
    // 200 units, and no accent is parted from its letter.
    EXPECT_EQ(NotePeek::cut(accents), accents.left(200) + QStringLiteral("…"))
        << "characters, not code units";
    EXPECT_EQ(NotePeek::cut(QStringLiteral("\t mid \u00A0")), QStringLiteral("mid"));
}

TEST(NotePeekNeighbours, NearestNonBlankLinesAround) {
    const QString body = lines({"a", "", "b", "c", "", "d"});
    EXPECT_EQ(NotePeek::neighbours(body, 4, 1), std::make_pair(QStringList{"b"}, QStringList{"d"}));
    EXPECT_EQ(NotePeek::neighbours(body, 4, 2),
              std::make_pair(QStringList({"a", "b"}), QStringList{"d"}))
        << "top to bottom order";
    EXPECT_EQ(NotePeek::neighbours(body, 1, 1), std::make_pair(QStringList(), QStringList{"b"}));
    for (int line : {0, -3, 7})
        EXPECT_EQ(NotePeek::neighbours(body, line, 1), std::make_pair(QStringList(), QStringList()))
            << line;
    EXPECT_EQ(NotePeek::neighbours(lines({"# Title", "body"}), 2, 1),
              std::make_pair(QStringList{"# Title"}, QStringList()))
        << "headings count here";
    EXPECT_EQ(NotePeek::neighbours(lines({"", "x", ""}), 2, 1),
              std::make_pair(QStringList(), QStringList()));
}

TEST(NotePeekLines, OnlyLineFeedsSplitAndACarriageReturnIsNoBlank) {
    const QString crlf = QStringLiteral("one\r\n\r\nthree\r\n");
    EXPECT_EQ(NotePeek::lead(crlf, 3), (QStringList{"one\r", "\r", "three\r"}));
    EXPECT_EQ(NotePeek::neighbours(crlf, 3, 1), std::make_pair(QStringList{"\r"}, QStringList()));
}

} // namespace
