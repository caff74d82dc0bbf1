/*
 * Checks the editor settings tab: what it shows for stored and missing values, what its controls
 * store, and when it announces a change of font. Each test gets its own fixture with a settings
 * file and a recorder for EditorFontChanged. The main rule under test is that a typographic change
 * posts once when the stored value really changes, while showing the tab, repeating a choice or
 * clicking the switches posts nothing.
 */
#include "settings/EditorTab.h"

#include "SettingsTestSupport.h"
#include "editor/BundledFonts.h"
#include "editor/NoteFont.h"
#include "store/AppSettings.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

class EditorTabTest : public ::testing::Test {
protected:
    // Runs once, before the first tab is built. The pickers can offer Lato and Lora only after the
    // shipped faces have been registered, and the registration serves every test of the suite.
    static void SetUpTestSuite() { registerBundledFonts(); }
    ScopedSettingsFile file;
    PostedNotifications posted{{NotificationName::EditorFontChanged}};
};

TEST_F(EditorTabTest, WithNothingStoredTheDefaultsShow) {
    EditorTab tab;
    EXPECT_EQ(tab.familyPicker()->currentText(), "System");
    EXPECT_EQ(tab.codePicker()->currentText(), "System");
    EXPECT_EQ(tab.familyPicker()->itemText(0), "System");
    EXPECT_EQ(tab.codePicker()->itemText(0), "System");
    // The size slider counts from 10pt: position 2 is 12pt and position 3 is 13pt. The line
    // spacing slider holds its pixels directly.
    EXPECT_EQ(tab.sizeSlider()->slider()->value(), 2);
    EXPECT_EQ(tab.sizeSlider()->valueLabel()->text(), "12pt");
    EXPECT_EQ(tab.lineSpacingSlider()->slider()->value(), 4);
    EXPECT_EQ(tab.lineSpacingSlider()->valueLabel()->text(), "4px");
    EXPECT_FALSE(tab.focusOnHoverSwitch()->isChecked());
    EXPECT_TRUE(tab.formatToolbarSwitch()->isChecked());
    EXPECT_EQ(tab.familyPicker()->width(), 160);
    EXPECT_TRUE(posted.posted.isEmpty()) << "showing the tab posts nothing";
}

TEST_F(EditorTabTest, EachStoredTypographicChangePostsOnce) {
    EditorTab tab;
    tab.sizeSlider()->slider()->setValue(3);
    EXPECT_DOUBLE_EQ(AppSettings::editorFontSize(), 13);
    EXPECT_EQ(tab.sizeSlider()->valueLabel()->text(), "13pt");
    EXPECT_EQ(posted.posted.size(), 1);
    // Setting a slider to the value it already has changes nothing, so the count stays at one.
    tab.sizeSlider()->slider()->setValue(3); // released where it was
    EXPECT_EQ(posted.posted.size(), 1);
    tab.lineSpacingSlider()->slider()->setValue(12);
    EXPECT_DOUBLE_EQ(AppSettings::editorLineSpacing(), 12);
    EXPECT_EQ(posted.posted.size(), 2);

    const int lato = tab.familyPicker()->findData(QStringLiteral("Lato"));
    ASSERT_GE(lato, 0) << "the shipped faces load";
    // Emitted by hand because QComboBox sends activated only for a choice made by the user, not
    // when the index is set from code.
    emit tab.familyPicker()->activated(lato);
    EXPECT_EQ(AppSettings::editorFont(), "Lato");
    EXPECT_EQ(posted.posted.size(), 3);
    emit tab.familyPicker()->activated(lato);
    EXPECT_EQ(posted.posted.size(), 3) << "the same font again is no change";
    // Item 0 is "System", which is also what an empty setting means, so there is nothing to
    // announce.
    emit tab.codePicker()->activated(0);
    EXPECT_EQ(posted.posted.size(), 3) << "System while nothing is stored is no change";

    tab.focusOnHoverSwitch()->click();
    tab.formatToolbarSwitch()->click();
    EXPECT_TRUE(AppSettings::boolean(SettingsKey::focusOnHover, false));
    EXPECT_FALSE(AppSettings::boolDefaultingTrue(SettingsKey::showFormatToolbar));
    EXPECT_EQ(posted.posted.size(), 3) << "the switches post nothing";
}

TEST_F(EditorTabTest, EachItemIsNamedInItsOwnFace) {
    EditorTab tab;
    QComboBox* picker = tab.familyPicker();
    const std::vector<NoteFont> available = NoteFont::available();
    // The picker must list the fonts in the order of available(), because the loop uses one index
    // for both.
    ASSERT_EQ(picker->count(), int(available.size()));
    for (int i = 0; i < picker->count(); ++i) {
        const QFont face = picker->itemData(i, Qt::FontRole).value<QFont>();
        EXPECT_EQ(face.pixelSize(), 12);
        // Only fonts with a regular face can be compared with what nsFont() gives for the same
        // name.
        if (available[size_t(i)].regular) {
            EXPECT_EQ(face.family(),
                      NoteFont::nsFont(available[size_t(i)].name, 12, QFont::Normal).family());
        }
    }
    const int lora = picker->findData(QStringLiteral("Lora"));
    ASSERT_GE(lora, 0);
    // Guards against all items quietly falling back to the application font, in which case the
    // comparison above could still hold.
    EXPECT_NE(picker->itemData(lora, Qt::FontRole).value<QFont>().family(), QFont().family());
}

TEST_F(EditorTabTest, AStoredFontOutsideTheListSelectsNothingAndStays) {
    AppSettings::setValue(SettingsKey::editorFont, QStringLiteral("Gone Sans"));
    AppSettings::setValue(SettingsKey::codeFont, QStringLiteral("Menlo"));
    EditorTab tab;
    // An index of -1 leaves the picker without a selection. Choosing the first item instead would
    // suggest that "System" is stored.
    EXPECT_EQ(tab.familyPicker()->currentIndex(), -1);
    EXPECT_EQ(tab.codePicker()->currentIndex(), -1);
    EXPECT_EQ(AppSettings::editorFont(), "Gone Sans");
    EXPECT_EQ(AppSettings::codeFont(), "Menlo");
}

TEST_F(EditorTabTest, StoredValuesShowWhenTheTabIsShownAgain) {
    EditorTab tab;
    tab.show();
    AppSettings::setValue(SettingsKey::editorFontSize, 17);
    AppSettings::setValue(SettingsKey::focusOnHover, true);
    // A visible widget gets no second show event, so the tab is hidden first to make it read the
    // settings again.
    tab.hide();
    tab.show();
    EXPECT_EQ(tab.sizeSlider()->valueLabel()->text(), "17pt");
    EXPECT_TRUE(tab.focusOnHoverSwitch()->isChecked());
    // Loading stored values moves the slider, and that must not be taken for a change made by the
    // user.
    EXPECT_TRUE(posted.posted.isEmpty());
}

} // namespace
