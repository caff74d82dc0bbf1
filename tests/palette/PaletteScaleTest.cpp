/*
 * Pins down how a stored or requested palette scale becomes one of two steps, 1.0 or 1.15, and how
 * widgets look up the scale that applies to them. The pure functions resolve and stepped are
 * checked on plain numbers first. After that current is read through a settings file that lasts
 * for one test, and environment through a small widget tree. Values are compared with EXPECT_EQ,
 * so a result must be exactly one of the two constants.
 */
#include "palette/PaletteScale.h"

#include "store/AppSettings.h"
#include "support/TestEnvironment.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct ResolveCase {
    const char* name;
    double stored;
    double step;
};

class ResolveScale : public ::testing::TestWithParam<ResolveCase> {};

// Odd input must still end on a step: 2 and 3 give 1.15, 0.5 and -1 give 1.0, while infinity and
// NaN give 1.0 instead of the larger step.
TEST_P(ResolveScale, GivesTheNearerStep) {
    EXPECT_EQ(PaletteScale::resolve(GetParam().stored), GetParam().step);
}

constexpr double infinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Palette, ResolveScale,
    ::testing::Values(ResolveCase{"ExactlyHalfwayGivesTheFirst", 1.075, 1.0},
                      ResolveCase{"JustAboveHalfway", 1.08, 1.15},
                      ResolveCase{"JustBelowHalfway", 1.07, 1.0}, ResolveCase{"Two", 2, 1.15},
                      ResolveCase{"Three", 3, 1.15}, ResolveCase{"Half", 0.5, 1.0},
                      ResolveCase{"Zero", 0, 1.0}, ResolveCase{"Negative", -1, 1.0},
                      ResolveCase{"Infinite", infinity, 1.0},
                      ResolveCase{"NotANumber", std::nan(""), 1.0},
                      ResolveCase{"TheLargerStep", 1.15, 1.15}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaletteScale, SteppedMovesWithinTheTwoSteps) {
    EXPECT_EQ(PaletteScale::stepped(1.0, 1), 1.15);
    EXPECT_EQ(PaletteScale::stepped(1.15, 1), 1.15);
    EXPECT_EQ(PaletteScale::stepped(1.15, -1), 1.0);
    EXPECT_EQ(PaletteScale::stepped(1.0, -1), 1.0);
    // The start value is resolved before it is moved: 1.1 lies above the halfway point 1.075, so
    // it counts as 1.15 and a step up has nowhere to go.
    EXPECT_EQ(PaletteScale::stepped(1.1, 1), 1.15);
    EXPECT_EQ(PaletteScale::stepped(1.1, -1), 1.0) << "1.1 counts as the larger step";
    EXPECT_EQ(PaletteScale::stepped(1.15, 5), 1.15);
    EXPECT_EQ(PaletteScale::stepped(-3, 1), 1.15);
    // A delta of 0 is a reset to 1.0 and not "stay where you are", whatever the start value.
    for (double x : {1.0, 1.15, 7.0, -1.0, infinity})
        EXPECT_EQ(PaletteScale::stepped(x, 0), 1.0) << x;
}

TEST(PaletteScale, CurrentReadsTheSetting) {
    ScopedSettingsFile settings;
    EXPECT_EQ(PaletteScale::current(), 1.0) << "absent";
    AppSettings::setValue(SettingsKey::paletteScale, 1.15);
    EXPECT_EQ(PaletteScale::current(), 1.15);
    AppSettings::setValue(SettingsKey::paletteScale, 1.09);
    EXPECT_EQ(PaletteScale::current(), 1.15);
    AppSettings::setValue(SettingsKey::paletteScale, QStringLiteral("large"));
    EXPECT_EQ(PaletteScale::current(), 1.0) << "a text that is no number";
    AppSettings::setValue(SettingsKey::paletteScale, QStringLiteral("inf"));
    EXPECT_EQ(PaletteScale::current(), 1.0);
}

TEST(PaletteScale, AViewReadsItsNearestPaletteAncestor) {
    QWidget root;
    auto* row = new QWidget(&root);
    auto* glyph = new QWidget(row);
    QWidget outside;
    EXPECT_EQ(PaletteScale::environment(glyph), 1.0);
    PaletteScale::setEnvironment(&root, 1.15);
    EXPECT_EQ(PaletteScale::environment(glyph), 1.15);
    EXPECT_EQ(PaletteScale::environment(&root), 1.15);
    EXPECT_EQ(PaletteScale::environment(&outside), 1.0);
    // The nearest ancestor with a value wins, so the row's 1.0 hides the root's 1.15 from glyph.
    PaletteScale::setEnvironment(row, 1.0);
    EXPECT_EQ(PaletteScale::environment(glyph), 1.0);
    EXPECT_EQ(PaletteScale::environment(nullptr), 1.0);
}

} // namespace
