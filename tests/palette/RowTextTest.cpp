// What the rows write: dates, highlighted titles and lines, badges and spoken labels.
#include "palette/CommandRow.h"
#include "palette/GrepResultRow.h"
#include "palette/NoteRow.h"
#include "platform/gui/SymbolIcon.h"

#include "PaletteTestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The date under test is now minus secondsAgo minus extraMs. A negative secondsAgo puts it in the
// future, and extraMs reaches between two whole seconds.
struct DateCase {
    const char* name;
    QDateTime now;
    qint64 secondsAgo;
    const char* expected;
    qint64 extraMs = 0;
};

QDateTime at(int day, int hour, int minute) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), QTimeZone("Europe/Berlin"));
}

class FriendlyDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(FriendlyDate, Reads) {
    const DateCase& c = GetParam();
    // The date is handed over in UTC while now keeps its Berlin zone, so the day must be worked
    // out in the zone of now. For almostAMinute the age is 59.9 seconds, which must not round up
    // to a minute.
    const QDateTime date = c.now.addSecs(-c.secondsAgo).addMSecs(-c.extraMs);
    EXPECT_EQ(NoteRow::friendlyDate(date.toUTC(), c.now), QString::fromUtf8(c.expected));
}

// Ages are cut down, not rounded: 3599 seconds give 59 minutes, 29 days give 4 weeks and 364 days
// give 12 months of 30 days. The calendar day goes before the hours: 5400 seconds before 00:30 is
// 23:00 of the day before, so it reads "yesterday" and not "1h ago".
INSTANTIATE_TEST_SUITE_P(
    Cases, FriendlyDate,
    ::testing::Values(DateCase{"future", at(10, 12, 0), -30, "just now"},
                      DateCase{"almostAMinute", at(10, 12, 0), 59, "just now", 900},
                      DateCase{"oneMinute", at(10, 12, 0), 60, "1 min ago"},
                      DateCase{"lastMinuteOfTheHour", at(10, 12, 0), 3599, "59 min ago"},
                      DateCase{"twoHoursToday", at(10, 12, 0), 7200, "2h ago"},
                      DateCase{"beforeMidnight", at(10, 0, 30), 5400, "yesterday"},
                      DateCase{"twoDays", at(10, 12, 0), 2 * 86400, "2d ago"},
                      DateCase{"aWeek", at(10, 12, 0), 7 * 86400, "1w ago"},
                      DateCase{"twentyNineDays", at(30, 12, 0), 29 * 86400, "4w ago"},
                      DateCase{"thirtyDays", at(30, 12, 0), 30 * 86400, "1mo ago"},
                      DateCase{"almostAYear", at(30, 12, 0), 364 * 86400, "12mo ago"},
                      DateCase{"aYear", at(30, 12, 0), 365 * 86400, "1y ago"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FriendlyDateZone, TheDayIsTheOneOfNowsZone) {
    // 23:30 in Berlin is already the next day in UTC.
    const QDateTime now(QDate(2026, 3, 11), QTime(0, 30), QTimeZone("Europe/Berlin"));
    // In UTC the two times are 22:00 and 23:30 of the same day, so comparing days there would give
    // "1h ago". In Berlin midnight lies between them.
    const QDateTime lateLastNight(QDate(2026, 3, 10), QTime(23, 0), QTimeZone("Europe/Berlin"));
    EXPECT_EQ(NoteRow::friendlyDate(lateLastNight.toUTC(), now), QStringLiteral("yesterday"));
    // Now the zone of now is Tokyo, where midnight does not fall between the same two moments. The
    // 90 minutes therefore count as hours and are cut down to 1.
    const QDateTime nowInTokyo = now.toTimeZone(QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(NoteRow::friendlyDate(lateLastNight, nowInTokyo), QStringLiteral("1h ago"))
        << "08:00 and 07:00 of one day in Tokyo";
}

// Returns an optional so that it compares directly with what the highlight functions return, where
// nullopt means no highlight.
std::optional<HighlightedText> pieces(const char* before, const char* match, const char* after) {
    return HighlightedText{QString::fromUtf8(before), QString::fromUtf8(match),
                           QString::fromUtf8(after)};
}

TEST(HighlightedTitle, TheStoredTitleCutAroundTheFirstMatch) {
    EXPECT_EQ(NoteRow::highlightedTitle("Groceries", QStringLiteral("gro")),
              pieces("", "Gro", "ceries"));
    EXPECT_EQ(NoteRow::highlightedTitle("  Plan ", QStringLiteral("plan")),
              pieces("  ", "Plan", " "))
        << "the title's own spaces stay";
    EXPECT_EQ(NoteRow::highlightedTitle("Groceries", QStringLiteral("xyz")), std::nullopt);
    // No query and an empty query both give no highlight, rather than an empty match at the start.
    EXPECT_EQ(NoteRow::highlightedTitle("Groceries", std::nullopt), std::nullopt);
    EXPECT_EQ(NoteRow::highlightedTitle("Groceries", QString()), std::nullopt);
    EXPECT_EQ(NoteRow::highlightedTitle("a-b a-b", QStringLiteral("A-B")),
              pieces("", "a-b", " a-b"));
}

// The search runs on the lower-cased title, but the pieces are cut from the stored one, so
// positions have to be mapped back. In "İİİ x" each "İ" becomes two units, which puts "x" at 7 in
// the lower-cased text and at 4 in the title. Using the 7 directly would point past the end.
TEST(HighlightedTitle, LettersThatGrowWhenLowerCasedMapBackWhole) {
    // "İ" lower-cases to "i" and a combining dot: a match of "i" alone ends inside it.
    EXPECT_EQ(NoteRow::highlightedTitle("İzmir trip", QStringLiteral("i")),
              pieces("", "İ", "zmir trip"));
    EXPECT_EQ(NoteRow::highlightedTitle("to İstanbul", QStringLiteral("İst")),
              pieces("to ", "İst", "anbul"));
    EXPECT_EQ(NoteRow::highlightedTitle("İİİ x", QStringLiteral("x")), pieces("İİİ ", "x", ""))
        << "positions after longer lower-case forms";
    EXPECT_EQ(NoteRow::highlightedTitle("cafe\u0301 bar", QStringLiteral("cafe")),
              pieces("", "cafe\u0301", " bar"))
        << "a match ending inside a character takes the whole character";
    EXPECT_EQ(NoteRow::highlightedTitle("5\u212A run", QStringLiteral("5k")),
              pieces("", "5\u212A", " run"));
}

// The body puts the line third, after "a" and "b", which agrees with the default number. Another
// number changes what the row shows without moving the line in the body.
GrepResult resultFor(const QString& line, int number = 3) {
    GrepResult result;
    result.id = QUuid::createUuid();
    result.note = paletteNote("g.md", "Groceries", "a\nb\n" + line);
    result.lineNumber = number;
    result.lineContent = line;
    return result;
}

TEST(HighlightedLine, FoundAgainInTheTrimmedLine) {
    EXPECT_EQ(
        GrepResultRow::highlightedLine(resultFor("\t- buy MILK today"), QStringLiteral("milk")),
        pieces("- buy ", "MILK", " today"));
    EXPECT_EQ(GrepResultRow::shownLine(resultFor("\t- buy MILK today ")),
              QStringLiteral("- buy MILK today"));
    // The stored line contains "k " but the shown line is "milk" without the blank. The highlight
    // is searched for in the shown text, so it finds nothing.
    EXPECT_EQ(GrepResultRow::highlightedLine(resultFor("milk "), QStringLiteral("k ")),
              std::nullopt)
        << "an occurrence across the trimmed edge shows no highlight";
}

TEST(RowLabels, WhatAScreenReaderSpeaks) {
    // The clock is fixed and the creation date is derived from it, so "3d ago" does not depend on
    // the day the test runs.
    ManualClock clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    Note note = paletteNote("g.md", "Groceries");
    note.color = NoteColor::blue;
    note.isPinned = true;
    note.createdAt = clock.now().addDays(-3);
    EXPECT_EQ(NoteRow(note, std::nullopt, clock).accessibleLabel(),
              QStringLiteral("Blue note, Groceries, pinned, 3d ago"));

    // The blanks around the line are trimmed for speech as they are for display.
    const GrepResult result = resultFor("  - buy milk ", 12);
    EXPECT_EQ(GrepResultRow(result, "milk", clock).accessibleLabel(),
              QStringLiteral("Groceries, line 12, - buy milk"));
}

TEST(CommandBadge, ShortcutCharactersApartByThinSpaces) {
    const QList<PaletteCommand>& commands = SearchState::allCommands();
    // The id must be one of the known commands, because the result of the search is dereferenced
    // without a check for the end.
    const auto command = [&](const char* id) {
        return *std::find_if(commands.begin(), commands.end(),
                             [&](const PaletteCommand& c) { return c.id == QLatin1String(id); });
    };
    EXPECT_EQ(CommandRow::badgeText(command("new_note")), QStringLiteral("⌃\u2009⌥\u2009N"));
    EXPECT_EQ(CommandRow::badgeText(command("preferences")), QStringLiteral("⌘\u2009,"));
    // A command without a shortcut has no badge at all, and its label is the bare name. With one,
    // the badge shows symbols while the label spells the keys out as words.
    EXPECT_EQ(CommandRow::badgeText(command("expand_all")), std::nullopt);
    EXPECT_EQ(CommandRow(command("expand_all")).accessibleLabel(), QStringLiteral("Expand All"));
    EXPECT_EQ(CommandRow(command("tidy_up")).accessibleLabel(),
              QStringLiteral("Tidy Up, Control Shift 1"));
}

} // namespace

namespace {

// The names are written out here and not collected from the views, so a view that starts drawing
// another symbol needs its name added to this list.
TEST(PaletteSymbols, EverySymbolTheViewsDrawShips) {
    for (const char* name :
         {"command", "doc.text", "text.magnifyingglass", "info.circle.fill",
          "icloud.and.arrow.down", "plus.square", "pin.fill", "arrow.up.right.square", "folder",
          "trash", "xmark", "questionmark.square.dashed"})
        EXPECT_TRUE(SymbolIcon::exists(QString::fromLatin1(name))) << name;
}

} // namespace
