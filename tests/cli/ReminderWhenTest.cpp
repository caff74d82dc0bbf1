/*
 * Turns short reminder texts into instants and compares them with known answers, either as a span
 * after a fixed start or as a date and time read in a zone. A table row pairs a text with its
 * expected result, and an empty expectation means the text must be refused. Both test bodies first
 * check whether there is a result at all and only then look at its value. The row's name serves as
 * the test's name and is what a failure prints.
 */
#include "cli/ReminderWhen.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

// A fixed start keeps the expected instants independent of the day on which the tests run.
const QDateTime start = QDateTime::fromString(QStringLiteral("2026-09-20T18:00:00Z"), Qt::ISODate);

struct RelativeCase {
    const char* name;
    const char* text; // after the "+"
    std::optional<qint64> seconds;
};

void PrintTo(const RelativeCase& c, std::ostream* os) {
    *os << c.name;
}

class RelativeTimes : public ::testing::TestWithParam<RelativeCase> {};

TEST_P(RelativeTimes, GiveTheSpanAfterTheStartOrNothing) {
    const RelativeCase& c = GetParam();
    const std::optional<QDateTime> when = ReminderWhen::relative(QString::fromUtf8(c.text), start);
    // A mismatch ends the test here, so the dereference of when below is reached only when it
    // holds a value.
    ASSERT_EQ(when.has_value(), c.seconds.has_value());
    if (c.seconds) {
        // Compared in milliseconds so that a fraction of a second lost or gained also fails:
        // "1.5h" must give 5400 * 1000 = 5400000.
        EXPECT_EQ(start.msecsTo(*when), *c.seconds * 1000);
    }
}

// "500000w" is a plain number with a valid unit, yet 3500000 days is about 9582 years, which
// carries the start from 2026 past the year 9999.
INSTANTIATE_TEST_SUITE_P(
    ReminderWhen, RelativeTimes,
    ::testing::Values(
        RelativeCase{"minutes", "30m", 1800}, RelativeCase{"fractionOfHours", "1.5h", 5400},
        RelativeCase{"days", "1d", 86400}, RelativeCase{"weeks", "1w", 604800},
        RelativeCase{"zeroIsRefused", "0m", std::nullopt},
        RelativeCase{"negativeIsRefused", "-5m", std::nullopt},
        RelativeCase{"noNumber", "m", std::nullopt}, RelativeCase{"noUnit", "30", std::nullopt},
        RelativeCase{"capitalUnit", "30M", std::nullopt},
        RelativeCase{"secondsAreNoUnit", "30s", std::nullopt},
        RelativeCase{"blankInside", "3 0m", std::nullopt}, RelativeCase{"empty", "", std::nullopt},
        RelativeCase{"infinityIsRefused", "infm", std::nullopt},
        RelativeCase{"notANumberIsRefused", "nanh", std::nullopt},
        RelativeCase{"overflowingAmountIsRefused", "1e300w", std::nullopt},
        RelativeCase{"beyondTheLastFourDigitYear", "500000w", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct AbsoluteCase {
    const char* name;
    const char* text;
    const char* utc; // the instant, or nullptr for none
};

void PrintTo(const AbsoluteCase& c, std::ostream* os) {
    *os << c.name;
}

class AbsoluteTimes : public ::testing::TestWithParam<AbsoluteCase> {};

// Berlin is two hours ahead of UTC in late September.
TEST_P(AbsoluteTimes, AreReadInTheGivenZoneOrInUtcWithZ) {
    const AbsoluteCase& c = GetParam();
    const std::optional<QDateTime> when =
        ReminderWhen::absolute(QString::fromUtf8(c.text), QTimeZone("Europe/Berlin"));
    // The input is added to the message because the printed row shows only its name.
    ASSERT_EQ(when.has_value(), c.utc != nullptr) << c.text;
    if (c.utc) {
        // Both sides are in UTC here, so 16:00 in Berlin has to come out as 14:00.
        EXPECT_EQ(when->toUTC(), QDateTime::fromString(QString::fromUtf8(c.utc), Qt::ISODate));
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReminderWhen, AbsoluteTimes,
    ::testing::Values(
        AbsoluteCase{"localWithoutSeconds", "2026-09-30T16:00", "2026-09-30T14:00:00Z"},
        AbsoluteCase{"localKeepsItsSeconds", "2026-09-30T16:00:45", "2026-09-30T14:00:45Z"},
        AbsoluteCase{"utcWithZ", "2026-09-30T16:00Z", "2026-09-30T16:00:00Z"},
        AbsoluteCase{"utcWithSeconds", "2026-09-30T16:00:45Z", "2026-09-30T16:00:45Z"},
        AbsoluteCase{"thePastIsAccepted", "2001-01-01T00:00Z", "2001-01-01T00:00:00Z"},
        AbsoluteCase{"lowerCaseZ", "2026-09-30T16:00z", nullptr},
        AbsoluteCase{"spaceForT", "2026-09-30 16:00", nullptr},
        AbsoluteCase{"dateOnly", "2026-09-30", nullptr},
        AbsoluteCase{"noSuchDay", "2026-02-30T16:00", nullptr},
        AbsoluteCase{"oneDigitMonth", "2026-9-30T16:00:00", nullptr},
        AbsoluteCase{"anOffsetIsNoForm", "2026-09-30T16:00+02:00", nullptr},
        // No such wall-clock time: Berlin's clocks go from 02:00 to 03:00 that night.
        AbsoluteCase{"aTimeTheClocksSkip", "2026-03-29T02:30", nullptr},
        AbsoluteCase{"theHourAfterTheSkip", "2026-03-29T03:30", "2026-03-29T01:30:00Z"},
        AbsoluteCase{"empty", "", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
