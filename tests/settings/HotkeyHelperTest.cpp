/*
 * Checks how a stored hotkey, a key code plus modifier bits, becomes the text a person reads.
 * Tables of cases cover turning the two numbers into glyphs and a key name, and cutting such text
 * into the parts that badges show. Single tests cover the size of the key table, the fallback for
 * unusable settings and the spacing around glyphs.
 */
#include "settings/HotkeyHelper.h"

#include "store/AppSettings.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// U+2009, the thin space. It is named here because it cannot be told from an ordinary space in the
// expected strings.
const QString thin = QStringLiteral("\u2009");

// The modifiers are a sum of bits: 0x20000 is Shift, 0x40000 Control, 0x80000 Option and 0x100000
// Command. So 0x120000 reads as Shift plus Command.
struct DisplayCase {
    const char* name;
    quint16 keyCode;
    quint64 modifiers;
    const char* text;
};

class DisplayStringTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayStringTest, GlyphsInTheirFixedOrderThenTheKeyName) {
    const DisplayCase& c = GetParam();
    EXPECT_EQ(HotkeyHelper::displayString(c.keyCode, c.modifiers), QString::fromUtf8(c.text));
}

// Glyphs come out as Control, Option, Shift, Command whatever the bits' numeric order. Bits
// outside those four are dropped, and a key without a name still shows its modifiers, followed by
// a question mark.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayStringTest,
    ::testing::Values(
        DisplayCase{"OptionSpace", 49, 0x80000, "⌥Space"},
        DisplayCase{"ControlOptionN", 45, 0xC0000, "⌃⌥N"},
        DisplayCase{"CommandShiftAShiftFirst", 0, 0x120000, "⇧⌘A"},
        DisplayCase{"AllFourInOrder", 40, 0x1E0000, "⌃⌥⇧⌘K"},
        DisplayCase{"NoModifierGivesTheNameAlone", 122, 0, "F1"},
        DisplayCase{"CapsLockAndFunctionBitsIgnored", 9, 0x10000 | 0x800000 | 0x40000, "⌃V"},
        DisplayCase{"IsoSectionKeyHasNoName", 10, 0x100000, "⌘?"},
        DisplayCase{"KeypadEnterHasNoName", 76, 0x80000, "⌥?"},
        DisplayCase{"ReturnTabDeleteEscape", 36, 0, "↩"}, DisplayCase{"Escape", 53, 0x100000, "⌘⎋"},
        DisplayCase{"Backslash", 42, 0x80000, "⌥\\"}, DisplayCase{"UpArrow", 126, 0x40000, "⌃↑"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HotkeyHelperTest, TheKeyTableHoldsSixtyEightNames) {
    int named = 0;
    // The counter is an int because a 16-bit one would wrap at 65535 and the loop would never end.
    // Each comparison adds 1 for a code that has a name.
    for (int code = 0; code <= 0xFFFF; ++code)
        named += HotkeyHelper::keyName(quint16(code)) != QLatin1String("?");
    EXPECT_EQ(named, 68);
    EXPECT_EQ(HotkeyHelper::keyName(48), QStringLiteral("\u21E5"));
    EXPECT_EQ(HotkeyHelper::keyName(51), QStringLiteral("\u232B"));
    // Key codes do not follow the digits: 22 is the 6 key and 23 the 5 key.
    EXPECT_EQ(HotkeyHelper::keyName(22), "6");
    EXPECT_EQ(HotkeyHelper::keyName(23), "5");
    EXPECT_EQ(HotkeyHelper::keyName(111), "F12");
}

TEST(HotkeyHelperTest, CurrentDisplayFallsBackUnlessBothNumbersAreSet) {
    ScopedSettingsFile file;
    // Reads the settings afresh at each call, so the steps below build on each other.
    const auto show = [] {
        return HotkeyHelper::currentDisplay(SettingsKey::newNoteHotkeyKeyCode,
                                            SettingsKey::newNoteHotkeyModifiers,
                                            QStringLiteral("fallback"));
    };
    EXPECT_EQ(show(), "fallback");
    AppSettings::setValue(SettingsKey::newNoteHotkeyModifiers, 0x120000);
    EXPECT_EQ(show(), "fallback");
    // Code 0 is the A key in the display table, but as a stored setting it counts as not set, so
    // the fallback stays.
    AppSettings::setValue(SettingsKey::newNoteHotkeyKeyCode, 0);
    EXPECT_EQ(show(), "fallback");
    AppSettings::setValue(SettingsKey::newNoteHotkeyKeyCode, 40);
    EXPECT_EQ(show(), QString::fromUtf8("⇧⌘K"));
    // A negative modifier value is refused even though the key code beside it is still good.
    AppSettings::setValue(SettingsKey::newNoteHotkeyModifiers, -3);
    EXPECT_EQ(show(), "fallback");
    // Outside the key-code range: not a key, so not a binding.
    AppSettings::setValue(SettingsKey::newNoteHotkeyModifiers, 0x100000);
    // One past the largest 16-bit value. Cut down to 16 bits it would become 0, so the range has
    // to be checked before the number is narrowed.
    AppSettings::setValue(SettingsKey::newNoteHotkeyKeyCode, 65536);
    EXPECT_EQ(show(), "fallback");
    // Text that does not parse as a number is treated like a missing value.
    AppSettings::setValue(SettingsKey::newNoteHotkeyKeyCode, QStringLiteral("forty"));
    EXPECT_EQ(show(), "fallback");
}

struct SplitCase {
    const char* name;
    const char* text;
    std::vector<const char*> parts;
};

class SplitKeysTest : public ::testing::TestWithParam<SplitCase> {};

// Each modifier glyph becomes a part of its own, and whatever stands between two glyphs stays
// together, spaces included: the text between the two Command glyphs comes out as one part, "+ /
// ". Empty text gives an empty list, not a list with one empty part.
TEST_P(SplitKeysTest, ModifierGlyphsStandAloneAndOtherRunsStayWhole) {
    QStringList expected;
    for (const char* p : GetParam().parts)
        expected << QString::fromUtf8(p);
    EXPECT_EQ(HotkeyHelper::splitKeys(QString::fromUtf8(GetParam().text)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitKeysTest,
    ::testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"OneWord", "Space", {"Space"}},
                      SplitCase{"GlyphsThenName", "⌃⌥Space", {"⌃", "⌥", "Space"}},
                      SplitCase{"OptionTab", "⌥⇥", {"⌥", "⇥"}},
                      SplitCase{"TwoCombinations", "⌘+ / ⌘-", {"⌘", "+ / ", "⌘", "-"}},
                      SplitCase{"TrailingGlyph", "A⌘", {"A", "⌘"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A glyph gets a thin space on both sides, except that none is put at the very start of the text.
// Two neighbouring glyphs therefore have two thin spaces between them, and a glyph at the end
// keeps its trailing one.
TEST(HotkeyHelperTest, SpacedPutsThinSpacesAroundEveryModifierGlyph) {
    EXPECT_EQ(HotkeyHelper::spaced(QString::fromUtf8("⌘,")), QString::fromUtf8("⌘") + thin + ",");
    EXPECT_EQ(HotkeyHelper::spaced(QString::fromUtf8("⌃⌥N")),
              QString::fromUtf8("⌃") + thin + thin + QString::fromUtf8("⌥") + thin + "N");
    EXPECT_EQ(HotkeyHelper::spaced(QStringLiteral("Double-click titlebar")),
              "Double-click titlebar");
    EXPECT_EQ(HotkeyHelper::spaced(QString::fromUtf8("K⇧")),
              "K" + thin + QString::fromUtf8("⇧") + thin);
    EXPECT_EQ(HotkeyHelper::spaced(QString()), "");
}

} // namespace
