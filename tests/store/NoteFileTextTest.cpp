// The number and date texts of note files, and the reader that turns a file into a note.
#include "store/DecimalText.h"
#include "store/ISO8601.h"
#include "store/VaultManager.h"

#include "NoteModelTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

namespace {

// The milliseconds stay zero, so the result can equal a date that was read from whole-second text.
// The time zone is fixed to UTC to keep the expected values free of the machine's own zone.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Shortest number text

struct ShortestRow {
    const char* name;
    double value;
    const char* text;
};

// GoogleTest finds this overload through the namespace of the row type, so it has to stay in the
// same namespace. A failing case then shows the row's name instead of a dump of its bytes.
void PrintTo(const ShortestRow& row, std::ostream* os) {
    *os << row.name;
}

class ShortestTextTest : public ::testing::TestWithParam<ShortestRow> {};

// The text is compared first and then read back through parse, so the two functions are held to
// one another. ASSERT_TRUE ends the test before an empty optional would be dereferenced.
TEST_P(ShortestTextTest, WritesTheShortestTextThatReadsBack) {
    const ShortestRow& row = GetParam();
    const QString text = DecimalText::shortest(row.value);
    EXPECT_EQ(text, QString::fromLatin1(row.text));
    // Infinity and NaN are checked by their text alone, since NaN would fail the equality below
    // even after a correct read.
    if (std::isfinite(row.value)) {
        const std::optional<double> back = DecimalText::parse(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, row.value);
        // -0.0 == 0.0 holds, so a lost minus sign would slip through the equality check. Comparing
        // the sign bits catches it.
        EXPECT_EQ(std::signbit(*back), std::signbit(row.value));
    }
}

// The rows mark where the plain form gives way to the exponent form: 0.0001 stays plain and
// 0.00001 becomes 1e-05, 9007199254740991 stays plain and 1e16 becomes 1e+16. An integral value in
// plain form keeps ".0", and an exponent has at least two digits. The lambda turns the row's name
// into the test name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ShortestTextTest,
    ::testing::Values(
        ShortestRow{"IntegralKeepsPointZero", 412, "412.0"},
        ShortestRow{"NegativeHalf", -35.5, "-35.5"}, ShortestRow{"Limit", 100000, "100000.0"},
        ShortestRow{"TinyUsesExponent", 0.00001, "1e-05"},
        ShortestRow{"TinyWithDigits", -1.5e-05, "-1.5e-05"},
        ShortestRow{"SmallestNormalForm", 0.0001, "0.0001"}, ShortestRow{"Zero", 0.0, "0.0"},
        ShortestRow{"NegativeZero", -0.0, "-0.0"}, ShortestRow{"Tenth", 0.1, "0.1"},
        ShortestRow{"Third", 1.0 / 3, "0.3333333333333333"},
        ShortestRow{"Fraction", 123.456, "123.456"},
        ShortestRow{"LargestPlainIntegral", 9007199254740991.0, "9007199254740991.0"},
        ShortestRow{"LargeUsesExponent", 1e16, "1e+16"}, ShortestRow{"Subnormal", 5e-324, "5e-324"},
        ShortestRow{"ThreeDigitExponent", 1.25e-100, "1.25e-100"},
        ShortestRow{"Infinity", std::numeric_limits<double>::infinity(), "inf"},
        ShortestRow{"NaN", std::numeric_limits<double>::quiet_NaN(), "nan"}),
    [](const auto& info) { return std::string(info.param.name); });

// printf serves as the reference for rounding to two places. It takes its decimal sign from the
// process locale, so the locale is set to "C" before the comparison and put back at the end.
TEST(FixedText, MatchesPrintfInTheCLocale) {
    // The returned pointer may be overwritten by the next setlocale call, so the name is copied
    // into a string first.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    // A fixed seed repeats the same values from run to run, so a failure can be reproduced.
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> opacity(0.15, 1.0);
    // These hand-picked values cover what random numbers are unlikely to hit. 0.125 is stored
    // exactly and lies halfway between 0.12 and 0.13, so it tests the rounding of ties. 0.155 has
    // no exact binary form, so its last digit depends on the stored value and not on the decimal
    // digits. 1.0 is listed because the distribution excludes its upper end.
    std::vector<double> values{0.85, 1.0, 0.15, 0.155, 0.845, 0.995, 0.125, 0.5};
    for (int i = 0; i < 2000; ++i)
        values.push_back(opacity(random));
    for (double value : values) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%.2f", value);
        // ASSERT stops at the first difference instead of printing up to 2008 of them, and the
        // streamed value tells which number failed.
        ASSERT_EQ(DecimalText::fixed(value, 2).toStdString(), expected) << value;
    }
    std::setlocale(LC_ALL, saved.c_str());
}

struct ParseNumberRow {
    const char* name;
    const char* text;
    std::optional<double> value; // none: refused
};

void PrintTo(const ParseNumberRow& row, std::ostream* os) {
    *os << row.name;
}

class ParseNumberTest : public ::testing::TestWithParam<ParseNumberRow> {};

// A refused text is an empty optional, while overflow and NaN are real results. The test therefore
// compares presence first and the number after that.
TEST_P(ParseNumberTest, ReadsTheWholeTextAsStrtodDoes) {
    const ParseNumberRow& row = GetParam();
    const std::optional<double> value = DecimalText::parse(QString::fromUtf8(row.text));
    // Once both sides agree on presence, testing one of them is enough before both are
    // dereferenced.
    ASSERT_EQ(value.has_value(), row.value.has_value());
    if (!value)
        return;
    // NaN is unequal to itself, so it needs isnan in place of the equality used for other numbers.
    if (std::isnan(*row.value))
        EXPECT_TRUE(std::isnan(*value));
    else
        EXPECT_EQ(*value, *row.value);
}

constexpr double inf = std::numeric_limits<double>::infinity();

// Hexadecimal texts are read as strtod reads them: 0x1p3 is 1 times 2 to the power 3, so 8, and
// -0X10 is -16. 1e400 is beyond the range of a double and gives infinity, and 1e-400 is too small
// and gives 0, so neither is refused. Unlike a bare strtod call, the parser refuses a leading
// space and any text left after the number, as in "12px". A digit of another script is refused
// too.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseNumberTest,
    ::testing::Values(
        ParseNumberRow{"Integer", "412", 412.0}, ParseNumberRow{"PlusSign", "+5", 5.0},
        ParseNumberRow{"MinusSign", "-35.5", -35.5}, ParseNumberRow{"LeadingPoint", ".5", 0.5},
        ParseNumberRow{"TrailingPoint", "5.", 5.0}, ParseNumberRow{"Exponent", "1E5", 100000.0},
        ParseNumberRow{"Hexadecimal", "0x1p3", 8.0},
        ParseNumberRow{"NegativeHexadecimal", "-0X10", -16.0},
        ParseNumberRow{"Infinity", "inf", inf}, ParseNumberRow{"InfinityWord", "-Infinity", -inf},
        ParseNumberRow{"NaN", "nan", std::numeric_limits<double>::quiet_NaN()},
        ParseNumberRow{"Overflow", "1e400", inf},
        ParseNumberRow{"NegativeOverflow", "-1e400", -inf},
        ParseNumberRow{"Underflow", "1e-400", 0.0}, ParseNumberRow{"Empty", "", std::nullopt},
        ParseNumberRow{"SignOnly", "-", std::nullopt},
        ParseNumberRow{"TwoSigns", "+-5", std::nullopt},
        ParseNumberRow{"LeadingSpace", " 5", std::nullopt},
        ParseNumberRow{"TrailingSpace", "5 ", std::nullopt},
        ParseNumberRow{"DecimalComma", "0,85", std::nullopt},
        ParseNumberRow{"Word", "abc", std::nullopt},
        ParseNumberRow{"TrailingText", "12px", std::nullopt},
        ParseNumberRow{"HexPrefixOnly", "0x", std::nullopt},
        ParseNumberRow{"OtherScriptDigit", "\u0663", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The German locale uses a comma as its decimal sign, which would make a plain strtod stop at the
// point and read "1.5e400" as 1. The test shows that reading and writing keep the point whatever
// the process locale is.
TEST(ParseNumber, OverflowReadsTheSameInAGermanLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // Systems spell the name of the encoding differently, so both forms are tried. A failed
    // setlocale returns null and leaves the locale as it was, so the skip has nothing to restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup makes it)";
    EXPECT_EQ(DecimalText::parse(u"1.5e400"), inf);
    EXPECT_EQ(DecimalText::parse(u"0.85"), 0.85);
    // The comma stays refused even where it is the locale's own decimal sign.
    EXPECT_EQ(DecimalText::parse(u"0,85"), std::nullopt);
    EXPECT_EQ(DecimalText::shortest(-35.5), "-35.5");
    EXPECT_EQ(DecimalText::fixed(0.85, 2), "0.85");
    // The locale belongs to the whole process, so later tests would otherwise run with the German
    // one.
    std::setlocale(LC_ALL, saved.c_str());
}

// Dates

struct DateRow {
    const char* name;
    const char* text;
    std::optional<QDateTime> date; // none: refused
};

void PrintTo(const DateRow& row, std::ostream* os) {
    *os << row.name;
}

class ISO8601ReadTest : public ::testing::TestWithParam<DateRow> {};

// Comparing the optionals covers both outcomes: two empty ones are equal, and two dates are equal
// when they name the same instant.
TEST_P(ISO8601ReadTest, ReadsOnlyTheInternetDateTimeForm) {
    const DateRow& row = GetParam();
    const std::optional<QDateTime> date = ISO8601::date(QString::fromUtf8(row.text));
    EXPECT_EQ(date, row.date);
    if (date) {
        // QDateTime equality ignores the zone, so a date still carrying its +01:00 offset would
        // pass the comparison above. The result must also be expressed in UTC.
        EXPECT_EQ(date->timeSpec(), Qt::UTC);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ISO8601ReadTest,
    ::testing::Values(DateRow{"Utc", "2026-03-01T09:30:00Z", utc(2026, 3, 1, 9, 30)},
                      DateRow{"PositiveOffset", "2026-03-01T09:30:00+01:00",
                              utc(2026, 3, 1, 8, 30)},
                      DateRow{"NegativeOffsetAcrossMidnight", "2026-03-01T22:00:00-05:30",
                              utc(2026, 3, 2, 3, 30)},
                      DateRow{"LeapDay", "2028-02-29T00:00:00Z", utc(2028, 2, 29, 0, 0)},
                      DateRow{"NoZone", "2026-03-01T09:30:00", std::nullopt},
                      DateRow{"Fraction", "2026-03-01T09:30:00.000Z", std::nullopt},
                      DateRow{"LowerCaseZone", "2026-03-01T09:30:00z", std::nullopt},
                      DateRow{"LowerCaseT", "2026-03-01t09:30:00Z", std::nullopt},
                      DateRow{"SpaceForT", "2026-03-01 09:30:00Z", std::nullopt},
                      DateRow{"NoSeconds", "2026-03-01T09:30Z", std::nullopt},
                      DateRow{"OffsetWithoutColon", "2026-03-01T09:30:00+0100", std::nullopt},
                      DateRow{"OffsetHourTooLarge", "2026-03-01T09:30:00+24:00", std::nullopt},
                      DateRow{"DateOnly", "2026-03-01", std::nullopt},
                      DateRow{"NoSuchDay", "2026-02-30T09:30:00Z", std::nullopt},
                      DateRow{"MonthZero", "2026-00-10T09:30:00Z", std::nullopt},
                      DateRow{"HourTwentyFour", "2026-03-01T24:00:00Z", std::nullopt},
                      DateRow{"LeapSecond", "2026-03-01T23:59:60Z", std::nullopt},
                      DateRow{"YearZero", "0000-01-01T00:00:00Z", std::nullopt},
                      DateRow{"SurroundingSpace", " 2026-03-01T09:30:00Z", std::nullopt},
                      DateRow{"OtherScriptDigits", "\u0662026-03-01T09:30:00Z", std::nullopt},
                      DateRow{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ISO8601Write, UtcWholeSecondsWithZ) {
    EXPECT_EQ(ISO8601::string(utc(2026, 3, 1, 9, 30)), "2026-03-01T09:30:00Z");
    // Half past midnight at one hour east of UTC is 23:30 of the day before, which here also
    // changes the year. The 750 milliseconds are cut off and not rounded, so second 5 stays 5.
    EXPECT_EQ(ISO8601::string(
                  QDateTime(QDate(2026, 1, 1), QTime(0, 30, 5, 750), Qt::OffsetFromUTC, 3600)),
              "2025-12-31T23:30:05Z");
    // The year is padded to four digits, the width the reader expects.
    EXPECT_EQ(ISO8601::string(utc(987, 6, 5, 4, 3, 2)), "0987-06-05T04:03:02Z");
    // The current time has milliseconds that the text drops, so the round trip is compared in
    // whole seconds.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const std::optional<QDateTime> back = ISO8601::date(ISO8601::string(now));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toSecsSinceEpoch(), now.toSecsSinceEpoch());
}

// The note reader

TEST(NoteFromRaw, FileNameAndDatesAndTags) {
    // The header has no dates, so both must come from the file's times passed as the last
    // argument. They differ, so swapping them would show.
    const QDateTime born = utc(2025, 5, 1, 12, 0);
    const QDateTime changed = utc(2026, 2, 2, 8, 15);
    const auto [note, extras] = VaultManager::note(
        QStringLiteral("---\ntitle: \"Trip\"\ncolor: blue\nopacity: 0.5\nwhere: coast\n---\n\n"
                       "see #plan and #idea\n"),
        QStringLiteral("/home/u/Documents/Pinwhistle/Trip.md"), {born, changed});
    // Just the last part of the path becomes the file name.
    EXPECT_EQ(note.filename, "Trip.md");
    EXPECT_EQ(note.title, "Trip");
    // The blank line between header and body belongs to neither, and the newline at the end of the
    // body is kept.
    EXPECT_EQ(note.content, "see #plan and #idea\n");
    EXPECT_EQ(note.createdAt, born);
    EXPECT_EQ(note.modifiedAt, changed);
    EXPECT_EQ(note.tags, (QSet<QString>{QStringLiteral("plan"), QStringLiteral("idea")}));
    EXPECT_EQ(note.color, NoteColor::blue);
    EXPECT_EQ(note.opacity, 0.5);
    // The header says nothing about this setting, so the value shown is the default.
    EXPECT_TRUE(note.showOnAllSpaces);
    // A header line with an unknown key is handed back unchanged and in full, while title, color
    // and opacity are consumed into the note.
    EXPECT_EQ(extras, QStringList{QStringLiteral("where: coast")});
}

// The file's creation time is present as well and differs, which proves that a readable header
// date wins.
TEST(NoteFromRaw, CreationTimeFromTheHeaderFirst) {
    const auto parsed =
        VaultManager::note(QStringLiteral("---\ncreated: 2026-03-01T09:30:00Z\n---\n"),
                           QStringLiteral("a.md"), {utc(2020, 1, 1, 0, 0), std::nullopt});
    EXPECT_EQ(parsed.note.createdAt, utc(2026, 3, 1, 9, 30));
}

// The created value passes through three sources in order: the header, the file's time and the
// clock. "yesterday" does not parse, so the first call yields the 2020 file date and the second,
// given no file dates, yields the present. An unreadable reminder has no substitute and stays
// absent.
TEST(NoteFromRaw, UnreadableCreationFallsBackToTheFileThenToNow) {
    const QString raw = QStringLiteral("---\ncreated: yesterday\nreminder: soon\n---\n");
    const auto withFileDate =
        VaultManager::note(raw, QStringLiteral("a.md"), {utc(2020, 1, 1, 0, 0), std::nullopt});
    EXPECT_EQ(withFileDate.note.createdAt, utc(2020, 1, 1, 0, 0));
    EXPECT_EQ(withFileDate.note.reminderDate, std::nullopt);

    // The exact moment the reader takes cannot be known, so clock readings before and after the
    // call enclose it.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const auto withNone = VaultManager::note(raw, QStringLiteral("a.md"), {});
    const QDateTime after = QDateTime::currentDateTimeUtc();
    EXPECT_GE(withNone.note.createdAt, before);
    EXPECT_LE(withNone.note.createdAt, after);
    EXPECT_GE(withNone.note.modifiedAt, before);
    EXPECT_LE(withNone.note.modifiedAt, after);
}

struct ReadTitleRow {
    const char* name;
    const char* filename;
    const char* raw;
    const char* title;
};

void PrintTo(const ReadTitleRow& row, std::ostream* os) {
    *os << row.name;
}

class NoteFromRawTitleTest : public ::testing::TestWithParam<ReadTitleRow> {};

// No file dates are passed, as they play no part in choosing the title.
TEST_P(NoteFromRawTitleTest, HeaderThenHeadingThenFileName) {
    const ReadTitleRow& row = GetParam();
    const auto parsed =
        VaultManager::note(QString::fromUtf8(row.raw), QString::fromUtf8(row.filename), {});
    EXPECT_EQ(parsed.note.title, QString::fromUtf8(row.title));
}

// A header title beats a heading, and a heading beats the file name. "milk" is the first line with
// text and is no heading, so the later "# later" is not used and the file name gives "Groceries".
// Each ".md" is removed from a name, not just the last, so "my.md notes.md" becomes "my notes".
INSTANTIATE_TEST_SUITE_P(
    Titles, NoteFromRawTitleTest,
    ::testing::Values(
        ReadTitleRow{"HeaderTitle", "x.md", "---\ntitle: \"Given\"\n---\n# Heading", "Given"},
        ReadTitleRow{"HeadingWithoutHeaderTitle", "x.md", "---\n---\n\n## Heading\n", "Heading"},
        ReadTitleRow{"HeadingOfAFileWithoutHeader", "x.md", "\n# Loose\ntext", "Loose"},
        ReadTitleRow{"FileNameWhenNoHeading", "Groceries.md", "milk\n# later", "Groceries"},
        ReadTitleRow{"FileNameLosesEveryMd", "my.md notes.md", "", "my notes"},
        ReadTitleRow{"FileNameKeepsOtherDots", "v1.2.md", "", "v1.2"}),
    [](const auto& info) { return std::string(info.param.name); });

// Position has both its keys and is read, but size has a width without a height, so no size is
// set.
TEST(NoteFromRaw, ValuesAreClampedAndFramesNeedBothKeys) {
    const auto [note, extras] = VaultManager::note(
        QStringLiteral("---\nopacity: 0.01\nposition_x: 10\nposition_y: 20\nsize_width: 300\n"
                       "---\n"),
        QStringLiteral("a.md"), {});
    // 0.01 lies below the lowest opacity and is raised to it.
    EXPECT_EQ(note.opacity, 0.15);
    EXPECT_EQ(note.position, (NotePoint{10, 20}));
    EXPECT_EQ(note.size, std::nullopt);
    // The lone size_width is still a known key, so it is dropped and not returned among the extra
    // lines.
    EXPECT_TRUE(extras.isEmpty());
}

// Tags

struct TagRow {
    const char* name;
    const char* body;
    std::vector<const char*> tags;
};

void PrintTo(const TagRow& row, std::ostream* os) {
    *os << row.name;
}

class ExtractTagsTest : public ::testing::TestWithParam<TagRow> {};

TEST_P(ExtractTagsTest, FindsTheWordsAfterHash) {
    const TagRow& row = GetParam();
    // A set is expected, so neither the order of the tags nor their repeats matter here.
    QSet<QString> expected;
    for (const char* tag : row.tags)
        expected.insert(QString::fromUtf8(tag));
    EXPECT_EQ(VaultManager::extractTags(QString::fromUtf8(row.body)), expected);
}

// A hash starts a tag at the start of a line or after white space, so "a#b" and "(#paren)" give
// none. In "##two" the first hash has no word after it and the second has no space before it. A
// first-level heading, one hash followed by a space, is skipped as a whole line, indented or not,
// while "## Plan #x" is searched. The row of other scripts includes a word with combining marks,
// which would be cut short if marks ended a tag.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ExtractTagsTest,
    ::testing::Values(TagRow{"LineStartAndAfterSpace", "#idea\nsee #plan_2", {"idea", "plan_2"}},
                      TagRow{"FirstLevelHeadingSkipped", "# Title #x", {}},
                      TagRow{"IndentedFirstLevelHeadingSkipped", "  # Title #x", {}},
                      TagRow{"SecondLevelHeadingSearched", "## Plan #x", {"x"}},
                      TagRow{"HashWithoutSpaceIsSearched", "#Title #x", {"Title", "x"}},
                      TagRow{"InsideAWordIsNoTag", "a#b", {}}, TagRow{"DashIsNoWord", "#-x", {}},
                      TagRow{"StopsAtADash", "#tag-name", {"tag"}},
                      TagRow{"AfterATab", "x\t#tab", {"tab"}},
                      TagRow{"AfterANoBreakSpace", "x\u00A0#nbsp", {"nbsp"}},
                      TagRow{"AfterPunctuationIsNoTag", "(#paren) x,#comma", {}},
                      TagRow{"DoubleHash", "##two", {}},
                      TagRow{"OtherScripts",
                             "#été #日本語 #тег #٣٤ #हिन्दी",
                             {"été", "日本語", "тег", "٣٤", "हिन्दी"}},
                      TagRow{"CrLfLines", "#one\r\n#two\r\n", {"one", "two"}},
                      TagRow{"LineSeparatorStartsALine", "x\u2028#ls", {"ls"}},
                      TagRow{"DuplicatesOnce", "#a #a\n#a", {"a"}}, TagRow{"EmptyBody", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
