/*
 * Checks the reminder presets, the cutting of a time to its minute and the text of a countdown.
 * Each preset goes through presetDate() with a fixed "now" and is compared with a time written out
 * by hand, so the tests do not read the clock. The clock-change tests hold a ScopedTimeZone, which
 * alters TZ for the whole process and has to exist before the first local() call of its test.
 */
#include "noteview/ReminderTime.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <ctime>

namespace {

// The local time zone of the process, for one test.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
        : m_previous(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ")) {
        // The members are initialised before this body runs, so the old value is saved before it
        // is overwritten. tzset() then makes the C library read TZ again.
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_had)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_previous;
    // Tells an unset TZ from an empty one, which qgetenv() returns alike; the destructor needs
    // this to remove the variable rather than leave it empty.
    bool m_had;
};

QDateTime local(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

TEST(ReminderPresets, AreFifteenMinutesAnHourThreeHoursAndTomorrowInThatOrder) {
    const auto& presets = ReminderTime::presets();
    ASSERT_EQ(presets.size(), 4u);
    EXPECT_EQ(presets[0].title, "15m");
    EXPECT_EQ(presets[0].seconds, 900);
    EXPECT_EQ(presets[1].title, "1h");
    EXPECT_EQ(presets[1].seconds, 3600);
    EXPECT_EQ(presets[2].title, "3h");
    EXPECT_EQ(presets[2].seconds, 10800);
    EXPECT_EQ(presets[3].title, "Tomorrow");
    // Zero is not a delay here: this preset gives 09:00 on the next day, not now + 0 s.
    EXPECT_EQ(presets[3].seconds, 0);
}

TEST(ReminderPresets, FifteenMinutesAtTenPastThreeSecondsSetsTheMinuteItFallsIn) {
    const QDateTime now = local(2026, 3, 2, 10, 3, 27);
    const QDateTime chosen = ReminderTime::presetDate(ReminderTime::presets()[0], now);
    EXPECT_EQ(chosen, local(2026, 3, 2, 10, 18, 27));
    EXPECT_EQ(ReminderTime::truncatedToMinute(chosen), local(2026, 3, 2, 10, 18));
}

TEST(ReminderPresets, TomorrowIsNineOnTheNextDayAcrossMonthsAndClockChanges) {
    const ScopedTimeZone berlin("Europe/Berlin");
    const struct {
        QDateTime now;
        QDateTime expected;
    } rows[] = {
        {local(2026, 1, 31, 22, 15), local(2026, 2, 1, 9, 0)},
        {local(2026, 12, 31, 8, 0), local(2027, 1, 1, 9, 0)},
        // Summer time begins on 29 March 2026 at 02:00: 09:00 is CEST, 22 hours on.
        {local(2026, 3, 28, 10, 0), local(2026, 3, 29, 9, 0)},
        // And ends on 25 October at 03:00: 25 hours on.
        {local(2026, 10, 24, 9, 0), local(2026, 10, 25, 9, 0)},
    };
    for (const auto& row : rows) {
        const QDateTime tomorrow = ReminderTime::presetDate(ReminderTime::presets()[3], row.now);
        EXPECT_EQ(tomorrow, row.expected) << row.now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(tomorrow.toLocalTime().time(), QTime(9, 0));
    }
    // 28 March 10:00 to 29 March 09:00 is 23 hours on the clock, less the skipped one; the October
    // pair is 24 plus the repeated one. Both fail if the Berlin rules are not in force, which the
    // rows alone could miss.
    EXPECT_EQ(local(2026, 3, 28, 10, 0).secsTo(local(2026, 3, 29, 9, 0)), 22 * 3600);
    EXPECT_EQ(local(2026, 10, 24, 9, 0).secsTo(local(2026, 10, 25, 9, 0)), 25 * 3600);
}

TEST(ReminderPresets, TruncationKeepsTheInstantAcrossTheRepeatedHour) {
    const ScopedTimeZone berlin("Europe/Berlin");
    // 02:30:45 happens twice on 25 October 2026; the second one (CET) stays the second.
    const QDateTime secondPass =
        QDateTime(QDate(2026, 10, 25), QTime(1, 30, 45), QTimeZone::utc()).toLocalTime();
    ASSERT_EQ(secondPass.time(), QTime(2, 30, 45));
    const QDateTime truncated = ReminderTime::truncatedToMinute(secondPass);
    // Landing in the first 02:30 (CEST) would make this 3,645,000 ms: the 45 s plus a whole hour.
    EXPECT_EQ(secondPass.toMSecsSinceEpoch() - truncated.toMSecsSinceEpoch(), 45000);
    EXPECT_EQ(ReminderTime::truncatedToMinute(truncated), truncated);
}

TEST(ReminderPresets, TruncationDropsSecondsAndMilliseconds) {
    QDateTime date = local(2026, 5, 4, 7, 59, 59);
    date = date.addMSecs(999);
    EXPECT_EQ(ReminderTime::truncatedToMinute(date), local(2026, 5, 4, 7, 59));
    const QDateTime utc(QDate(2026, 5, 4), QTime(23, 0, 30), QTimeZone::utc());
    EXPECT_EQ(ReminderTime::truncatedToMinute(utc).toUTC().time(), QTime(23, 0));
}

struct CountdownRow {
    double seconds;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CountdownRow.
void PrintTo(const CountdownRow& row, std::ostream* os) {
    *os << row.seconds << " s";
}

class CountdownFormat : public ::testing::TestWithParam<CountdownRow> {};

TEST_P(CountdownFormat, ReadsAsTheCountdownShowsIt) {
    EXPECT_EQ(ReminderCountdown::format(GetParam().seconds).toStdString(), GetParam().text);
}

// Fractions are cut, not rounded, and units below the largest take two digits: 7389 = 2 × 3600 + 3
// × 60 + 9. Hours do not roll over into days, so 90061 s reads 25h.
INSTANTIATE_TEST_SUITE_P(Seconds, CountdownFormat,
                         ::testing::Values(CountdownRow{1, "1s"}, CountdownRow{45.9, "45s"},
                                           CountdownRow{59, "59s"}, CountdownRow{59.99, "59s"},
                                           CountdownRow{60, "1m 00s"}, CountdownRow{245, "4m 05s"},
                                           CountdownRow{3599, "59m 59s"},
                                           CountdownRow{3600, "1h 00m 00s"},
                                           CountdownRow{7389, "2h 03m 09s"},
                                           CountdownRow{90061, "25h 01m 01s"}));

} // namespace
