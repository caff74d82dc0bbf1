/*
 * Exercises the settings store from key names to the file on disk: defaults for an empty store,
 * values written and read back, unusable values replaced by defaults, and change signals. Fixture
 * tests each hold a ScopedSettingsFile, so what one writes doesn't leak into the next. The last
 * two tests work as a pair on the default file instead: one stores a vault path and starts this
 * same binary again, the other runs in that child process and reads the path. Most checks go
 * through the typed getters, since that is where the defaults are applied.
 */
#include "store/AppSettings.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class AppSettingsTest : public ::testing::Test {
protected:
    ScopedSettingsFile file;
};

TEST_F(AppSettingsTest, KeysAreTheirOwnTextInTableOrder) {
    EXPECT_EQ(rawValue(SettingsKey::vaultPath), "vaultPath");
    EXPECT_EQ(rawValue(SettingsKey::snapDistance), "snapDistance");
    EXPECT_EQ(rawValue(SettingsKey::newNoteHotkeyModifiers), "newNoteHotkeyModifiers");
    EXPECT_EQ(rawValue(SettingsKey::aboutMusicMuted), "aboutMusicMuted");
    EXPECT_EQ(int(allSettingsKeys().size()), 40);
    // The list could have 40 entries and still name one key twice; the set has 40 only if the
    // texts all differ.
    QSet<QString> distinct;
    for (SettingsKey key : allSettingsKeys())
        distinct.insert(rawValue(key));
    EXPECT_EQ(distinct.size(), 40);
}

// These numbers and names are what a user without a settings file gets, so changing a default
// means changing it here too.
TEST_F(AppSettingsTest, EmptyStoreAnswersEveryDefault) {
    for (SettingsKey key :
         {SettingsKey::defaultAllSpaces, SettingsKey::soundEnabled, SettingsKey::showTrigger,
          SettingsKey::showFormatToolbar, SettingsKey::snapEnabled})
        EXPECT_TRUE(AppSettings::boolDefaultingTrue(key)) << rawValue(key).toStdString();
    EXPECT_DOUBLE_EQ(AppSettings::defaultNoteOpacity(), 0.85);
    EXPECT_DOUBLE_EQ(AppSettings::editorLineSpacing(), 4);
    EXPECT_EQ(AppSettings::vaultPath(), "");
    EXPECT_EQ(AppSettings::defaultNoteColorName(), "yellow");
    EXPECT_EQ(AppSettings::defaultNoteSize(), "280x200");
    EXPECT_DOUBLE_EQ(AppSettings::snapDistance(), 14);
    EXPECT_DOUBLE_EQ(AppSettings::editorFontSize(), 12);
    EXPECT_EQ(AppSettings::editorFont(), "System");
    EXPECT_EQ(AppSettings::codeFont(), "System");
    EXPECT_DOUBLE_EQ(AppSettings::paletteScale(), 1.0);
    EXPECT_EQ(AppSettings::triggerAction(), "toggle");
    EXPECT_EQ(AppSettings::triggerDoubleAction(), "none");
    EXPECT_EQ(AppSettings::tutorialStep(), 0);
    EXPECT_FALSE(AppSettings::boolean(SettingsKey::onboardingCompleted, false));
    // Passes when the getter returns true, the fallback given in the call.
    EXPECT_FALSE(AppSettings::boolean(SettingsKey::windowTransparency, true) == false);
    // A plain number has no default of its own: an unset key gives an empty optional, and the
    // caller must deal with that.
    EXPECT_FALSE(AppSettings::number(SettingsKey::triggerX).has_value());
    const AppSettings::HotkeyCombo palette = AppSettings::hotkey(AppSettings::Hotkey::palette);
    EXPECT_EQ(palette.keyCode, 49);
    EXPECT_EQ(palette.modifiers, 0x80000);
    EXPECT_EQ(AppSettings::hotkey(AppSettings::Hotkey::newNote).keyCode, 45);
    EXPECT_EQ(AppSettings::hotkey(AppSettings::Hotkey::paste).keyCode, 9);
    EXPECT_EQ(AppSettings::hotkey(AppSettings::Hotkey::hide).keyCode, 4);
    EXPECT_EQ(AppSettings::hotkey(AppSettings::Hotkey::hide).modifiers, 0xC0000);
}

// The 7 and 20 are stored as integers and come back through getters that return doubles.
TEST_F(AppSettingsTest, StoredValuesAreReadBackThroughTheTextFile) {
    AppSettings::setValue(SettingsKey::soundEnabled, false);
    AppSettings::setValue(SettingsKey::defaultNoteOpacity, 5.0);
    AppSettings::setValue(SettingsKey::editorLineSpacing, 7);
    AppSettings::setValue(SettingsKey::snapDistance, 20);
    EXPECT_FALSE(AppSettings::boolDefaultingTrue(SettingsKey::soundEnabled));
    // No clamping here: the note model clamps.
    EXPECT_DOUBLE_EQ(AppSettings::defaultNoteOpacity(), 5.0);
    EXPECT_DOUBLE_EQ(AppSettings::editorLineSpacing(), 7);
    EXPECT_DOUBLE_EQ(AppSettings::snapDistance(), 20);
}

// Text that isn't a boolean or a number falls back to the default. The text "nan" does convert to
// a double, so it takes a check for finite values to reject it, and a snap distance of 0, though a
// proper number, reads as 14.
TEST_F(AppSettingsTest, WrongTypesReadAsTheDefault) {
    AppSettings::setValue(SettingsKey::soundEnabled, QStringLiteral("loud"));
    AppSettings::setValue(SettingsKey::defaultNoteOpacity, QStringLiteral("opaque"));
    AppSettings::setValue(SettingsKey::editorLineSpacing, QStringLiteral("nan"));
    AppSettings::setValue(SettingsKey::snapDistance, 0);
    EXPECT_TRUE(AppSettings::boolDefaultingTrue(SettingsKey::soundEnabled));
    EXPECT_DOUBLE_EQ(AppSettings::defaultNoteOpacity(), 0.85);
    EXPECT_DOUBLE_EQ(AppSettings::editorLineSpacing(), 4);
    EXPECT_DOUBLE_EQ(AppSettings::snapDistance(), 14);
}

TEST_F(AppSettingsTest, NonFiniteNumbersReadAsTheDefaultAlsoBeforeTheFileIsReadAgain) {
    // Kept as a number (not yet text) in this process's copy of the file.
    AppSettings::setValue(SettingsKey::snapDistance, std::numeric_limits<double>::quiet_NaN());
    AppSettings::setValue(SettingsKey::editorFontSize, std::numeric_limits<double>::infinity());
    AppSettings::setValue(SettingsKey::defaultNoteOpacity,
                          -std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(AppSettings::snapDistance(), 14);
    EXPECT_DOUBLE_EQ(AppSettings::editorFontSize(), 12);
    EXPECT_DOUBLE_EQ(AppSettings::defaultNoteOpacity(), 0.85);
    // The conversion itself refuses NaN, whichever key the value came from.
    EXPECT_FALSE(AppSettings::numberValue(QVariant(std::nan(""))).has_value());
}

TEST_F(AppSettingsTest, WritesAnnounceTheirKeyAfterStoringTheValue) {
    QStringList seen;
    QList<QVariant> valuesSeen;
    // The notifier outlives this test while the lambda refers to local lists, so the connection
    // has to be cut before they go out of scope.
    const QMetaObject::Connection c =
        QObject::connect(&AppSettings::changes(), &AppSettings::ChangeNotifier::valueChanged,
                         [&](const QString& key) {
                             seen << key;
                             // Reading the value inside the handler is what proves the order: if
                             // the signal came before the write, the first entry wouldn't be false
                             // and the second, after the removal, would still be valid.
                             valuesSeen << AppSettings::value(key);
                         });
    AppSettings::setValue(SettingsKey::defaultAllSpaces, false);
    AppSettings::remove(SettingsKey::defaultAllSpaces);
    // A key from outside the SettingsKey table is announced in the same way.
    AppSettings::setValue(AppSettings::OtherKey::paletteOrigin, 3);
    QObject::disconnect(c);
    EXPECT_EQ(seen, (QStringList{"defaultAllSpaces", "defaultAllSpaces", "paletteOrigin"}));
    ASSERT_EQ(valuesSeen.size(), 3);
    EXPECT_EQ(AppSettings::boolValue(valuesSeen[0]), false);
    EXPECT_FALSE(valuesSeen[1].isValid());
}

// The stored pair, followed by the pair the getter must return for it.
struct HotkeyRow {
    const char* name;
    int keyCode;
    int modifiers;
    int expectedKeyCode;
    int expectedModifiers;
};

// GoogleTest finds this by its name and argument type; without it, a failing row would be printed
// as raw bytes.
void PrintTo(const HotkeyRow& row, std::ostream* os) {
    *os << row.name;
}

class HotkeyDefaults : public ::testing::TestWithParam<HotkeyRow> {
protected:
    ScopedSettingsFile file;
};

// Key code and modifiers fall back separately. A stored 0 with 0x100000 gives 45 with 0x100000,
// and 11 with -3 gives 11 with 0xC0000, so one bad half doesn't discard the good one.
TEST_P(HotkeyDefaults, ValuesBelowOneReadAsTheDefault) {
    const HotkeyRow row = GetParam();
    AppSettings::setValue(SettingsKey::newNoteHotkeyKeyCode, row.keyCode);
    AppSettings::setValue(SettingsKey::newNoteHotkeyModifiers, row.modifiers);
    const auto combo = AppSettings::hotkey(AppSettings::Hotkey::newNote);
    EXPECT_EQ(combo.keyCode, row.expectedKeyCode);
    EXPECT_EQ(combo.modifiers, row.expectedModifiers);
}

// The row names become part of the test names, where GoogleTest accepts just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, HotkeyDefaults,
                         ::testing::Values(HotkeyRow{"both_stored", 11, 0x100000, 11, 0x100000},
                                           HotkeyRow{"key_code_zero", 0, 0x100000, 45, 0x100000},
                                           HotkeyRow{"negative_modifiers", 11, -3, 11, 0xC0000},
                                           HotkeyRow{"both_zero", 0, 0, 45, 0xC0000}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reading back within one process could be answered from memory. A second process has nothing but
// the file, so it shows that the value really got there and that both work out the same path.
TEST(AppSettingsFile, ASecondProcessReadsTheVaultPathFromTheSameFile) {
    // The default file of this process lives under the test's temporary XDG_CONFIG_HOME.
    AppSettings::useDefaultFile();
    AppSettings::setValue(SettingsKey::vaultPath, QStringLiteral("/tmp/some vault"));
    const QString path = AppSettings::fileName();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/brindlemoss/Pinwhistle.conf")))
        << path.toStdString();
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));

    // This test binary again, in the same home, running only the reader below.
    QProcess child;
    // Starting from this process's own environment hands XDG_CONFIG_HOME on to the child, which
    // leads it to the same file.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PW_TEST_KEEP_HOME"), QStringLiteral("1"));
    env.insert(QStringLiteral("PW_EXPECT_VAULT_PATH"), QStringLiteral("/tmp/some vault"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AppSettingsFile.ReaderInAnotherProcess")});
    ASSERT_TRUE(child.waitForFinished(20000));
    // The output in the message is read only if the check fails. On success it is still unread,
    // and the next line can examine it.
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    // The exit code isn't enough: it is also 0 when the reader is skipped or when the filter
    // matches no test. This text appears only if one test ran and passed.
    EXPECT_TRUE(child.readAllStandardOutput().contains("[  PASSED  ] 1 test"));
    // The default file is shared by the tests of this process, so the path is taken out again.
    AppSettings::remove(SettingsKey::vaultPath);
}

// In an ordinary run the variable isn't set and the test skips itself; it has something to compare
// only as the child of the test above.
TEST(AppSettingsFile, ReaderInAnotherProcess) {
    const QString expected = qEnvironmentVariable("PW_EXPECT_VAULT_PATH");
    if (expected.isEmpty())
        GTEST_SKIP() << "run by ASecondProcessReadsTheVaultPathFromTheSameFile";
    AppSettings::useDefaultFile();
    EXPECT_EQ(AppSettings::vaultPath(), expected);
}

} // namespace
