/*
 * Checks four small helpers of the note view: the order in which grip dots light up, the reading
 * of a size such as "280x200", the detection of a three-finger tap, and timing curves with the
 * values they animate. The first three are driven by tables of rows, each handed to one
 * parameterised test. Times are passed in as plain numbers of seconds, so no test waits or depends
 * on the speed of the machine. The locale test is the one that changes process-wide state, and it
 * puts it back before its assertions.
 */
#include "noteview/Animation.h"
#include "noteview/GripDotWave.h"
#include "noteview/NoteSizeString.h"
#include "noteview/ThreeFingerTap.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace {

// ---- Grip-dot waves ----

struct WaveRow {
    const char* direction;
    // Dot numbers, one inner list for each wave. Both the order of the waves and the order within
    // a wave count, since the vectors are compared element by element.
    std::vector<std::vector<int>> waves;
    double interval;
    // In every row this equals the number of waves times the interval, plus 0.1 s: "right" has 4 ×
    // 0.05 + 0.1 = 0.3, and a single wave with interval 0 leaves 0.1.
    double clearTime;
};

void PrintTo(const WaveRow& row, std::ostream* os) {
    *os << '"' << row.direction << '"';
}

class GripDotWavePlans : public ::testing::TestWithParam<WaveRow> {};

TEST_P(GripDotWavePlans, GiveTheirWavesIntervalAndClearTime) {
    const WaveRow& row = GetParam();
    const GripDotWave::Plan plan = GripDotWave::plan(QString::fromUtf8(row.direction));
    EXPECT_EQ(plan.waves, row.waves);
    EXPECT_DOUBLE_EQ(plan.interval, row.interval);
    EXPECT_NEAR(plan.clearTime(), row.clearTime, 1e-9);
}

// With dots 0 to 3 above 4 to 7, each wave is one diagonal: dot 1 goes with dot 4, one column back
// on the lower row. "both" uses it, and so does a direction that is not recognised; "Right" and "
// right" show that names are matched by case and without trimming.
const std::vector<std::vector<int>> diagonal{{0}, {1, 4}, {2, 5}, {3, 6}, {7}};

INSTANTIATE_TEST_SUITE_P(
    Directions, GripDotWavePlans,
    ::testing::Values(WaveRow{"right", {{0, 4}, {1, 5}, {2, 6}, {3, 7}}, 0.05, 0.3},
                      WaveRow{"left", {{3, 7}, {2, 6}, {1, 5}, {0, 4}}, 0.05, 0.3},
                      WaveRow{"top", {{0, 1, 2, 3}, {4, 5, 6, 7}}, 0.05, 0.2},
                      WaveRow{"bottom", {{4, 5, 6, 7}, {0, 1, 2, 3}}, 0.05, 0.2},
                      WaveRow{"top-edge", {{0, 1, 2, 3}}, 0, 0.1},
                      WaveRow{"bottom-edge", {{4, 5, 6, 7}}, 0, 0.1},
                      WaveRow{"center", {{1, 2, 5, 6}, {0, 3, 4, 7}}, 0.08, 0.26},
                      WaveRow{"both", diagonal, 0.05, 0.35}, WaveRow{"", diagonal, 0.05, 0.35},
                      WaveRow{"Right", diagonal, 0.05, 0.35},
                      WaveRow{" right", diagonal, 0.05, 0.35}));

// ---- Note size text ----

struct SizeRow {
    const char* name;
    const char* text;
    // Empty where the text has to be refused.
    std::optional<QSizeF> size;
};

void PrintTo(const SizeRow& row, std::ostream* os) {
    *os << row.name;
}

class NoteSizeText : public ::testing::TestWithParam<SizeRow> {};

TEST_P(NoteSizeText, ReadsTwoNumbersJoinedByX) {
    const SizeRow& row = GetParam();
    const std::optional<QSizeF> size = noteSizeFromString(QString::fromUtf8(row.text));
    // Has to be an ASSERT: past it both optionals are filled or both are empty, so checking one is
    // enough before reading the two.
    ASSERT_EQ(size.has_value(), row.size.has_value()) << row.text;
    if (size) {
        EXPECT_DOUBLE_EQ(size->width(), row.size->width());
        EXPECT_DOUBLE_EQ(size->height(), row.size->height());
    }
}

// Only a small x separates, and empty pieces are skipped, so "280xx200" still has two numbers
// while "xx" has none. The capital X in "0X1p3x10" therefore stays inside its number, 1 × 2^3 = 8.
// Blanks are not trimmed, and exactly two numbers have to remain.
INSTANTIATE_TEST_SUITE_P(
    Table, NoteSizeText,
    ::testing::Values(SizeRow{"the default", "280x200", QSizeF(280, 200)},
                      SizeRow{"doubled separator", "280xx200", QSizeF(280, 200)},
                      SizeRow{"separators at both ends", "x280x200x", QSizeF(280, 200)},
                      SizeRow{"exponent and fraction", "1e3x2.5", QSizeF(1000, 2.5)},
                      SizeRow{"negative width", "-50x10", QSizeF(-50, 10)},
                      SizeRow{"plus sign", "+5x6", QSizeF(5, 6)},
                      SizeRow{"hexadecimal float", "0X1p3x10", QSizeF(8, 10)},
                      SizeRow{"blanks around the x", "280 x 200", std::nullopt},
                      SizeRow{"leading blank", " 280x200", std::nullopt},
                      SizeRow{"trailing newline", "280x200\n", std::nullopt},
                      SizeRow{"capital X", "280X200", std::nullopt},
                      SizeRow{"multiplication sign", "280\u00d7200", std::nullopt},
                      SizeRow{"one number", "280", std::nullopt},
                      SizeRow{"three numbers", "280x200x100", std::nullopt},
                      SizeRow{"empty", "", std::nullopt},
                      SizeRow{"only separators", "xx", std::nullopt},
                      SizeRow{"decimal comma", "1,5x2", std::nullopt},
                      SizeRow{"trailing letters", "280px200", std::nullopt},
                      SizeRow{"Arabic-Indic digits", "\u0662\u0668\u0660x200", std::nullopt}));

// The reader accepts these words as numbers, so a result that has a value is not necessarily
// finite; code using the size has to check that itself.
TEST(NoteSizeTextWords, InfinityAndNotANumberPassForTheCallerToRefuse) {
    const std::optional<QSizeF> inf = noteSizeFromString(u"infx200");
    ASSERT_TRUE(inf);
    EXPECT_TRUE(std::isinf(inf->width()));
    const std::optional<QSizeF> nan = noteSizeFromString(u"280xnan");
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(nan->height()));
}

TEST(NoteSizeTextWords, TheProcessLocaleDoesNotChangeTheReading) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because the next setlocale() call may overwrite the string that the pointer refers
    // to.
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    const std::optional<QSizeF> comma = noteSizeFromString(u"1,5x2");
    const std::optional<QSizeF> point = noteSizeFromString(u"1.5x2");
    // Restored before the checks: a failed ASSERT returns from the test at once and would leave
    // the German locale to the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_FALSE(comma);
    ASSERT_TRUE(point);
    EXPECT_DOUBLE_EQ(point->width(), 1.5);
}

// ---- Three-finger tap ----

struct TapStep {
    enum Kind { began, ended, cancelled } kind;
    // Fingers on the surface after the event: a lift from three to two is written as ended with 2.
    int touching;
    double time;
};

struct TapRow {
    const char* name;
    std::vector<TapStep> steps;
    int taps;
};

void PrintTo(const TapRow& row, std::ostream* os) {
    *os << row.name;
}

class ThreeFingerTaps : public ::testing::TestWithParam<TapRow> {};

TEST_P(ThreeFingerTaps, FireOnlyForAQuickTapOfExactlyThree) {
    ThreeFingerTap tap;
    int taps = 0;
    for (const TapStep& step : GetParam().steps) {
        switch (step.kind) {
        case TapStep::began:
            tap.touchesBegan(step.touching, step.time);
            break;
        case TapStep::ended:
            // Counts the lifts that report a tap, so a row also fails when one gesture fires
            // twice, as it could on the later lift of the remaining fingers.
            taps += tap.touchesEnded(step.touching, step.time) ? 1 : 0;
            break;
        case TapStep::cancelled:
            tap.touchesCancelled();
            break;
        }
    }
    EXPECT_EQ(taps, GetParam().taps);
}

// The tap fires when the count falls below three, not when the last finger leaves: in the
// fourth-finger row the lift to 3 gives nothing and the lift to 2 fires. Time runs from the third
// finger, so the one-by-one row lasts 10.3 - 10.04 = 0.26 s and still counts.
INSTANTIATE_TEST_SUITE_P(
    Table, ThreeFingerTaps,
    ::testing::Values(
        TapRow{"lifted within 0.25 s fires once",
               {{TapStep::began, 3, 10.0}, {TapStep::ended, 2, 10.25}, {TapStep::ended, 0, 10.3}},
               1},
        TapRow{"held for 0.4 s does not fire",
               {{TapStep::began, 3, 10.0}, {TapStep::ended, 2, 10.4}},
               0},
        TapRow{"four fingers at once never arm",
               {{TapStep::began, 4, 10.0}, {TapStep::ended, 2, 10.1}},
               0},
        TapRow{"a fourth finger after three changes nothing",
               {{TapStep::began, 3, 10.0},
                {TapStep::began, 4, 10.05},
                {TapStep::ended, 3, 10.1},
                {TapStep::ended, 2, 10.15}},
               1},
        TapRow{"fingers coming down one by one arm at the third",
               {{TapStep::began, 1, 10.0},
                {TapStep::began, 2, 10.02},
                {TapStep::began, 3, 10.04},
                {TapStep::ended, 2, 10.3}},
               1},
        TapRow{"cancelled touches disarm",
               {{TapStep::began, 3, 10.0}, {TapStep::cancelled, 0, 0}, {TapStep::ended, 2, 10.1}},
               0},
        TapRow{"two taps in a row fire twice",
               {{TapStep::began, 3, 1.0},
                {TapStep::ended, 0, 1.1},
                {TapStep::began, 3, 2.0},
                {TapStep::ended, 1, 2.2}},
               2}));

// ---- Timing curves and animated values ----

TEST(TimingCurves, RunFromZeroToOneWithTheirShape) {
    for (const TimingCurve curve : {TimingCurve::linear(), TimingCurve::easeIn(),
                                    TimingCurve::easeOut(), TimingCurve::easeInOut()}) {
        EXPECT_DOUBLE_EQ(curve.value(0), 0);
        EXPECT_DOUBLE_EQ(curve.value(1), 1);
        // Times outside 0 to 1 are clamped to the ends rather than extrapolated.
        EXPECT_DOUBLE_EQ(curve.value(-1), 0);
        EXPECT_DOUBLE_EQ(curve.value(2), 1);
        double previous = 0;
        for (int i = 1; i <= 100; ++i) {
            const double v = curve.value(i / 100.0);
            // The curve may not run backwards; the margin only absorbs rounding.
            EXPECT_GE(v, previous - 1e-9);
            previous = v;
        }
    }
    EXPECT_NEAR(TimingCurve::linear().value(0.3), 0.3, 1e-6);
    EXPECT_NEAR(TimingCurve::easeInOut().value(0.5), 0.5, 1e-6);
    EXPECT_LT(TimingCurve::easeIn().value(0.25), 0.25);
    EXPECT_GT(TimingCurve::easeOut().value(0.25), 0.25);
    // The ease-out curve of cubic-bezier(0, 0, 0.58, 1) at a quarter of its time.
    EXPECT_NEAR(TimingCurve::easeOut().value(0.25), 0.3781, 1e-3);
}

TEST(AnimatedValues, MoveAsFunctionsOfTimeAndRetargetFromWhereTheyAre) {
    AnimatedValue v(0);
    v.animateTo(1, 10.0, 0.5, TimingCurve::linear());
    EXPECT_TRUE(v.isRunning(10.2));
    EXPECT_NEAR(v.value(10.25), 0.5, 1e-6);
    EXPECT_DOUBLE_EQ(v.value(10.5), 1);
    EXPECT_FALSE(v.isRunning(10.5));
    // Interrupted half way: the next animation starts at the value shown.
    v.animateTo(0, 10.75, 1.0, TimingCurve::linear());
    v.animateTo(1, 11.25, 1.0, TimingCurve::linear());
    // The fall from 1 began at 10.75 and is half done at 11.25, so the rise covers 0.5 to 1 in one
    // second and stands at 0.75 at 11.75.
    EXPECT_NEAR(v.value(11.25), 0.5, 1e-6);
    EXPECT_NEAR(v.value(11.75), 0.75, 1e-6);
    // The same target again does not restart it.
    v.animateTo(1, 11.75, 5.0, TimingCurve::linear());
    // The rise ends on its first schedule. Had the repeated call restarted it over 5 s, the value
    // here would be 0.75 + 0.25 × 0.1 = 0.775.
    EXPECT_DOUBLE_EQ(v.value(12.25), 1);
    // With a duration of 0 the target is reached at the start time itself.
    v.animateTo(3, 13, 0, TimingCurve::linear());
    EXPECT_DOUBLE_EQ(v.value(13), 3);
}

} // namespace
