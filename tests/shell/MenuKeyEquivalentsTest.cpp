/*
 * Checks how key codes and modifier masks turn into the shortcut text a menu shows. The tests
 * climb from the character for a single code, through a code joined with its modifiers, to a
 * hotkey read from the settings with its default as fallback. Sequences are compared as text, and
 * tests that read hotkeys use a scoped settings file.
 */
#include "shell/MenuKeyEquivalents.h"

#include "platform/KeyCodes.h"
#include "store/AppSettings.h"
#include "support/TestEnvironment.h"

#include "shell/ShellTestSupport.h"

#include <gtest/gtest.h>

namespace {

namespace Mask = KeyCodes::Mask;
using Hotkey = AppSettings::Hotkey;

// Native text depends on the platform. The expected strings are the spelled-out form, in which
// Command appears as Ctrl, Control as Meta and Option as Alt.
QString shown(const QKeySequence& sequence) {
    return sequence.toString(QKeySequence::NativeText);
}

TEST(MenuKeyEquivalents, ThirtyEightKeysHaveACharacterAndNoOtherDoes) {
    // The index is the key code, and an empty string marks a code without a character: index 4 is
    // "h", index 10 has none.
    const QString expected[51] = {"a", "s", "d", "f", "h", "g", "z", "x", "c", "v", "",  "b", "q",
                                  "w", "e", "r", "y", "t", "1", "2", "3", "4", "6", "5", "",  "9",
                                  "7", "",  "8", "0", "",  "o", "u", "",  "i", "p", "",  "l", "j",
                                  "",  "k", "",  "",  "",  "",  "n", "m", "",  "",  " ", "`"};
    int withCharacter = 0;
    for (int code = 0; code < 51; ++code) {
        EXPECT_EQ(MenuKeyEquivalents::menuKeyEquivalent(code), expected[code]) << code;
        withCharacter += expected[code].isEmpty() ? 0 : 1;
    }
    // Counted from the table above, so it guards the table itself against a slip in editing.
    EXPECT_EQ(withCharacter, 38);
    // The code 65536 + 4 would read as "h" if it were cut to 16 bits.
    for (const qint64 code : {36, 51, 53, 122, 126, 65535, 65536 + 4, -1})
        EXPECT_EQ(MenuKeyEquivalents::menuKeyEquivalent(code), "") << code;
}

TEST(MenuKeyEquivalents, CombinationsAreShownAsQtWritesThem) {
    EXPECT_EQ(shown(MenuKeyEquivalents::shortcut(KeyCodes::Key::f, Mask::shift | Mask::command)),
              "Ctrl+Shift+F");
    EXPECT_EQ(
        shown(MenuKeyEquivalents::shortcut(KeyCodes::Key::digit1, Mask::control | Mask::shift)),
        "Meta+Shift+1");
    EXPECT_EQ(shown(MenuKeyEquivalents::shortcut(KeyCodes::Key::space, Mask::option)), "Alt+Space");
    EXPECT_EQ(shown(MenuKeyEquivalents::shortcut(KeyCodes::Key::n, Mask::control | Mask::option)),
              "Meta+Alt+N");
    EXPECT_EQ(
        shown(MenuKeyEquivalents::shortcut(KeyCodes::Key::q, Mask::command | Mask::capsLock | 0x1)),
        "Ctrl+Q")
        << "only the four combination bits count";
}

// An invalid QVariant, written {}, means that the setting is not stored at all, which differs from
// a stored 0.
struct StoredPair {
    const char* name;
    QVariant keyCode;
    QVariant modifiers;
    const char* shown;
};

class PaletteHotkeyRow : public testing::TestWithParam<StoredPair> {};

TEST_P(PaletteHotkeyRow, ShowsTheStoredPairOrTheDefault) {
    ScopedSettingsFile settings;
    const StoredPair& c = GetParam();
    if (c.keyCode.isValid())
        AppSettings::setValue(AppSettings::keyCodeKey(Hotkey::palette), c.keyCode);
    if (c.modifiers.isValid())
        AppSettings::setValue(AppSettings::modifiersKey(Hotkey::palette), c.modifiers);
    EXPECT_EQ(shown(MenuKeyEquivalents::hotkeyShortcut(Hotkey::palette)),
              QString::fromUtf8(c.shown));
}

// An unusable pair and an unshowable one differ. Code 0, modifiers 0 or a code past 65535 bring
// back the default Alt+Space, while Return is a usable pair without a character and gives empty
// text. In the last row 0x10000 drops out and 0x40000, Control, remains, hence Meta+N.
INSTANTIATE_TEST_SUITE_P(
    Table, PaletteHotkeyRow,
    testing::Values(StoredPair{"absent", {}, {}, "Alt+Space"},
                    StoredPair{"control_option_space", 49, 0xC0000, "Meta+Alt+Space"},
                    StoredPair{"digit_6", 22, 0x100000, "Ctrl+6"},
                    StoredPair{"return_has_no_character", 36, 0x100000, ""},
                    StoredPair{"code_0_is_the_default_pair", 0, 0x40000, "Alt+Space"},
                    StoredPair{"no_modifiers_is_the_default_pair", 45, 0, "Alt+Space"},
                    StoredPair{"beyond_16_bits_is_the_default_pair", 65536 + 45, 0x40000,
                               "Alt+Space"},
                    StoredPair{"only_the_combination_bits_count", 45, 0x40000 | 0x10000, "Meta+N"}),
    [](const testing::TestParamInfo<StoredPair>& info) { return std::string(info.param.name); });

// Nothing is stored, so each answer is the default. The palette's own default is covered by the
// "absent" row above.
TEST(MenuKeyEquivalents, EachHotkeyHasItsDefault) {
    ScopedSettingsFile settings;
    EXPECT_EQ(shown(MenuKeyEquivalents::hotkeyShortcut(Hotkey::newNote)), "Meta+Alt+N");
    EXPECT_EQ(shown(MenuKeyEquivalents::hotkeyShortcut(Hotkey::paste)), "Meta+Alt+V");
    EXPECT_EQ(shown(MenuKeyEquivalents::hotkeyShortcut(Hotkey::hide)), "Meta+Alt+H");
}

} // namespace
