/*
 * Checks which colours the palette draws with. The accent comes from stored settings, with
 * fallbacks; the secondary inks come from the widget palette's text colour; and the ink on a
 * coloured band depends on the note colour and on whether the desktop is dark. The tests install
 * their own DesktopSettings to choose the appearance, and must put the previous one back, because
 * it is shared by the whole process.
 */
#include "palette/PaletteInk.h"

#include "platform/Appearance.h"
#include "platform/gui/DesktopSettings.h"
#include "store/AppSettings.h"
#include "support/TestEnvironment.h"

#include <QPalette>

#include <gtest/gtest.h>

namespace {

struct AccentCase {
    const char* name;
    const char* accent;  // null: absent
    const char* newNote; // null: absent
    NoteColor expected;
};

class Accent : public ::testing::TestWithParam<AccentCase> {};

// An absent or empty accent passes on to the colour of new notes, and then to yellow. A word that
// is set but unknown goes straight to yellow and does not try the new notes' colour.
TEST_P(Accent, FallsBackToTheColourOfNewNotes) {
    ScopedSettingsFile settings;
    // A null pointer leaves the key unset, while an empty string is stored, so the two cases stay
    // different.
    if (GetParam().accent)
        AppSettings::setValue(SettingsKey::appAccentColor, QString::fromUtf8(GetParam().accent));
    if (GetParam().newNote)
        AppSettings::setValue(SettingsKey::defaultNoteColor, QString::fromUtf8(GetParam().newNote));
    EXPECT_EQ(paletteAccent(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Palette, Accent,
    ::testing::Values(AccentCase{"NothingSetIsYellow", nullptr, nullptr, NoteColor::yellow},
                      AccentCase{"EmptyAndNothing", "", nullptr, NoteColor::yellow},
                      AccentCase{"EmptyTakesNewNotes", "", "blue", NoteColor::blue},
                      AccentCase{"AbsentTakesNewNotes", nullptr, "purple", NoteColor::purple},
                      AccentCase{"SetWins", "green", "blue", NoteColor::green},
                      AccentCase{"UnknownWordIsYellow", "teal", "blue", NoteColor::yellow},
                      AccentCase{"NamesAreCaseSensitive", "Green", "blue", NoteColor::yellow}),
    [](const auto& info) { return std::string(info.param.name); });

// rgb() leaves out the opacity, so the colour is compared exactly and the alpha on its own, with a
// tolerance for the way QColor stores it.
TEST(PaletteInk, SecondaryInksArePrimaryAtTheirOpacities) {
    QPalette palette;
    palette.setColor(QPalette::WindowText, QColor(20, 30, 40));
    EXPECT_EQ(PaletteInk::meta(palette).rgb(), QColor(20, 30, 40).rgb());
    EXPECT_NEAR(PaletteInk::meta(palette).alphaF(), 0.72, 1e-3);
    EXPECT_NEAR(PaletteInk::faint(palette).alphaF(), 0.55, 1e-3);
}

// The desktop's appearance as the app reads it, set by the test.
class Appearances : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        m_desktop.setDark(GetParam());
        // install() takes a pointer and returns the previous one, which is kept for TearDown. The
        // settings are a member so that they outlive the test body.
        m_previous = DesktopSettings::install(&m_desktop);
    }
    // Must run before m_desktop is destroyed, or the installed pointer would dangle.
    void TearDown() override { DesktopSettings::install(m_previous); }

private:
    DesktopSettings m_desktop;
    DesktopSettings* m_previous = nullptr;
};

TEST_P(Appearances, BandInkIsTheNoteColoursDecisionOverThePaletteBand) {
    // Stops here if the installed settings are not the ones the app reads; the checks below would
    // otherwise test the wrong appearance.
    ASSERT_EQ(Appearance::isDark(), GetParam());
    for (NoteColor color : NoteColor::allCases()) {
        // The expected ink follows the note colour's own decision, so no second table is kept
        // here. Light ink is opaque white and dark ink is black at 0.85.
        const bool light = color.needsLightInk({NoteColor::Surface::paletteBand}, 1.0);
        const QColor ink = PaletteInk::bandInk(color);
        if (light)
            EXPECT_EQ(ink, QColor::fromRgbF(1, 1, 1, 1)) << color.rawValue().toStdString();
        else
            EXPECT_EQ(ink, QColor::fromRgbF(0, 0, 0, 0.85f)) << color.rawValue().toStdString();
    }
    // Yellow is dark ink in both; black light ink in both.
    EXPECT_EQ(PaletteInk::bandInk(NoteColor::yellow).black(), 255);
    EXPECT_EQ(PaletteInk::bandInk(NoteColor::black), QColor(Qt::white));
}

INSTANTIATE_TEST_SUITE_P(Palette, Appearances, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

// Makes sure the appearance matters at all: if bandInk ignored it, or kept its first answer, no
// colour would differ. The same object stays installed and is switched between the two calls.
TEST(PaletteInk, SomeAccentsChangeInkWithTheAppearance) {
    DesktopSettings desktop;
    DesktopSettings* previous = DesktopSettings::install(&desktop);
    int changed = 0;
    for (NoteColor color : NoteColor::allCases()) {
        desktop.setDark(false);
        const QColor light = PaletteInk::bandInk(color);
        desktop.setDark(true);
        changed += light != PaletteInk::bandInk(color);
    }
    // Put back before the check and before the local object goes out of scope.
    DesktopSettings::install(previous);
    EXPECT_GT(changed, 0);
}

} // namespace
