/*
 * Checks the appearance settings from the typed text or clicked swatch to the stored value. The
 * size rules are tried first as a plain function, AppearanceTab::validateSize, with a table of
 * inputs. The other tests build a real tab, operate its controls and read the result back through
 * AppSettings, or store a value first and look at what the tab shows. Several of them also check
 * that merely showing a tab leaves odd stored values alone.
 */
#include "settings/AppearanceTab.h"

#include "SettingsTestSupport.h"
#include "store/AppSettings.h"
#include "support/TestEnvironment.h"

#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

const QString warning = QString::fromUtf8("Minimum size is 150 × 100");

struct SizeCase {
    const char* name;
    const char* width;
    const char* height;
    // No value means that the entry is refused and nothing is to be stored. That differs from a
    // size that is too small, which is raised and stored.
    std::optional<const char*> stored;
    bool warns;
};

class SizeValidationTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeValidationTest, TypedSizesAreRaisedToTheMinimumOrRefused) {
    const SizeCase& c = GetParam();
    const DefaultSizeEntry entry =
        AppearanceTab::validateSize(QString::fromUtf8(c.width), QString::fromUtf8(c.height));
    // The message in the else branch reads the optional only when the check has failed, which is
    // just when it holds a value.
    if (c.stored)
        EXPECT_EQ(entry.stored, QString::fromUtf8(*c.stored));
    else
        EXPECT_FALSE(entry.stored.has_value()) << entry.stored->toStdString();
    EXPECT_EQ(entry.warning, c.warns ? warning : QString());
}

// Each side is raised on its own: "-20" by "400" becomes 150x400, with the height untouched. A
// side above 100000 is refused rather than lowered, and so is text that isn't an optional sign
// followed by ASCII digits. Refused entries carry no warning. The case names become part of the
// test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SizeValidationTest,
    ::testing::Values(SizeCase{"TooSmallIsRaisedWithAWarning", "100", "50", "150x100", true},
                      SizeCase{"LargeEnough", "320", "240", "320x240", false},
                      SizeCase{"LeadingPlus", "+300", "200", "300x200", false},
                      SizeCase{"Fraction", "300.5", "200", std::nullopt, false},
                      SizeCase{"LeadingSpace", " 300", "200", std::nullopt, false},
                      SizeCase{"TrailingSpace", "300", "200 ", std::nullopt, false},
                      SizeCase{"Negative", "-20", "400", "150x400", true},
                      SizeCase{"EmptyWidth", "", "200", std::nullopt, false},
                      SizeCase{"TwoSigns", "+-3", "200", std::nullopt, false},
                      SizeCase{"PlusAlone", "+", "200", std::nullopt, false},
                      SizeCase{"ArabicIndicDigits", "٣٠٠", "200", std::nullopt, false},
                      SizeCase{"AtTheLargestSide", "100000", "100000", "100000x100000", false},
                      SizeCase{"AboveTheLargestSide", "100001", "200", std::nullopt, false},
                      SizeCase{"BeyondSixtyFourBits", "99999999999999999999", "200", std::nullopt,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

class AppearanceTabTest : public ::testing::Test {
protected:
    ScopedSettingsFile file;
    // Records only the notifications listed here, so the counts below speak of accent changes
    // alone.
    PostedNotifications posted{{NotificationName::AppAccentColorChanged}};
};

// Enters text by key strokes, as a user would, because setting the text from code doesn't emit
// textEdited. The selection makes the first key replace the old text. An empty string sends no
// keys at all, so Backspace has to delete the selection.
void type(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClicks(field, text);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
}

TEST_F(AppearanceTabTest, TheSizeFieldsKeepWhatWasTypedAndStoreTheRaisedSize) {
    AppearanceTab tab;
    EXPECT_EQ(tab.widthField()->text(), "280");
    EXPECT_EQ(tab.heightField()->text(), "200");
    type(tab.widthField(), QStringLiteral("100"));
    type(tab.heightField(), QStringLiteral("50"));
    // Neither Enter nor a change of focus was sent, so typing alone must have stored the size.
    // Both sides were too small: 100 was raised to 150 and 50 to 100.
    EXPECT_EQ(AppSettings::defaultNoteSize(), "150x100");
    EXPECT_EQ(tab.sizeRow()->subtitle(), warning);
    // The fields aren't rewritten with the raised size, which would disturb someone who is still
    // typing.
    EXPECT_EQ(tab.widthField()->text(), "100");
    EXPECT_EQ(tab.heightField()->text(), "50");

    // An empty width is refused, so the last good size stays stored and the warning goes away.
    type(tab.widthField(), QString());
    EXPECT_EQ(AppSettings::defaultNoteSize(), "150x100") << "an empty field stores nothing";
    EXPECT_FALSE(tab.sizeRow()->subtitle().has_value());

    type(tab.widthField(), QStringLiteral("320"));
    type(tab.heightField(), QStringLiteral("240"));
    EXPECT_EQ(AppSettings::defaultNoteSize(), "320x240");
    EXPECT_FALSE(tab.sizeRow()->subtitle().has_value());
}

// Fractions are cut, not rounded: 300.7 shows as 300. Text that is no size, infinity, NaN and
// numbers too large for an int show the default of 280 by 200.
TEST_F(AppearanceTabTest, TheStoredSizeShowsAsWholeNumbers) {
    const struct {
        QVariant stored;
        QSize shown;
    } cases[] = {
        {QStringLiteral("300.7x199.2"), {300, 199}}, {QStringLiteral("wide"), {280, 200}},
        {QStringLiteral("infx200"), {280, 200}},     {QStringLiteral("nanx200"), {280, 200}},
        {QStringLiteral("1e300x200"), {280, 200}},   {QStringLiteral("320x240"), {320, 240}},
    };
    for (const auto& c : cases) {
        AppSettings::setValue(SettingsKey::defaultNoteSize, c.stored);
        EXPECT_EQ(AppearanceTab::storedSizeAsWholeNumbers(), c.shown)
            << c.stored.toString().toStdString();
        // A new tab for each case, so that its fields start from the value just stored.
        AppearanceTab tab;
        EXPECT_EQ(tab.widthField()->text(), QString::number(c.shown.width()));
        EXPECT_EQ(AppSettings::defaultNoteSize(), c.stored.toString()) << "showing stores nothing";
    }
}

TEST_F(AppearanceTabTest, TheAccentFollowsTheNoteColourUntilOneIsChosen) {
    AppSettings::setValue(SettingsKey::defaultNoteColor, QStringLiteral("blue"));
    AppearanceTab tab;
    // No accent is stored yet, so the swatch shows the colour of new notes.
    EXPECT_EQ(tab.accentSwatches()->selected(), NoteColor::blue);
    EXPECT_TRUE(tab.accentSwatches()->swatches()[2]->isChecked());
    tab.accentSwatches()->swatches()[4]->click(); // purple
    EXPECT_EQ(AppSettings::string(SettingsKey::appAccentColor), "purple");
    EXPECT_EQ(posted.posted, QStringList{NotificationName::AppAccentColorChanged});
    EXPECT_TRUE(tab.accentSwatches()->swatches()[4]->isChecked());
    EXPECT_FALSE(tab.accentSwatches()->swatches()[2]->isChecked());

    tab.colorSwatches()->swatches()[3]->click(); // green
    EXPECT_EQ(AppSettings::defaultNoteColorName(), "green");
    EXPECT_EQ(posted.posted.size(), 1) << "the colour of new notes posts nothing";
    // Once an accent has been chosen it no longer follows the note colour, which is now green.
    EXPECT_EQ(tab.accentSwatches()->selected(), NoteColor::purple);
}

TEST_F(AppearanceTabTest, SwatchesComeInTheColourOrderAtTheirSizes) {
    AppearanceTab tab;
    const QStringList names = {"yellow", "pink",   "blue",  "green",
                               "purple", "orange", "white", "black"};
    // Stops here on a wrong count, before the loop indexes the swatches.
    ASSERT_EQ(tab.accentSwatches()->swatches().size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(tab.accentSwatches()->swatches()[i]->accessibleName(), names[i]);
        // The two rows differ in size: an accent swatch is 26 wide in all, a note colour swatch
        // 28.
        EXPECT_EQ(tab.accentSwatches()->swatches()[i]->width(), 22 + 4);
        EXPECT_EQ(tab.colorSwatches()->swatches()[i]->width(), 24 + 4);
    }
}

TEST_F(AppearanceTabTest, UnknownColourNamesSelectYellowAndWriteNothing) {
    // The capital letter makes this an unknown name, since the comparison minds case.
    AppSettings::setValue(SettingsKey::defaultNoteColor, QStringLiteral("Blue"));
    AppSettings::setValue(SettingsKey::appAccentColor, QStringLiteral("teal"));
    AppearanceTab tab;
    EXPECT_EQ(tab.accentSwatches()->selected(), NoteColor::yellow);
    EXPECT_EQ(tab.colorSwatches()->selected(), NoteColor::yellow);
    EXPECT_EQ(AppSettings::defaultNoteColorName(), "Blue");
    EXPECT_EQ(AppSettings::string(SettingsKey::appAccentColor), "teal");
}

TEST_F(AppearanceTabTest, TheIntensitySliderStoresDecimalStepsAndLabelsThemExactly) {
    AppSettings::setValue(SettingsKey::defaultNoteOpacity, 0.57);
    AppearanceTab tab;
    // 57% lies between two slider steps, yet the label shows the stored value and not the nearest
    // step.
    EXPECT_EQ(tab.intensitySlider()->valueLabel()->text(), "57%");
    AppSettings::remove(SettingsKey::defaultNoteOpacity);
    tab.refresh();
    EXPECT_EQ(tab.intensitySlider()->valueLabel()->text(), "85%");
    // Step 8 stands for 0.55 and step 17 for 1.0, so a step is 0.05 and step 0 is 0.15. The
    // doubles are compared exactly, so rounding errors from adding up steps would fail here.
    tab.intensitySlider()->slider()->setValue(8);
    EXPECT_EQ(AppSettings::defaultNoteOpacity(), 0.55);
    EXPECT_EQ(tab.intensitySlider()->valueLabel()->text(), "55%");
    tab.intensitySlider()->slider()->setValue(17);
    EXPECT_EQ(AppSettings::defaultNoteOpacity(), 1.0);
    // NaN must be caught before it reaches the slider or the label; the default of 85% shows
    // instead.
    AppSettings::setValue(SettingsKey::defaultNoteOpacity,
                          std::numeric_limits<double>::quiet_NaN());
    tab.refresh();
    EXPECT_EQ(tab.intensitySlider()->valueLabel()->text(), "85%");
}

TEST_F(AppearanceTabTest, TheSwitchesStoreTheirFlags) {
    AppearanceTab tab;
    EXPECT_TRUE(tab.transparencySwitch()->isChecked());
    EXPECT_TRUE(tab.soundSwitch()->isChecked());
    tab.transparencySwitch()->click();
    tab.soundSwitch()->click();
    // The fallback is true, so false can only come from a value that the click has stored.
    EXPECT_FALSE(AppSettings::boolean(SettingsKey::windowTransparency, true));
    EXPECT_FALSE(AppSettings::boolDefaultingTrue(SettingsKey::soundEnabled));
}

} // namespace
