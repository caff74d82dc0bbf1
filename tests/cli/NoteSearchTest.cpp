#include "cli/NoteSearch.h"

#include <gtest/gtest.h>

namespace {

struct MatchRow {
    const char* name;
    QString title;
    QString body;
    QString query;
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
        MatchRow{"zero_limit_keeps_only_the_title", "milk", "milk", "milk", 0, {{0, "milk"}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
