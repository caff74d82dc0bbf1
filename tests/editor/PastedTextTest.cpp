/*
 * Checks three text functions used on pasted or typed text: the Markdown tidy-up of a paste, the
 * search for web and mail addresses in a line, and the title derived from a text. They are called
 * directly with strings, without an editor view, and compared with expected values from tables of
 * named rows. Separate tests cover what the tables cannot express: formatting while the regular
 * expressions are unavailable, a title cut next to a multi-part emoji, and the time zone of the
 * date used as a fallback title.
 */
#include "EditorTestPrinting.h"

#include "editor/LinkDetector.h"
#include "editor/MarkdownAutoFormat.h"
#include "editor/MarkdownRegex.h"
#include "editor/PasteTitle.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One paste and its expected result after formatting. The name becomes part of the test's name, so
// it has to be unique within the suite and free of spaces and punctuation other than underscores.
struct FormatRow {
    const char* name;
    QString text;
    QString body;
};

void PrintTo(const FormatRow& row, std::ostream* os) {
    *os << row.name;
}

class MarkdownAutoFormatTest : public ::testing::TestWithParam<FormatRow> {};

// The whole result is compared, so a row also fails if a rule it is not about changes its text.
// Rows whose text and body are equal pin down what must be left alone.
TEST_P(MarkdownAutoFormatTest, TidiesThePaste) {
    EXPECT_EQ(MarkdownAutoFormat::format(GetParam().text), GetParam().body);
}

// The rules interact, so a row may depend on several. Code is recognised first and fenced whole,
// which is why "# Notes" with std::move stays unformatted inside its fence. A dash underline turns
// just the line above into a heading: "a\nb\n---" gives "a\n## b". Fenced lines keep bullets,
// domains and trailing spaces, but long runs of blank lines shrink even there. Six newlines in a
// row, five blank lines, come out as two newlines, one blank line.
INSTANTIATE_TEST_SUITE_P(
    Rules, MarkdownAutoFormatTest,
    ::testing::Values(
        // Line ends and detection.
        FormatRow{"crlf_and_cr_become_lf", "a\r\nb\rc", "a\nb\nc"},
        FormatRow{"detected_code_is_fenced_trimmed", "\n  import SwiftUI\nstruct A {}\n\n",
                  "```swift\nimport SwiftUI\nstruct A {}\n```"},
        FormatRow{"markdown_with_a_language_word_is_fenced_whole", "# Notes\nUse std::move.",
                  "```cpp\n# Notes\nUse std::move.\n```"},
        FormatRow{"text_starting_with_a_fence_keeps_its_fence", "```\nlet a = 1;\n```\nok",
                  "```\nlet a = 1;\n```\nok"},
        FormatRow{"text_holding_a_fence_is_not_fenced_again",
                  "See std::move:\n```cpp\nauto b = std::move(a);\n```",
                  "See std::move:\n```cpp\nauto b = std::move(a);\n```"},
        // Setext headings.
        FormatRow{"equals_underline_gives_h1", "Title\n====\nbody", "# Title\nbody"},
        FormatRow{"dash_underline_gives_h2", "Title\n---", "## Title"},
        FormatRow{"two_dashes_are_no_underline", "Title\n--", "Title\n--"},
        FormatRow{"dashes_after_a_blank_line_stay_a_rule", "a\n\nb\n---", "a\n\nb\n---"},
        FormatRow{"dashes_after_a_text_line_make_a_heading", "a\nb\n---", "a\n## b"},
        FormatRow{"underline_inside_a_fence_stays_code", "```\nx = 1\n=====\n```",
                  "```\nx = 1\n=====\n```"},
        FormatRow{"fence_line_is_no_heading", "text\n```\n---\n```", "text\n```\n---\n```"},
        // Bullets and numbers.
        FormatRow{"foreign_bullets_become_dashes", "• a\n· b\n– c\n— d\n* e\n● f\n○ g\n◦ h",
                  "- a\n- b\n- c\n- d\n- e\n- f\n- g\n- h"},
        FormatRow{"bullet_indentation_kept_and_spaces_collapsed", "  •\t  item", "  - item"},
        FormatRow{"bullet_without_space_stays", "•item", "•item"},
        FormatRow{"paren_number_becomes_dot", "12) Item", "12. Item"},
        FormatRow{"four_digit_paren_number_stays", "1234) Item", "1234) Item"},
        FormatRow{"paren_number_without_space_stays", "1)Item", "1)Item"},
        FormatRow{"dot_number_stays", "  3. Item", "  3. Item"},
        // Domains and addresses.
        FormatRow{"standalone_domain_with_path", "example.com/path",
                  "[example.com/path](https://example.com/path)"},
        FormatRow{"standalone_domain_keeps_indentation", "  docs.qt.io  ",
                  "  [docs.qt.io](https://docs.qt.io)"},
        FormatRow{"standalone_file_name_stays", "notes.md\nreport.txt", "notes.md\nreport.txt"},
        FormatRow{"domain_in_prose", "see example.com now",
                  "see [example.com](https://example.com) now"},
        FormatRow{"domain_sentence_end_stays_outside", "Visit example.org.",
                  "Visit [example.org](https://example.org)."},
        FormatRow{"explicit_url_stays_bare", "go to https://example.com today",
                  "go to https://example.com today"},
        FormatRow{"domain_in_angle_brackets_stays", "<example.com> x", "<example.com> x"},
        FormatRow{"domain_in_backticks_stays", "run `example.com` x", "run `example.com` x"},
        FormatRow{"markdown_link_label_and_target_stay", "a [example.com](example.com/x) b",
                  "a [example.com](example.com/x) b"},
        FormatRow{
            "domain_inside_a_longer_label_stays",
            "see the [visit example.com today](https://example.com) page for all of the details",
            "see the [visit example.com today](https://example.com) page for all of the details"},
        FormatRow{"email_becomes_mailto", "mail ann@example.com please",
                  "mail [ann@example.com](mailto:ann@example.com) please"},
        FormatRow{"email_with_scheme_stays", "mail mailto:ann@example.com",
                  "mail mailto:ann@example.com"},
        FormatRow{"identical_label_link_unwraps", "[ https://a.io ](https://a.io) x",
                  "https://a.io x"},
        FormatRow{"identical_label_link_in_code_stays", "`[a.io](a.io)`", "`[a.io](a.io)`"},
        // Whitespace.
        FormatRow{"trailing_spaces_go", "a  \t\nb ", "a\nb"},
        FormatRow{"five_blank_lines_become_one", "a\n\n\n\n\n\nb", "a\n\nb"},
        FormatRow{"blank_runs_shrink_inside_fences_too", "```\na\n\n\n\nb\n```",
                  "```\na\n\nb\n```"},
        FormatRow{"blank_runs_shrink_beside_a_broken_character",
                  QString::fromUtf16(u"a\n\n\n\nb \xD800"), QString::fromUtf16(u"a\n\nb \xD800")},
        FormatRow{"fenced_lines_are_untouched", "```\n• a  \nexample.com\n```",
                  "```\n• a  \nexample.com\n```"},
        FormatRow{"tilde_fence_closes_only_with_tildes", "~~~\n```\n• a\n~~~\n• b",
                  "~~~\n```\n• a\n~~~\n- b"},
        FormatRow{"leading_and_trailing_newlines_kept", "\nplain words\n", "\nplain words\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarkdownAutoFormatFailureTest, WithoutExpressionsOnlyTheFixedRulesApply) {
    // Takes effect for as long as the object lives, so it must be declared before the call and
    // stay in scope during it.
    MarkdownRegex::ScopedBuildFailure failure;
    // Heading, bullet and trailing-space handling still work. The domain stays plain and the three
    // blank lines before "end" remain, so those two steps are skipped without losing any text.
    EXPECT_EQ(MarkdownAutoFormat::format("Title\n===\n• x  \nsee example.com\n\n\n\nend"),
              QStringLiteral("# Title\n- x\nsee example.com\n\n\n\nend"));
}

// A line and the addresses expected in it, in order of appearance. An empty list means that
// nothing may be found.
struct LinkRow {
    const char* name;
    QString line;
    QStringList found; // "text scheme"
};

void PrintTo(const LinkRow& row, std::ostream* os) {
    *os << row.name;
}

class LinkDetectorTest : public ::testing::TestWithParam<LinkRow> {};

// Joins the text cut out by each reported range with its scheme, so a single comparison covers the
// range, the scheme, the order and the number of links. For "at example.com" the entry is
// "example.com http": a bare domain is given http although the text names no scheme.
TEST_P(LinkDetectorTest, FindsAddresses) {
    QStringList found;
    for (const LinkDetector::Link& link : LinkDetector::links(GetParam().line))
        found << GetParam().line.sliced(link.range.location, link.range.length) + u' ' +
                     link.scheme;
    EXPECT_EQ(found, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LinkDetectorTest,
    ::testing::Values(
        LinkRow{"bare_domain", "at example.com", {"example.com http"}},
        LinkRow{"www_and_port_and_path", "www.a.io:8080/x?y=1", {"www.a.io:8080/x?y=1 http"}},
        LinkRow{"scheme_address", "(see https://a.org/b_(c))", {"https://a.org/b_(c) https"}},
        LinkRow{"other_scheme", "ftp://files.example.com/a", {"ftp://files.example.com/a ftp"}},
        LinkRow{"email_not_a_domain",
                "ann.lee@mail.example.co.uk",
                {"ann.lee@mail.example.co.uk mailto"}},
        LinkRow{"abbreviations_are_no_domains", "e.g. i.e. U.S.A. v1.2 Mr.Smith", {}},
        LinkRow{"file_names_are_no_domains", "open main.rs and notes.md", {}},
        LinkRow{"www_makes_a_country_code_domain", "www.example.md", {"www.example.md http"}},
        LinkRow{"trailing_punctuation_left_out",
                "Try a.com, b.net; c.org!",
                {"a.com http", "b.net http", "c.org http"}},
        LinkRow{"no_address_right_after_a_letter_beyond_ascii",
                QString::fromUtf16(u"see \u00e9example.com and x.org"),
                {"x.org http"}},
        LinkRow{"no_domain_before_a_letter_beyond_ascii", QString::fromUtf16(u"x.com\u00e9"), {}},
        LinkRow{
            "email_domain_backs_off_to_the_last_letter_label", "a@b.cd.e1 x", {"a@b.cd mailto"}},
        LinkRow{"port_takes_five_digits_at_most", "go a.io:1234567/x", {"a.io:12345 http"}},
        LinkRow{"label_longer_than_63_characters_is_no_domain",
                "at " + QString(64, u'a') + ".com and " + QString(63, u'b') + ".com",
                {QString(63, u'b') + ".com http"}},
        LinkRow{"www_alone_is_a_label", "www.com", {"www.com http"}},
        LinkRow{"scheme_of_mailto_in_any_case",
                "MailTo:Ann@Example.org",
                {"MailTo:Ann@Example.org mailto"}},
        LinkRow{"top_level_domain_followed_by_a_word_character_or_hyphen",
                "a.b1 c.d-e f.gh_ i.jk",
                {"i.jk http"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A text and the title expected for it. Rows that expect the date rely on the fixed time set in
// the test body.
struct TitleRow {
    const char* name;
    QString text;
    QString title;
};

void PrintTo(const TitleRow& row, std::ostream* os) {
    *os << row.name;
}

class PasteTitleTest : public ::testing::TestWithParam<TitleRow> {};

TEST_P(PasteTitleTest, DerivesTheTitle) {
    // A fixed local time makes the date rows repeatable. Its 9:05 appears in the title as 09.05,
    // zero-padded and with a dot in place of the colon.
    const QDateTime now(QDate(2026, 3, 4), QTime(9, 5));
    EXPECT_EQ(PasteTitle::derive(GetParam().text, now), GetParam().title);
}

// A text that is a single URL is titled by host and decoded path, without query, fragment or final
// slash; a second word or line turns that off. Otherwise a heading anywhere outside a fence beats
// an earlier plain line. Titles are limited to 50 characters: in the fox sentence the 50th is the
// space after "again", so the title ends there with 49. The long hyphenated word has no space to
// cut at and keeps exactly 50, ending in a hyphen.
INSTANTIATE_TEST_SUITE_P(
    Texts, PasteTitleTest,
    ::testing::Values(
        TitleRow{"url_host_and_path", " https://example.com/docs/intro/?q=1#top \n",
                 "example.com/docs/intro"},
        TitleRow{"url_without_path", "https://example.com", "example.com"},
        TitleRow{"url_path_decoded_for_reading", "https://a.io/my%20page", "a.io/my page"},
        TitleRow{"url_with_a_second_word", "https://example.com more", "https://example.com more"},
        TitleRow{"url_with_a_second_line", "https://a.io\nhttps://b.io", "https://a.io"},
        TitleRow{"code_snippet", "import SwiftUI\nstruct A {}", "Swift snippet"},
        TitleRow{"generic_code", "x = a[1] + b[2]; y = (c > d) ? e : f; z = g", "Code snippet"},
        TitleRow{"fenced_text_titled_from_outside_the_fence", "```\n# not this\n```\nShopping list",
                 "Shopping list"},
        TitleRow{"heading_further_down_wins", "plain first line\n## Plan", "Plan"},
        TitleRow{"hashtag_counts_as_heading", "intro\n#groceries", "groceries"},
        TitleRow{"heading_of_hashes_only_is_skipped", "###\n# Real", "Real"},
        TitleRow{"list_and_task_markers_stripped", "- [x] Buy milk", "Buy milk"},
        TitleRow{"quote_and_number_stripped", "> 2) Second", "Second"},
        TitleRow{"tables_rules_and_indented_code_skipped",
                 "| a | b |\n---\n    code\n\tmore\nReal line", "Real line"},
        TitleRow{"long_title_cut_at_a_word",
                 "The quick brown fox jumps over the lazy dog again and again",
                 "The quick brown fox jumps over the lazy dog again"},
        TitleRow{"long_title_without_late_space_cut_hard",
                 "Supercalifragilisticexpialidocious-and-more-words-joined-together",
                 "Supercalifragilisticexpialidocious-and-more-words-"},
        TitleRow{"symbols_only_get_the_date", "--- *** ===\n!!!", "Pasted 2026-03-04 09.05"},
        TitleRow{"empty_text_gets_the_date", "", "Pasted 2026-03-04 09.05"}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit counts characters as a reader sees them, not UTF-16 units. The family emoji takes 8
// units, three surrogate pairs and two joiners, so cutting at 50 units would leave half of the
// first pair.
TEST(PasteTitleCutTest, CutNeverSplitsACharacter) {
    // 49 letters and a family emoji of several code points: the emoji is the 50th character.
    const QString family = QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    // The three letters at the end push the text over the limit; without them nothing would be cut
    // and the test would prove nothing.
    const QString text = QString(49, u'a') + family + QStringLiteral("bbb");
    // The current time is good enough here, because a text with a usable title does not fall back
    // to the date.
    EXPECT_EQ(PasteTitle::derive(text, QDateTime::currentDateTime()), QString(49, u'a') + family);
}

// The input is given in UTC and the expected title is built from its local equivalent, so the test
// holds in whatever time zone the machine uses.
TEST(PasteTitleDateTest, DateIsLocalTime) {
    const QDateTime utc(QDate(2026, 1, 2), QTime(3, 4), QTimeZone::utc());
    // "!!!" contains no letter or digit to make a title from, which forces the fallback to the
    // date.
    EXPECT_EQ(PasteTitle::derive(QStringLiteral("!!!"), utc),
              QStringLiteral("Pasted ") +
                  utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH.mm")));
}

} // namespace
