/*
 * Checks how notes are scored, ordered and searched line by line. Small hand-written cases fix
 * each rule first: the score grades, the order among equal scores, the limit of a hundred, and the
 * ranges of body matches. Then generated notes full of awkward characters go through both
 * SearchState and the plain ReferenceRanking, and the two must agree. A change to a rule therefore
 * has to be made in both, and in the hand-written cases.
 */
#include "palette/SearchState.h"

#include "PaletteTestSupport.h"
#include "ReferenceRanking.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// One note and one pattern with the score they must give. The patterns are already in lower case,
// and an empty score means that the note does not match.
struct ScoreCase {
    const char* name;
    Note note;
    const char* pattern;
    std::optional<int> score;
};

class Scores : public ::testing::TestWithParam<ScoreCase> {};

// A lower score is better, and the grades do not overlap: 0 for a title containing the pattern, up
// to 49 for a fuzzy title, 50 for a tag and 100 for the body. The reference is held to the same
// numbers, so the comparisons further down rest on a checked rule.
TEST_P(Scores, GradeTitleThenTagsThenBody) {
    const ScoreCase& c = GetParam();
    EXPECT_EQ(SearchState::score(c.note, QString::fromUtf8(c.pattern)), c.score);
    EXPECT_EQ(ReferenceRanking::score(c.note, QString::fromUtf8(c.pattern)), c.score);
}

// 83 characters that hold m, t and g in order. The edit distance from "mtg" is 80, well past the
// cap of 49. For "Meeting" it is 7 − 3 = 4, which stays as it is.
const QString longTitle = QStringLiteral("m") + QString(80, u'x') + QStringLiteral("tg");

INSTANTIATE_TEST_SUITE_P(
    Palette, Scores,
    ::testing::Values(
        ScoreCase{"TitleContainsThePattern", paletteNote("a.md", "Meeting notes"), "meet", 0},
        ScoreCase{"FuzzyTitleScoresItsEditDistance", paletteNote("a.md", "Meeting"), "mtg", 4},
        ScoreCase{"LongFuzzyTitleIsCappedAt49", paletteNote("a.md", longTitle), "mtg", 49},
        ScoreCase{"TagHoldingThePatternInOrder", paletteNote("a.md", "Plans", "Due friday #work"),
                  "wrk", 50},
        ScoreCase{"BodyContainsItIgnoringCase", paletteNote("a.md", "Fruit", "Apples and pears"),
                  "apple", 100},
        ScoreCase{"TitleWinsOverBodyAndTags", paletteNote("a.md", "Apple pie", "apple #apple"),
                  "apple", 0},
        ScoreCase{"UpperCaseTitleIsLowerCasedFirst", paletteNote("a.md", "MEETING"), "meet", 0},
        ScoreCase{"NothingMatches", paletteNote("a.md", "Plans", "nothing here"), "zzz",
                  std::nullopt},
        ScoreCase{"NonAsciiTitle", paletteNote("a.md", "Ça va"), "ça", 0},
        ScoreCase{"DottedCapitalIInTheBodyMeetsItsLowerCase",
                  paletteNote("a.md", "Trip", "İstanbul"), "i̇stanbul", 100}),
    [](const auto& info) { return std::string(info.param.name); });

// The title match scores 0, and "all people" holds a, p, p, l, e in order, so it comes second. The
// three body matches tie at 100: modification time 20 goes first, and the two at 10 keep their
// input order. The query's capital A shows that rankedNotes lowers the case itself.
TEST(RankedNotes, BestScoreFirstThenLaterModifiedThenInputOrder) {
    const QList<Note> notes{
        paletteNote("body-old.md", "Fruit", "apples", 0, 10),
        paletteNote("title.md", "apple list", "", 0, 1),
        paletteNote("body-new.md", "Shop", "more apples", 0, 20),
        paletteNote("fuzzy.md", "all people", "", 0, 5),
        paletteNote("same-a.md", "Crate", "apples", 0, 10),
        paletteNote("none.md", "Pears", "pears", 0, 30),
    };
    EXPECT_EQ(filenamesOf(SearchState::rankedNotes(notes, QStringLiteral("Apple"))),
              (QStringList{"title.md", "fuzzy.md", "body-new.md", "body-old.md", "same-a.md"}));
}

TEST(RankedNotes, EmptyQueryGivesTheHundredNewestCreated) {
    QList<Note> notes;
    // 37 shares no factor with 150, so the creation times are 0 to 149, each once, in shuffled
    // order.
    for (int i = 0; i < 150; ++i)
        notes.append(paletteNote(QStringLiteral("n%1.md").arg(i), QStringLiteral("N"), {},
                                 (i * 37) % 150, 0));
    notes.append(paletteNote("tie-first.md", "T", {}, 149, 0));
    const QList<Note> ranked = SearchState::rankedNotes(notes, QString());
    ASSERT_EQ(ranked.size(), 100);
    for (qsizetype i = 1; i < ranked.size(); ++i)
        EXPECT_GE(ranked[i - 1].createdAt, ranked[i].createdAt);
    // Equal creation times keep the input order.
    EXPECT_EQ(ranked[0].createdAt, ranked[1].createdAt);
    EXPECT_EQ(ranked[1].filename, QStringLiteral("tie-first.md"));
    // The newest hundred are 149 twice and then 148 down to 51: 99 different times plus one
    // duplicate. The number subtracted is the base time that the offsets are counted from.
    EXPECT_EQ(ranked.last().createdAt.toSecsSinceEpoch() - 1'770'000'000, 51);
}

TEST(RankedNotes, AtMostAHundredMatches) {
    QList<Note> notes;
    for (int i = 0; i < 130; ++i)
        notes.append(paletteNote(QStringLiteral("n%1.md").arg(i), QStringLiteral("Plan %1").arg(i),
                                 {}, 0, i));
    const QList<Note> ranked = SearchState::rankedNotes(notes, QStringLiteral("plan"));
    ASSERT_EQ(ranked.size(), 100);
    // All 130 titles contain the pattern and tie at 0, so modification time decides and the last
    // note made comes first. The limit must be applied after sorting, or this note would be lost.
    EXPECT_EQ(ranked.first().filename, QStringLiteral("n129.md"));
}

// ---- Body search ----

struct Hit {
    int line;
    QString content;
    std::optional<TextRange> range;
    bool operator==(const Hit&) const = default;
};

// GoogleTest finds this by its name and argument type and uses it to show a Hit readably when a
// comparison fails.
void PrintTo(const Hit& hit, std::ostream* os) {
    *os << "line " << hit.line << " \"" << hit.content.toStdString() << "\"";
    if (hit.range)
        *os << " {" << hit.range->location << ", " << hit.range->length << "}";
}

// Searches a single note with the given body and keeps the results in the order they arrive, so
// the comparisons also check line order.
std::vector<Hit> hits(const QString& query, const QString& body) {
    std::vector<Hit> out;
    for (const GrepResult& r : SearchState::grepMatches(query, {paletteNote("n.md", "Note", body)}))
        out.push_back({r.lineNumber, r.lineContent, r.matchRange});
    return out;
}

TEST(GrepMatches, HeadingsAndTagLinesAreSkippedOneResultPerLine) {
    EXPECT_EQ(hits(QStringLiteral("milk"),
                   QStringLiteral("# Milk\n- [ ] buy milk\n   #milk\nmilk and milk")),
              (std::vector<Hit>{{2, "- [ ] buy milk", TextRange{10, 4}},
                                {4, "milk and milk", TextRange{0, 4}}}));
}

TEST(GrepMatches, AHeadingAfterATabOrANoBreakSpaceIsSkipped) {
    EXPECT_EQ(
        hits(QStringLiteral("milk"), QStringLiteral("\t# milk\n\u00A0#milk\n\u3000# milk\nmilk")),
        (std::vector<Hit>{{4, "milk", TextRange{0, 4}}}));
}

TEST(GrepMatches, CarriageReturnStaysInTheLine) {
    EXPECT_EQ(hits(QStringLiteral("milk"), QStringLiteral("eggs\r\nmilk\r\n")),
              (std::vector<Hit>{{2, "milk\r", TextRange{0, 4}}}));
}

// The limit of a hundred applies to ranked notes, not to lines: all 150 come back. Their ids have
// to differ even though they belong to the same note.
TEST(GrepMatches, EveryMatchingLineOfANoteCounts) {
    QStringList lines;
    for (int i = 0; i < 150; ++i)
        lines << QStringLiteral("line %1 with milk").arg(i);
    const QList<GrepResult> results = SearchState::grepMatches(
        QStringLiteral("MILK"), {paletteNote("n.md", "N", lines.join('\n'))});
    ASSERT_EQ(results.size(), 150);
    EXPECT_EQ(results.last().lineNumber, 150);
    EXPECT_NE(results[0].id, results[1].id);
}

// The leading blank is part of the query, so the first line does not match and the range in the
// second starts at the blank: position 3, length 5. An empty query finds nothing.
TEST(GrepMatches, TheQueryIsNotTrimmed) {
    EXPECT_EQ(hits(QStringLiteral(" milk"), QStringLiteral("milk\nbuy milk")),
              (std::vector<Hit>{{2, "buy milk", TextRange{3, 5}}}));
    EXPECT_TRUE(hits(QString(), QStringLiteral("milk")).empty());
}

// Lower-casing "İ" gives two units ("i" U+0307): the range is carried back to the line's own
// positions, not read off the lower-cased copy.
TEST(GrepMatches, RangesAfterADottedCapitalIAreTheLinesOwn) {
    EXPECT_EQ(hits(QStringLiteral("milk"), QStringLiteral("İzmir milk")),
              (std::vector<Hit>{{1, "İzmir milk", TextRange{6, 4}}}));
}

// The lowered query is four units long, but the matched text in the line is only three, so the
// length must be carried back as well as the start.
TEST(GrepMatches, ADottedCapitalIInsideTheMatchKeepsItsOneUnit) {
    EXPECT_EQ(hits(QStringLiteral("İst"), QStringLiteral("to İstanbul")),
              (std::vector<Hit>{{1, "to İstanbul", TextRange{3, 3}}}));
}

// The line is still reported, only without a range, since highlighting half a character is not
// possible.
TEST(GrepMatches, AMatchEndingInsideACharacterHasNoRange) {
    // "i" is only the first half of the lower-cased "İ"; "e" only part of "e" U+0301.
    EXPECT_EQ(hits(QStringLiteral("i"), QStringLiteral("İ")),
              (std::vector<Hit>{{1, "İ", std::nullopt}}));
    EXPECT_EQ(hits(QStringLiteral("cafe"), QStringLiteral("cafe\u0301")),
              (std::vector<Hit>{{1, "cafe\u0301", std::nullopt}}));
}

TEST(GrepMatches, KelvinSignLowerCasesToK) {
    EXPECT_EQ(hits(QStringLiteral("5k"), QStringLiteral("run 5\u212A")),
              (std::vector<Hit>{{1, "run 5\u212A", TextRange{4, 2}}}));
}

// ---- The fast paths against the rules written out plainly ----

// Lines of ASCII and of the characters that make lower-casing or character boundaries hard.
QList<Note> trickyNotes() {
    const QStringList pieces{
        "milk",     "Milk",     "MILK", " ",      "\t",     "#",      "\u00A0", "\n",     "\r\n",
        "\r",       "İ",        "i",    "\u0307", "\u212A", "k",      "e",      "\u0301", "é",
        "ß",        "SS",       "Σ",    "ς",      "😀",      "\u200D", "x",      "-",      "a",
        "İstanbul", "istanbul", "ǅ",    "ﬀ",      "\u0600", "\u037E", ";",      "\u1FEF", "`"};
    std::mt19937 random(11);
    std::uniform_int_distribution<qsizetype> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 40);
    QList<Note> notes;
    for (int n = 0; n < 400; ++n) {
        QString title;
        QString body;
        // Line feeds are taken out so that a title stays on one line. The piece is copied first
        // because remove() changes the string it is called on.
        for (int i = length(random) / 4; i > 0; --i)
            title += QString(pieces[piece(random)]).remove(u'\n');
        for (int i = length(random) * 2; i > 0; --i)
            body += pieces[piece(random)];
        // Times repeat every 17 and 13 notes, which makes many ties and so puts the tie rules to
        // work.
        notes.append(paletteNote(QStringLiteral("n%1.md").arg(n), title, body, n % 17, n % 13));
    }
    return notes;
}

const QStringList trickyQueries{"milk", "MiLk", "i",     "İ",  "i̇",        "k", "\u212A", "e",
                                "é",    "ss",   "ß",     "σ",  "ς",        " ", "x ",     "a-x",
                                "\t",   "mil",  "ilk\r", "😀",  "İstanbul", "ǆ", "ﬀ",      "#",
                                "ka",   ";",    "`",     "a;", "mk"};

TEST(RankingFastPaths, ScoresAgreeWithTheSharedTextFunctions) {
    const QList<Note> notes = trickyNotes();
    for (const QString& query : trickyQueries) {
        // score() is given a lower-cased pattern, as in the table of cases above; rankedNotes and
        // grepMatches take the query as typed.
        const QString pattern = query.toLower();
        for (const Note& note : notes)
            ASSERT_EQ(SearchState::score(note, pattern), ReferenceRanking::score(note, pattern))
                << query.toStdString() << " in " << note.filename.toStdString();
    }
}

TEST(RankingFastPaths, ALargeListIsRankedAsTheRuleSays) {
    QList<Note> notes;
    // Eight copies of the same 400 notes make 3200. The new filenames tell the copies apart, and
    // shifting the modification time by 0 to 2 seconds leaves some copies tied, so a sort that
    // loses the input order shows up.
    for (int copy = 0; copy < 8; ++copy) {
        for (const Note& note : trickyNotes()) {
            Note moved = note;
            moved.filename = QStringLiteral("%1-%2").arg(copy).arg(note.filename);
            moved.modifiedAt = moved.modifiedAt.addSecs(copy % 3);
            notes.append(moved);
        }
    }
    ASSERT_GT(notes.size(), 3000) << "enough to be shared among threads";
    // The empty query is included because it follows another rule, newest created first, with no
    // scoring.
    for (const QString& query : {QStringLiteral("milk"), QStringLiteral("i"), QString(),
                                 QStringLiteral("ka"), QStringLiteral("İ")}) {
        EXPECT_EQ(filenamesOf(SearchState::rankedNotes(notes, query)),
                  filenamesOf(ReferenceRanking::ranked(notes, query)))
            << query.toStdString();
    }
}

TEST(RankingFastPaths, BodySearchAgreesWithTheRule) {
    const QList<Note> notes = trickyNotes();
    for (const QString& query : trickyQueries) {
        std::vector<ReferenceRanking::Line> fast;
        for (const GrepResult& r : SearchState::grepMatches(query, notes))
            fast.push_back({r.note.filename, r.lineNumber, r.lineContent, r.matchRange});
        const std::vector<ReferenceRanking::Line> plain = ReferenceRanking::grep(query, notes);
        // The sizes must match before the loop, which indexes both lists with the same i.
        ASSERT_EQ(fast.size(), plain.size()) << query.toStdString();
        for (size_t i = 0; i < fast.size(); ++i)
            ASSERT_TRUE(fast[i] == plain[i])
                << query.toStdString() << " line " << plain[i].lineNumber << " of "
                << plain[i].filename.toStdString();
    }
}

} // namespace
