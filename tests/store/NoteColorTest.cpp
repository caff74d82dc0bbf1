/*
 * Checks the note colours: their stored names, their palette values, and the choice between light
 * and dark ink on a tinted surface. The choice compares the contrast of both inks for the given
 * surfaces, opacity and system appearance, and an ink already in use is kept unless the other is
 * clearly better. The appearance comes from a process-wide provider, so tests that depend on it
 * install their own for the length of a scope. The contrast arithmetic is pinned first with known
 * figures, and the later tests rest on it.
 */
#include "store/NoteColor.h"

#include "platform/Appearance.h"

#include "NoteModelTestSupport.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

using Surface = NoteColor::Surface;

// Puts the appearance the ink decision reads under the test's control.
class ScopedAppearance {
public:
    // Installing a provider hands back the one it replaces, so saving and replacing are a single
    // step.
    explicit ScopedAppearance(bool dark)
        : m_previous(Appearance::setProvider([dark] { return dark; })) {}
    ~ScopedAppearance() { Appearance::setProvider(std::move(m_previous)); }
    // A copy would put the old provider back a second time, possibly after another scope has
    // installed its own.
    ScopedAppearance(const ScopedAppearance&) = delete;
    ScopedAppearance& operator=(const ScopedAppearance&) = delete;

private:
    Appearance::Provider m_previous;
};

TEST(NoteColorNames, ExactLowerCaseNamesOnly) {
    EXPECT_EQ(NoteColor::fromRawValue(u"purple"), NoteColor::purple);
    EXPECT_EQ(NoteColor::fromRawValue(u"Blue"), std::nullopt);
    EXPECT_EQ(NoteColor::fromRawValue(u""), std::nullopt);
    EXPECT_EQ(NoteColor::fromRawValue(u" blue"), std::nullopt);
    EXPECT_EQ(NoteColor::fromRawValue(u"grey"), std::nullopt);
    QStringList names;
    for (NoteColor color : NoteColor::allCases()) {
        // The names collected here also fix the order of allCases, which the ink split rows rely
        // on for their expected text.
        names << color.rawValue();
        EXPECT_EQ(NoteColor::fromRawValue(color.rawValue()), color);
        // Equal hashes under the same seed mean that hashing a colour is the same as hashing its
        // name.
        EXPECT_EQ(qHash(color, 3), qHash(color.rawValue(), 3));
    }
    EXPECT_EQ(names.join(u' '), "yellow pink blue green purple orange white black");
}

TEST(NoteColorPalette, EightBitComponentsOverTwoFiftyFive) {
    // Compared exactly, so the components must be the quotients by 255 and not rounded decimals.
    EXPECT_EQ(NoteColor(NoteColor::yellow).paletteColor(),
              (SRGBColor{1.0, 213 / 255.0, 5 / 255.0, 1}));
    EXPECT_EQ(NoteColor(NoteColor::orange).paletteColor(),
              (SRGBColor{1.0, 159 / 255.0, 8 / 255.0, 1}));
    EXPECT_EQ(NoteColor(NoteColor::white).paletteColor(), (SRGBColor{1, 1, 1, 1}));
    EXPECT_EQ(NoteColor(NoteColor::black).paletteColor(), (SRGBColor{0, 0, 0, 1}));
    EXPECT_EQ(NoteColor(NoteColor::blue).titleBandAlpha(), 0.55);
    EXPECT_EQ(NoteColor(NoteColor::white).titleBandAlpha(), 0.85);
    EXPECT_EQ(NoteColor::lightInk(), (SRGBColor{1, 1, 1, 1}));
    EXPECT_EQ(NoteColor::darkInk(), (SRGBColor{0, 0, 0, 0.85}));
}

TEST(InkContrastTest, WcagFigures) {
    // The ratio is (1 + 0.05) / (0 + 0.05) = 21, the highest there is.
    EXPECT_NEAR(InkContrast::contrastRatio({1, 1, 1, 1}, {0, 0, 0, 1}), 21.0, 1e-9);
    // For a grey the channel weights add up to 1, which leaves the sRGB curve alone: ((0.5 +
    // 0.055) / 1.055) ^ 2.4 = 0.21404.
    EXPECT_NEAR(InkContrast::relativeLuminance({0.5, 0.5, 0.5, 1}), 0.21404, 1e-5);
    // The opacity is clamped to the range 0 to 1, so 2.0 gives the top colour alone. Its own alpha
    // of 0.3 plays no part, and the result is opaque.
    EXPECT_EQ(InkContrast::blend({1, 0, 0, 0.3}, 2.0, {0, 0, 1, 1}), (SRGBColor{1, 0, 0, 1}));
    EXPECT_EQ(InkContrast::blend({1, 0, 0, 1}, -1.0, {0, 0, 1, 1}), (SRGBColor{0, 0, 1, 1}));
}

// Which ink each colour gets, per appearance and surface.
struct SplitRow {
    const char* name;
    bool dark;
    std::vector<Surface> surfaces;
    double opacity;
    const char* lightColors; // the colours that get light ink, in allCases order
};

void PrintTo(const SplitRow& row, std::ostream* os) {
    *os << row.name;
}

class InkSplitTest : public ::testing::TestWithParam<SplitRow> {};

TEST_P(InkSplitTest, ColoursGettingLightInk) {
    const SplitRow& row = GetParam();
    const ScopedAppearance appearance(row.dark);
    QStringList light;
    for (NoteColor color : NoteColor::allCases()) {
        // No current ink is passed, so the row shows the plain decision without any preference for
        // staying.
        if (color.needsLightInk(row.surfaces, row.opacity))
            light << color.rawValue();
    }
    EXPECT_EQ(light.join(u' '), QString::fromLatin1(row.lightColors));
}

// The dark appearance moves pink, blue and purple to light ink, while orange and green keep dark
// ink. The reversed list checks that the order of the surfaces makes no difference.
INSTANTIATE_TEST_SUITE_P(
    Splits, InkSplitTest,
    ::testing::Values(
        SplitRow{"LightBody", false, {Surface::noteBody}, 0.85, "black"},
        SplitRow{"LightTitleBand", false, {Surface::noteBody, Surface::titleBand}, 1.0, "black"},
        SplitRow{"LightTitleBandReversedList",
                 false,
                 {Surface::titleBand, Surface::noteBody},
                 1.0,
                 "black"},
        SplitRow{"LightPaletteBand", false, {Surface::paletteBand}, 1.0, "black"},
        SplitRow{"DarkBody", true, {Surface::noteBody}, 0.85, "pink blue purple black"},
        SplitRow{"DarkTitleBand",
                 true,
                 {Surface::noteBody, Surface::titleBand},
                 1.0,
                 "pink blue purple black"},
        SplitRow{"DarkPaletteBand", true, {Surface::paletteBand}, 1.0, "pink blue purple black"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InkScoresTest, YellowBodyInTheLightAppearance) {
    const ScopedAppearance appearance(false);
    // White ink scores 1.05 / 1.32 = 0.795 below the line, and opaque black on the same ground
    // would reach 0.795 / 0.05 = 15.9. The 12.16 is lower because dark ink has an alpha of 0.85
    // and lets some yellow through.
    const auto scores = NoteColor(NoteColor::yellow).inkScores({Surface::noteBody}, 0.85);
    EXPECT_NEAR(scores.light, 1.32, 0.005);
    EXPECT_NEAR(scores.dark, 12.16, 0.005);
    EXPECT_FALSE(NoteColor(NoteColor::yellow).needsLightInk({Surface::noteBody}, 0.85));
}

TEST(InkScoresTest, ThinYellowTintInTheDarkAppearanceGetsLightInk) {
    const ScopedAppearance appearance(true);
    // At 0.15 the dark ground behind the tint dominates; at 0.85 the yellow does, and dark ink
    // wins again.
    EXPECT_TRUE(NoteColor(NoteColor::yellow).needsLightInk({Surface::noteBody}, 0.15));
    EXPECT_FALSE(NoteColor(NoteColor::yellow).needsLightInk({Surface::noteBody}, 0.85));
}

TEST(InkScoresTest, WhiteAndBlackMaterialIgnoresTheAppearance) {
    for (bool dark : {false, true}) {
        // Created inside the loop, so each pass puts the provider back before the next one
        // installs its own.
        const ScopedAppearance appearance(dark);
        for (const auto& surfaces : {std::vector<Surface>{Surface::noteBody},
                                     std::vector<Surface>{Surface::noteBody, Surface::titleBand}}) {
            EXPECT_FALSE(NoteColor(NoteColor::white).needsLightInk(surfaces, 1.0)) << dark;
            EXPECT_TRUE(NoteColor(NoteColor::black).needsLightInk(surfaces, 1.0)) << dark;
        }
    }
}

TEST(InkHysteresisTest, OrangeBodyInTheDarkAppearanceKeepsTheCurrentInk) {
    const ScopedAppearance appearance(true);
    const NoteColor orange = NoteColor::orange;
    const auto scores = orange.inkScores({Surface::noteBody}, 0.85);
    EXPECT_NEAR(scores.light, 4.18, 0.005);
    EXPECT_NEAR(scores.dark, 4.47, 0.005);
    // With no current ink the higher score wins, 4.47 against 4.18. That lead is too small to
    // force a change, so light ink stays when it is already in use.
    EXPECT_FALSE(orange.needsLightInk({Surface::noteBody}, 0.85, std::nullopt));
    EXPECT_TRUE(orange.needsLightInk({Surface::noteBody}, 0.85, true));
    EXPECT_FALSE(orange.needsLightInk({Surface::noteBody}, 0.85, false));
}

TEST(InkHysteresisTest, AClearAdvantageLeavesTheCurrentInk) {
    const ScopedAppearance appearance(false);
    // Yellow in the light appearance: dark ink is far better, so light ink is left.
    EXPECT_FALSE(NoteColor(NoteColor::yellow).needsLightInk({Surface::noteBody}, 0.85, true));
    EXPECT_TRUE(NoteColor(NoteColor::black).needsLightInk({Surface::noteBody}, 0.85, false));
}

TEST(InkHysteresisTest, NoSurfaceIsATieThatKeepsTheCurrentInk) {
    const NoteColor blue = NoteColor::blue;
    // Nothing to measure against leaves both scores at 1.0, the lowest possible contrast ratio.
    // With no current ink, blue then gets light ink.
    const auto scores = blue.inkScores({}, 0.85);
    EXPECT_EQ(scores.light, 1.0);
    EXPECT_EQ(scores.dark, 1.0);
    EXPECT_TRUE(blue.needsLightInk({}, 0.85));
    EXPECT_TRUE(blue.needsLightInk({}, 0.85, true));
    EXPECT_FALSE(blue.needsLightInk({}, 0.85, false));
}

TEST(AppearanceTest, LightWithoutAProvider) {
    // Restored by hand at the end. The checks between are EXPECT and not ASSERT, so a failure
    // still reaches that line.
    Appearance::Provider previous = Appearance::setProvider({});
    EXPECT_FALSE(Appearance::isDark());
    Appearance::setProvider([] { return true; });
    EXPECT_TRUE(Appearance::isDark());
    Appearance::setProvider(std::move(previous));
}

} // namespace
