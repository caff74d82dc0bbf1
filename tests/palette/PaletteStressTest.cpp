/*
 * Fixes how a text value becomes a cycle count, with 40 for a value that is absent or no whole
 * decimal number, and which search text belongs to each step of the run.
 */
#include "palette/PaletteStress.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(PaletteStressCycles, ADecimalIntegerElseForty) {
    // The flag tells a value that is set from one that is absent; an empty text that is set still
    // gives 40.
    const auto cycles = [](const char* value) { return PaletteStress::cyclesFrom(value, true); };
    EXPECT_EQ(PaletteStress::cyclesFrom({}, false), 40);
    EXPECT_EQ(cycles(""), 40);
    EXPECT_EQ(cycles("abc"), 40);
    EXPECT_EQ(cycles(" 7"), 40);
    EXPECT_EQ(cycles("7 "), 40);
    EXPECT_EQ(cycles("+"), 40);
    EXPECT_EQ(cycles("0x10"), 40);
    EXPECT_EQ(cycles("99999999999999999999"), 40) << "beyond 64 bits";
    EXPECT_EQ(cycles("+7"), 7);
    EXPECT_EQ(cycles("0"), 0);
    EXPECT_EQ(cycles("007"), 7);
    EXPECT_EQ(cycles("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
}

TEST(PaletteStressCycles, ANegativeCountRunsNone) {
    EXPECT_EQ(PaletteStress::cyclesFrom("-3", true), 0);
    EXPECT_EQ(PaletteStress::cyclesFrom("-9223372036854775808", true), 0);
}

TEST(PaletteStressCycles, TheQueriesGrowAndShrinkEveryEightSteps) {
    QStringList first;
    for (std::int64_t i = 0; i < 9; ++i)
        first << PaletteStress::query(i);
    EXPECT_EQ(first, (QStringList{"n", "no", "not", "note", "not", "no", "n", "", "n"}));
    // The text depends on the step modulo 8: the largest 64-bit value leaves 7, whose text is
    // empty.
    EXPECT_EQ(PaletteStress::query(std::numeric_limits<std::int64_t>::max()),
              PaletteStress::query(7))
        << "any step, nothing stored";
}

} // namespace
