#include "cli/NoteSearch.h"

#include <gtest/gtest.h>

namespace {

struct MatchRow {
    const char* name;
    QString title;
    QString body;
    QString query;
    // Caps the body lines only; a title hit comes on top of it.
    int limit;
    std::vector<NoteMatch> expected;
};

void PrintTo(const MatchRow& row, std::ostream* os) {
    *os << row.name;
}

class LineSearch : public ::testing::TestWithParam<MatchRow> {};

TEST_P(LineSearch, FindsTitleAndBodyLines) {
    const MatchRow& row = GetParam();
    const Note note = Note::make({.filename = "n.md", .title = row.title, .content = row.body});
    const std::vector<NoteMatch> found = NoteSearch::matches(note, row.query, row.limit);
    // Stops the test on a mismatch, since the loop below indexes both lists with the same number.
    ASSERT_EQ(found.size(), row.expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].line, row.expected[i].line) << i;
        EXPECT_EQ(found[i].text, row.expected[i].text) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LineSearch,
    ::testing::Values(
        MatchRow{"empty_query_matches_nothing", "abc", "abc", "", 5, {}},
        MatchRow{
            "title_is_line_zero_and_keeps_its_case", "Big Plan", "", "plan", 5, {{0, "Big Plan"}}},
        MatchRow{"title_does_not_count_towards_the_limit",
                 "x",
                 "x\nx\nx",
                 "X",
                 2,
                 {{0, "x"}, {1, "x"}, {2, "x"}}},
        MatchRow{"line_numbers_count_every_line",
                 "t",
                 "\n\nfoo\n\nfoo bar",
                 "foo",
                 5,
                 {{3, "foo"}, {5, "foo bar"}}},
        MatchRow{"carriage_return_stays_on_its_line", "t", "a\r\nb\r\n", "a", 5, {{1, "a\r"}}},
        MatchRow{"full_lower_case_mapping",
                 "t",
                 "\u0130stanbul",
                 "i\u0307stanbul",
                 5,
                 {{1, "\u0130stanbul"}}},
        MatchRow{"composed_query_finds_decomposed_text",
                 "t",
                 "cafe\u0301",
                 "caf\u00e9",
                 5,
                 {{1, "cafe\u0301"}}},
        MatchRow{
            "base_letter_does_not_match_inside_an_accented_one", "t", "caf\u00e9", "cafe", 5, {}},
        MatchRow{"zero_limit_keeps_only_the_title", "milk", "milk", "milk", 0, {{0, "milk"}}},
        MatchRow{"a_kelvin_sign_lowers_to_an_ascii_k",
                 "t",
                 "\u212Aelvin\nkelvin",
                 "KELVIN",
                 5,
                 {{1, "\u212Aelvin"}, {2, "kelvin"}}},
        MatchRow{"a_long_s_stays_itself", "t", "\u017Ftar\nStar", "star", 5, {{2, "Star"}}},
        MatchRow{"a_match_at_the_end_of_the_last_line",
                 "t",
                 "no\nend MILK",
                 "milk",
                 5,
                 {{2, "end MILK"}}},
        MatchRow{"a_query_longer_than_the_line", "t", "mil\nmilky", "milky", 5, {{2, "milky"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The search of the whole folded body, line by line, as the reference: every line's answer must
// be the same whichever way the line is searched.
std::vector<NoteMatch> referenceMatches(const Note& note, const QString& query, int limit) {
    std::vector<NoteMatch> found;
    const QString needle = NoteSearch::folded(query);
    // An empty needle is contained in every string, so without this exit each line would count as
    // a match.
    if (needle.isEmpty())
        return found;
    if (NoteSearch::folded(note.title).contains(needle))
        found.push_back({0, note.title});
    // Both splits must give the same number of lines, as the loop uses one index for both. Folded
    // lines are only searched; the raw ones are returned.
    const QStringList lines = note.content.split(u'\n');
    const QStringList foldedLines = NoteSearch::folded(note.content).split(u'\n');
    // Subtracts the title hit before comparing with the limit. With a title hit and two body hits
    // the size is 3, but only 2 count.
    for (qsizetype i = 0; i < lines.size() &&
                          int(found.size()) - (found.empty() || found[0].line != 0 ? 0 : 1) < limit;
         ++i) {
        if (foldedLines[i].contains(needle))
            found.push_back({int(i) + 1, lines[i]});
    }
    return found;
}

TEST(LineSearchEquivalence, EveryLineIsAnsweredAsTheFoldedBodyWould) {
    // The fragments are meant to join: "mi" next to "lk" makes a match across two pieces, and a
    // combining accent or a carriage return can land beside anything. The line break is listed
    // twice, so it is drawn twice as often as the others.
    const QStringList pieces{"milk",      "MILK",       "Milk",   "mi", "lk",     " ",
                             "\u0130",    "i\u0307",    "\u212A", "k",  "\u017F", "s",
                             "caf\u00e9", "cafe\u0301", "\u00df", "SS", "\r",     "\n",
                             "\n",        "\U0001F600", "x"};
    const QStringList queries{"milk",      "MILK", "k",       "s",      "ss",   "\u00df",
                              "caf\u00e9", "cafe", "i\u0307", "\u0130", "lk m", "\U0001F600"};
    // A fixed seed makes each run build the same bodies, so a failing round number can be
    // reproduced.
    std::uint32_t seed = 7;
    for (int round = 0; round < 400; ++round) {
        QString body;
        const int length = int(seed % 40);
        for (int i = 0; i < length; ++i) {
            // Unsigned arithmetic wraps at 32 bits, which is well defined. The piece is picked
            // from the upper half because the low bits of such a generator repeat quickly. From
            // seed 7 the first step gives 3429651764, whose upper half 52332 is a multiple of 21,
            // so the first piece is "milk".
            seed = seed * 1103515245 + 12345;
            body += pieces[int((seed >> 16) % pieces.size())];
        }
        // None of the queries occurs in the title "t", so the comparison rests on body lines
        // alone.
        const Note note = Note::make({.filename = "n.md", .title = "t", .content = body});
        for (const QString& query : queries) {
            const std::vector<NoteMatch> found = NoteSearch::matches(note, query, 5);
            const std::vector<NoteMatch> expected = referenceMatches(note, query, 5);
            ASSERT_EQ(found.size(), expected.size()) << round << " " << query.toStdString();
            for (std::size_t i = 0; i < found.size(); ++i) {
                EXPECT_EQ(found[i].line, expected[i].line);
                EXPECT_EQ(found[i].text, expected[i].text);
            }
        }
    }
}

} // namespace
