/*
 * Checks how iCalendar text is read into an event and how that event becomes a label on one line.
 * Most tests take the same path: parse() gets the text and the reader's zone and gives an event or
 * nothing, then label() writes title and date for a given locale and zone. Zones and locale are
 * always passed in, so the results don't hang on the machine's own settings. Texts come from a
 * data file, from a helper that wraps single lines in an event, or from a table of rows that runs
 * one shared test body.
 */
#include "EditorTestPrinting.h"

#include "editor/CalendarDrop.h"
#include "editor/MarkdownRegex.h"

#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using CalendarDrop::Event;

const QTimeZone newYork("America/New_York");
const QTimeZone berlin("Europe/Berlin");
// Fixed to the United States because the expected labels have that country's date order and its AM
// and PM.
const QLocale english(QLocale::English, QLocale::UnitedStates);

// `lines` goes in without a final line end, which is added here. It may hold END:VEVENT and a new
// BEGIN:VEVENT itself, as the test with two events does.
QString event(const QString& lines) {
    return QStringLiteral("BEGIN:VCALENDAR\nBEGIN:VEVENT\n") + lines +
           QStringLiteral("\nEND:VEVENT\nEND:VCALENDAR\n");
}

QString fixture(const char* name) {
    QFile file(QStringLiteral(PW_TEST_DATA_DIR "/") + QString::fromLatin1(name));
    // An ASSERT can't be used in a function that returns a value. If the file can't be opened, the
    // failure is recorded and the caller gets an empty text.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

TEST(CalendarDropFixtureTest, IcsFileGivesTheFirstEventsLabel) {
    const auto parsed = CalendarDrop::parse(fixture("review.ics"), berlin);
    ASSERT_TRUE(parsed.has_value());
    // The summary keeps its square brackets; only label() turns them into round ones.
    EXPECT_EQ(parsed->summary, QStringLiteral("Design review [Q1], with the team"));
    EXPECT_FALSE(parsed->isAllDay);
    EXPECT_EQ(CalendarDrop::label(*parsed, english, berlin),
              QStringLiteral("Design review (Q1), with the team, Mar 10, 2026 9:00 AM"));
}

// The event's own zone, not the reader's: 09:00 in Berlin is 04:00 in New York that day.
TEST(CalendarDropZoneTest, TzidTimeIsReadInItsZoneAndShownInTheLocalOne) {
    const auto parsed = CalendarDrop::parse(fixture("review.ics"), newYork);
    ASSERT_TRUE(parsed && parsed->start);
    // On 10 March Berlin is still on winter time, UTC+1, so 09:00 is 08:00 UTC. New York already
    // has summer time, UTC-4, which makes it 04:00.
    EXPECT_EQ(parsed->start->toUTC(), QDateTime(QDate(2026, 3, 10), QTime(8, 0), QTimeZone::utc()));
    EXPECT_EQ(CalendarDrop::label(*parsed, english, newYork),
              QStringLiteral("Design review (Q1), with the team, Mar 10, 2026 4:00 AM"));
}

TEST(CalendarDropZoneTest, UtcTimeIsShownInTheLocalZone) {
    const auto parsed = CalendarDrop::parse(
        event(QStringLiteral("SUMMARY:Call\nDTSTART:20260715T160000Z")), newYork);
    ASSERT_TRUE(parsed.has_value());
    // One parsed event is labelled twice: 16:00 UTC in July is 12:00 in New York (UTC-4) and 18:00
    // in Berlin (UTC+2). The zone given to parse() has no say, as the time ends in Z.
    EXPECT_EQ(CalendarDrop::label(*parsed, english, newYork),
              QStringLiteral("Call, Jul 15, 2026 12:00 PM"));
    EXPECT_EQ(CalendarDrop::label(*parsed, english, berlin),
              QStringLiteral("Call, Jul 15, 2026 6:00 PM"));
}

TEST(CalendarDropZoneTest, FloatingTimeIsReadInTheLocalZone) {
    const auto parsed = CalendarDrop::parse(
        event(QStringLiteral("SUMMARY:Lunch\nDTSTART:20260715T120000")), berlin);
    ASSERT_TRUE(parsed && parsed->start);
    // Without Z or TZID, 12:00 counts as Berlin time, which is UTC+2 in July.
    EXPECT_EQ(parsed->start->toUTC().time(), QTime(10, 0));
}

TEST(CalendarDropZoneTest, WindowsAndPrefixedZoneNamesAreKnown) {
    // A Windows zone name, a quoted name and one behind a path-like prefix all have to lead to
    // Berlin time. The reader's zone is New York on purpose: falling back to it would give 14:00
    // UTC instead of 08:00.
    for (const char* tzid : {"W. Europe Standard Time", "\"Europe/Berlin\"",
                             "/mozilla.org/20050126_1/Europe/Berlin"}) {
        const auto parsed = CalendarDrop::parse(event(QStringLiteral("SUMMARY:x\nDTSTART;TZID=") +
                                                      QString::fromLatin1(tzid) +
                                                      QStringLiteral(":20260110T090000")),
                                                newYork);
        ASSERT_TRUE(parsed && parsed->start) << tzid;
        EXPECT_EQ(parsed->start->toUTC().time(), QTime(8, 0)) << tzid;
    }
}

TEST(CalendarDropZoneTest, UnknownZoneFallsBackToTheLocalZone) {
    const auto parsed = CalendarDrop::parse(
        event(QStringLiteral("SUMMARY:x\nDTSTART;TZID=Nowhere/Special:20260110T090000")), berlin);
    ASSERT_TRUE(parsed && parsed->start);
    // An unknown zone doesn't cost the event its start: 09:00 is taken as Berlin time, UTC+1 in
    // January.
    EXPECT_EQ(parsed->start->toUTC().time(), QTime(8, 0));
}

// One text and what parse() should make of it. When `summary` is empty no event is expected and
// the two flags aren't looked at; otherwise they default to an event without a start.
struct ParseRow {
    const char* name;
    QString text;
    std::optional<QString> summary; // none: no event
    bool hasStart = false;
    bool isAllDay = false;
};

// Googletest finds this through the row's namespace, so it has to stay beside ParseRow. Without it
// a failure would print the row as raw bytes.
void PrintTo(const ParseRow& row, std::ostream* os) {
    *os << row.name;
}

class CalendarDropParseTest : public ::testing::TestWithParam<ParseRow> {};

TEST_P(CalendarDropParseTest, ReadsTheFirstEvent) {
    const ParseRow& row = GetParam();
    const auto parsed = CalendarDrop::parse(row.text, berlin);
    // Compared first, so that after the early return both optionals hold a value and can be
    // dereferenced.
    ASSERT_EQ(parsed.has_value(), row.summary.has_value());
    if (!parsed)
        return;
    EXPECT_EQ(parsed->summary, *row.summary);
    EXPECT_EQ(parsed->start.has_value(), row.hasStart);
    EXPECT_EQ(parsed->isAllDay, row.isAllDay);
}

// Folding removes the line break and one space or tab after it: "Long", a break and two spaces
// before "title" give "Long title", while a single tab between "a" and "b" gives "ab". A start
// that can't be read, such as month 13, only loses the start; a missing title loses the whole
// event. The row names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, CalendarDropParseTest,
    ::testing::Values(
        ParseRow{"folded_summary", "BEGIN:VEVENT\r\nSUMMARY:Long\r\n  title\r\nEND:VEVENT",
                 "Long title"},
        ParseRow{"tab_folding_and_cr_lines", "BEGIN:VEVENT\rSUMMARY:a\r\tb\rEND:VEVENT", "ab"},
        ParseRow{"lower_case_name_with_parameters", event("summary;LANGUAGE=de:Treffen"),
                 "Treffen"},
        ParseRow{"quoted_colon_does_not_split", event("SUMMARY;ALTREP=\"http://a.b/c\":Talk"),
                 "Talk"},
        ParseRow{"escapes", event("SUMMARY:a\\, b\\; c\\\\d\\ne"), "a, b; c\\d\ne"},
        ParseRow{"later_summary_replaces", event("SUMMARY:one\nSUMMARY:two"), "two"},
        ParseRow{"empty_summary_does_not_replace", event("SUMMARY:one\nSUMMARY:  "), "one"},
        ParseRow{"value_date_is_all_day", event("SUMMARY:x\nDTSTART;VALUE=DATE:20260310"), "x",
                 true, true},
        ParseRow{"bare_date_is_all_day", event("SUMMARY:x\nDTSTART:20260310"), "x", true, true},
        ParseRow{"date_time_is_not_all_day", event("SUMMARY:x\nDTSTART:20260310T101500"), "x", true,
                 false},
        ParseRow{"unreadable_date_has_no_start", event("SUMMARY:x\nDTSTART:2026-03-10"), "x", false,
                 false},
        ParseRow{"invalid_date_has_no_start", event("SUMMARY:x\nDTSTART:20261340T250000Z"), "x",
                 false, false},
        ParseRow{"no_summary_no_event", event("DTSTART:20260310T101500Z"), std::nullopt},
        ParseRow{"end_before_begin_no_event", "END:VEVENT\nBEGIN:VEVENT\nSUMMARY:x\nEND:VEVENT",
                 std::nullopt},
        ParseRow{"alarm_summary_is_not_the_title",
                 event("SUMMARY:Dentist\nBEGIN:VALARM\nSUMMARY:Reminder\nEND:VALARM"), "Dentist"},
        ParseRow{"alarm_summary_alone_gives_no_event",
                 event("BEGIN:VALARM\nSUMMARY:Reminder\nEND:VALARM"), std::nullopt},
        ParseRow{"lines_before_the_event_are_ignored",
                 "SUMMARY:calendar\nBEGIN:VEVENT\nSUMMARY:event\nEND:VEVENT", "event"},
        ParseRow{"plain_text_no_event", "just words", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalendarDropTwoEventsTest, OnlyTheFirstEventCounts) {
    // The text closes the first event itself and event() closes the second. Only the second has a
    // start, so a start in the result would mean the two were mixed.
    const auto parsed = CalendarDrop::parse(
        event(QStringLiteral("SUMMARY:first\nEND:VEVENT\nBEGIN:VEVENT\nSUMMARY:second\n"
                             "DTSTART:20260310T101500Z")),
        berlin);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->summary, QStringLiteral("first"));
    EXPECT_FALSE(parsed->start.has_value());
}

TEST(CalendarDropLabelTest, TitleOnOneLineWithRoundBrackets) {
    // Each line break character becomes a space of its own: "\n" gives one, "\r\n" gives two,
    // hence the double space before "Q2". The space at the end is trimmed.
    const Event plain{QStringLiteral("Plan [draft]\nfor\r\nQ2 "), std::nullopt, false};
    EXPECT_EQ(CalendarDrop::label(plain, english, berlin), QStringLiteral("Plan (draft) for  Q2"));
}

TEST(CalendarDropLabelTest, AllDayShowsTheDateOnlyInEveryZone) {
    const auto parsed = CalendarDrop::parse(
        event(QStringLiteral("SUMMARY:Trip\nDTSTART;VALUE=DATE:20260310")), berlin);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(CalendarDrop::label(*parsed, english, berlin), QStringLiteral("Trip, Mar 10, 2026"));
    // Midnight in Berlin is 19:00 on 9 March in New York, so converting an all-day start like a
    // time would show the day before.
    EXPECT_EQ(CalendarDrop::label(*parsed, english, newYork), QStringLiteral("Trip, Mar 10, 2026"));
}

TEST(CalendarDropLabelTest, OtherLocalesUseTheirOwnWords) {
    const Event party{QStringLiteral("Fest"), QDateTime(QDate(2026, 3, 10), QTime(18, 30), berlin),
                      false};
    const QString label =
        CalendarDrop::label(party, QLocale(QLocale::German, QLocale::Germany), berlin);
    // Only both ends are compared, because the short form of the month between them depends on the
    // locale data in use.
    EXPECT_TRUE(label.startsWith(QStringLiteral("Fest, 10. M"))) << label.toStdString();
    EXPECT_TRUE(label.endsWith(QStringLiteral("2026 18:30"))) << label.toStdString();
}

TEST(CalendarDropListsTest, SchemesAndExtensions) {
    // QStringList compares in order, so moving an entry fails here as well as adding or removing
    // one.
    EXPECT_EQ(CalendarDrop::calendarSchemes(),
              (QStringList{"ical", "webcal", "calshow", "x-apple-calevent"}));
    EXPECT_EQ(CalendarDrop::calendarExtensions(), (QStringList{"ics", "ical", "ifb", "icalendar"}));
}

} // namespace
