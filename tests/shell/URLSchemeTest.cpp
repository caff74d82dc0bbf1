/*
 * Covers the two halves of URL handling: reading a URL into a verb and query values, and turning
 * those values into a colour, a preview length or a note. Two tables run one test body per row,
 * for parsing and for the seconds. The note lookup is called here with a plain name and title, so
 * its rules are checked apart from the parser.
 */
#include "shell/URLScheme.h"

#include "shell/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One row of the parse table. The name becomes part of the test's name, so it has to be unique and
// made of letters, digits and underscores. The verb is not looked at when the URL is to be
// refused.
struct ParseCase {
    const char* name;
    const char* url;
    bool accepted;
    const char* verb;
};

class URLRequestParse : public testing::TestWithParam<ParseCase> {};

TEST_P(URLRequestParse, ReadsTheVerbAsWritten) {
    const ParseCase& c = GetParam();
    const std::optional<URLRequest> request = URLRequest::parse(QString::fromUtf8(c.url));
    // Compares acceptance first. A refused URL ends the test here without reading a verb, since
    // there is no request to read it from.
    ASSERT_EQ(request.has_value(), c.accepted) << c.url;
    if (request) {
        EXPECT_EQ(request->verb, QString::fromUtf8(c.verb)) << c.url;
    }
}

// Accepted is not the same as having a verb: "pinwhistle:new" has no host and parses with an empty
// verb. The scheme must match in letter case, while the verb keeps the case it was written in, so
// "NEW" stays "NEW". A bad escape such as %zz refuses the whole URL.
INSTANTIATE_TEST_SUITE_P(
    Table, URLRequestParse,
    testing::Values(ParseCase{"plain", "pinwhistle://palette", true, "palette"},
                    ParseCase{"upper_case_kept_for_the_exact_comparison", "pinwhistle://NEW", true,
                              "NEW"},
                    ParseCase{"no_host_no_verb", "pinwhistle:new", true, ""},
                    ParseCase{"path_after_the_host", "pinwhistle://open/x?note=a", true, "open"},
                    ParseCase{"query_right_after_the_host", "pinwhistle://tidy?x=1", true, "tidy"},
                    ParseCase{"fragment_ends_the_host", "pinwhistle://tidy#top", true, "tidy"},
                    ParseCase{"another_scheme", "other://new", false, ""},
                    ParseCase{"scheme_in_another_case", "Pinwhistle://new", false, ""},
                    ParseCase{"rejected_by_strict_parsing", "pinwhistle://new?x=%zz", false, ""},
                    ParseCase{"empty", "", false, ""},
                    ParseCase{"no_scheme", "new?color=blue", false, ""}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(URLRequest, TheFirstItemOfANameDecides) {
    const URLRequest twice = *URLRequest::parse("pinwhistle://open?note=Groceries&note=Other");
    EXPECT_EQ(twice.value("note"), QStringLiteral("Groceries"));
    const URLRequest bare = *URLRequest::parse("pinwhistle://open?note&note=Groceries&title=gro");
    EXPECT_EQ(bare.value("note"), std::nullopt) << "written without =: absent";
    EXPECT_EQ(bare.value("title"), QStringLiteral("gro"));
    // With an = and nothing after it the item is present and empty, unlike the bare name above,
    // which counts as absent.
    EXPECT_EQ(URLRequest::parse("pinwhistle://open?note=")->value("note"), QString(""));
    EXPECT_EQ(URLRequest::parse("pinwhistle://open")->value("note"), std::nullopt);
    EXPECT_EQ(URLRequest::parse("pinwhistle://open?a=b=c")->value("a"), QStringLiteral("b=c"))
        << "split at the first =";
}

TEST(URLRequest, NamesAndValuesArePercentDecodedAndAPlusStays) {
    // Decoding has to come after the split into items: %26 becomes an & inside the value and does
    // not start a new item. %74 is a t, so the name reads "title", %C3%A9 is the UTF-8 form of é,
    // and the fragment is left out.
    const URLRequest r = *URLRequest::parse("pinwhistle://new?ti%74le=a+b%20c%26d%C3%A9#frag");
    EXPECT_EQ(r.value("title"), QStringLiteral("a+b c&dé"));
}

TEST(URLRequest, ColoursByTheirLowerCaseNames) {
    EXPECT_EQ(URLRequest::parse("pinwhistle://new?color=blue")->color(), NoteColor::blue);
    // "Blue" and the unknown "teal" give the same nullopt as a URL without a colour, so a caller
    // cannot tell these apart by color().
    EXPECT_EQ(URLRequest::parse("pinwhistle://new?color=Blue")->color(), std::nullopt);
    EXPECT_EQ(URLRequest::parse("pinwhistle://new?color=teal")->color(), std::nullopt);
    EXPECT_EQ(URLRequest::parse("pinwhistle://new")->color(), std::nullopt);
}

// An absent value and an empty one are different inputs, hence the optional, though both lead to
// the default.
struct SecondsCase {
    const char* name;
    std::optional<const char*> value;
    double seconds;
};

class AlarmPreviewSeconds : public testing::TestWithParam<SecondsCase> {};

TEST_P(AlarmPreviewSeconds, AreClampedOrTheDefault) {
    const SecondsCase& c = GetParam();
    const std::optional<QString> value =
        c.value ? std::optional<QString>(QString::fromUtf8(*c.value)) : std::nullopt;
    EXPECT_DOUBLE_EQ(URLValues::alarmPreviewSeconds(value), c.seconds);
}

// A finite number is held between 0.5 and 600, so "-3" becomes 0.5 and "5000" becomes 600.
// Whatever is not a finite number gives 6: "inf" is not clamped to 600, and " 5" is refused for
// its leading space.
INSTANTIATE_TEST_SUITE_P(
    Table, AlarmPreviewSeconds,
    testing::Values(SecondsCase{"absent", std::nullopt, 6}, SecondsCase{"short", "0.1", 0.5},
                    SecondsCase{"long", "5000", 600}, SecondsCase{"not_a_number", "abc", 6},
                    SecondsCase{"infinite", "inf", 6}, SecondsCase{"nan", "nan", 6},
                    SecondsCase{"negative", "-3", 0.5}, SecondsCase{"in_range", "12.5", 12.5},
                    SecondsCase{"with_a_space", " 5", 6}, SecondsCase{"empty", "", 6}),
    [](const testing::TestParamInfo<SecondsCase>& info) { return std::string(info.param.name); });

// The order matters, since the lookup returns the first match. The title of Other.md also contains
// "groceries", and it stands before the note that has the name.
QList<Note> notes() {
    return {Note::make({.filename = "Other.md", .title = "Shopping groceries"}),
            Note::make({.filename = "Groceries.md", .title = "Groceries"}),
            Note::make({.filename = "Groceries.md.md", .title = "Doubled"})};
}

std::optional<QString> openedFile(std::optional<QString> note, std::optional<QString> title) {
    const std::optional<Note> found = URLValues::noteToOpen(notes(), note, title);
    return found ? std::optional<QString>(found->filename) : std::nullopt;
}

TEST(URLOpen, FindsAFileByNameWithOrWithoutItsExtension) {
    EXPECT_EQ(openedFile("Groceries", std::nullopt), "Groceries.md");
    // Two files fit this value: Groceries.md as written and Groceries.md.md with the extension
    // added. The earlier one in the list is returned.
    EXPECT_EQ(openedFile("Groceries.md", std::nullopt), "Groceries.md")
        << "the value plus .md comes first, in the store's order";
    EXPECT_EQ(openedFile("groceries", std::nullopt), std::nullopt) << "names match exactly";
}

TEST(URLOpen, FallsBackToTheFirstTitleContainingTheTitleValue) {
    EXPECT_EQ(openedFile("Missing", "gro"), "Other.md") << "any letter case, store order";
    EXPECT_EQ(openedFile(std::nullopt, "DOUBLED"), "Groceries.md.md");
    EXPECT_EQ(openedFile("Missing", std::nullopt), std::nullopt);
    // Every string contains the empty string, so without this rule an empty title would open the
    // first note in the list.
    EXPECT_EQ(openedFile(std::nullopt, ""), std::nullopt) << "an empty title names nothing";
}

TEST(URLOpen, ANoteValueIsANameNeverAPath) {
    EXPECT_EQ(openedFile("../Groceries", std::nullopt), std::nullopt);
    EXPECT_EQ(openedFile("/tmp/Groceries", std::nullopt), std::nullopt);
    EXPECT_EQ(openedFile("./Groceries", std::nullopt), std::nullopt);
    EXPECT_EQ(openedFile(".Groceries", std::nullopt), std::nullopt) << "a hidden file";
    EXPECT_EQ(openedFile("", std::nullopt), std::nullopt);
    // The name part fails because of the slash. The title search then runs on its own and stops at
    // "Shopping groceries", before it reaches Groceries.md.
    EXPECT_EQ(openedFile("sub/Groceries", "groceries"), "Other.md")
        << "a path finds nothing by name; the title still may";
}

} // namespace
