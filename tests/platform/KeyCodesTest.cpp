/*
 * Tests the conversions between Mac key codes, X11 keycodes and Qt keys, and between the modifier
 * masks that go with them. Tables of rows pin down single pairs, while loops over the whole code
 * range check that the two directions agree and that no place is used twice. The Mac side is the
 * hub: stored shortcuts use its codes and masks, and the X11 and Qt values are reached from there.
 * The last tests cover modifier bits that differ between X servers and the extra masks needed to
 * grab a key while lock keys are on.
 */
#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace KeyCodes;

// One physical key under its two numbers. The name becomes the end of the test's name, so it must
// be unique in the table and consist of letters, digits and underscores.
struct PositionRow {
    const char* name;
    quint16 mac;
    quint8 x11;
};

// GoogleTest finds this overload through the argument's namespace and prints a failing row by its
// name instead of as raw bytes.
void PrintTo(const PositionRow& row, std::ostream* os) {
    *os << row.name;
}

class KeyPosition : public ::testing::TestWithParam<PositionRow> {};

TEST_P(KeyPosition, MapsBothWays) {
    const PositionRow& row = GetParam();
    // Both directions return an optional, so a key missing from the table fails as an empty value
    // and is not mistaken for code 0, which is the letter A on the Mac side.
    EXPECT_EQ(toX11(row.mac), std::optional<quint8>(row.x11));
    EXPECT_EQ(fromX11(row.x11), std::optional<quint16>(row.mac));
}

// The X11 numbers follow the rows of the keyboard, the Mac ones do not: digits 1 to 0 are 10 to 19
// in X11, while on the Mac side 5 is 23 and 6 is 22. A row must therefore be looked up on both
// sides and cannot be worked out from its neighbour.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeyPosition,
    ::testing::Values(
        PositionRow{"a_is_the_home_row_start", 0, 38}, PositionRow{"s", 1, 39},
        PositionRow{"z_of_the_previous_arrangement_hotkey", 6, 52},
        PositionRow{"v_of_paste_as_note", 9, 55}, PositionRow{"n_of_new_note", 45, 57},
        PositionRow{"h_of_hide_all", 4, 43}, PositionRow{"k", 40, 45},
        PositionRow{"q_starts_the_top_row", 12, 24}, PositionRow{"digit_1", 18, 10},
        PositionRow{"digit_5_and_6_are_swapped_on_the_mac_side", 23, 14},
        PositionRow{"digit_6", 22, 15}, PositionRow{"digit_0", 29, 19},
        PositionRow{"minus", 27, 20}, PositionRow{"equal", 24, 21},
        PositionRow{"left_bracket", 33, 34}, PositionRow{"right_bracket", 30, 35},
        PositionRow{"backslash", 42, 51}, PositionRow{"semicolon", 41, 47},
        PositionRow{"quote", 39, 48}, PositionRow{"grave", 50, 49}, PositionRow{"comma", 43, 59},
        PositionRow{"period", 47, 60}, PositionRow{"slash", 44, 61},
        PositionRow{"space_of_the_palette_hotkey", 49, 65}, PositionRow{"return", 36, 36},
        PositionRow{"tab", 48, 23}, PositionRow{"delete_is_backspace", 51, 22},
        PositionRow{"escape", 53, 9}, PositionRow{"forward_delete_is_delete", 117, 119},
        PositionRow{"left_arrow", 123, 113}, PositionRow{"right_arrow", 124, 114},
        PositionRow{"down_arrow", 125, 116}, PositionRow{"up_arrow", 126, 111},
        PositionRow{"home", 115, 110}, PositionRow{"end", 119, 115},
        PositionRow{"page_up", 116, 112}, PositionRow{"page_down", 121, 117},
        PositionRow{"help_is_insert", 114, 118}, PositionRow{"f1", 122, 67},
        PositionRow{"f2", 120, 68}, PositionRow{"f3", 99, 69}, PositionRow{"f4", 118, 70},
        PositionRow{"f5", 96, 71}, PositionRow{"f6", 97, 72}, PositionRow{"f7", 98, 73},
        PositionRow{"f8", 100, 74}, PositionRow{"f9", 101, 75}, PositionRow{"f10", 109, 76},
        PositionRow{"f11", 103, 95}, PositionRow{"f12", 111, 96}, PositionRow{"f13", 105, 191},
        PositionRow{"keypad_0", 82, 90}, PositionRow{"keypad_7_is_top_left", 89, 79},
        PositionRow{"keypad_enter", 76, 104}, PositionRow{"keypad_clear_is_num_lock", 71, 77},
        PositionRow{"keypad_decimal", 65, 91}, PositionRow{"iso_section_is_the_102nd_key", 10, 94},
        PositionRow{"command_is_the_ctrl_key", 55, 37},
        PositionRow{"right_command_is_right_ctrl", 54, 105},
        PositionRow{"control_is_the_super_key", 59, 133}, PositionRow{"option_is_alt", 58, 64},
        PositionRow{"right_option_is_alt_gr", 61, 108}, PositionRow{"shift", 56, 50},
        PositionRow{"caps_lock", 57, 66}),
    [](const auto& info) { return std::string(info.param.name); });

// Goes through the Mac codes 0 to 127 and then the X11 codes 0 to 255. A key added to the table or
// taken from it needs the matching change in the set of codes without a place.
TEST(KeyCodesTest, EveryKeyOfTheKeyboardRoundTripsAndNoTwoKeysShareAPlace) {
    // Without a place: the Function key (63), the JIS keys and codes no keyboard sends.
    const std::set<int> without{52, 63, 66, 68, 70, 77, 93, 94, 95, 102, 104, 108, 110, 112};
    std::set<quint8> places;
    for (int mac = 0; mac < 128; ++mac) {
        const auto x11 = toX11(quint16(mac));
        // Code 127 has no place either. Of the codes 0 to 126, the 14 in the set have none, which
        // leaves 113 that must be mapped.
        EXPECT_EQ(x11.has_value(), !without.count(mac) && mac < 127) << "mac " << mac;
        if (!x11)
            continue;
        // The insertion reports false when the keycode is already there, which exposes two Mac
        // codes mapped to one X11 key.
        EXPECT_TRUE(places.insert(*x11).second) << "X11 keycode " << int(*x11) << " twice";
        EXPECT_EQ(fromX11(*x11), std::optional<quint16>(mac)) << "mac " << mac;
    }
    // Sweeps from the X11 side as well, because an entry found only by fromX11 would go unnoticed
    // in the loop above.
    for (int code = 0; code < 256; ++code) {
        if (const auto mac = fromX11(quint8(code))) {
            EXPECT_EQ(toX11(*mac), std::optional<quint8>(code)) << "X11 " << code;
        }
    }
}

TEST(KeyCodesTest, EveryKeyWithAShortcutNameHasAPlace) {
    // The keys the hotkey names know: letters, digits, punctuation, the specials, arrows, F1-F12.
    const quint16 named[] = {0,   1,   2,  3,   4,  5,  6,  7,   8,   9,   11,  12,  13,  14,
                             15,  16,  17, 31,  32, 34, 35, 37,  38,  40,  45,  46,  18,  19,
                             20,  21,  22, 23,  25, 26, 28, 29,  24,  27,  30,  33,  39,  41,
                             42,  43,  44, 47,  50, 36, 48, 49,  51,  53,  123, 124, 125, 126,
                             122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};
    // Guards the list against a dropped entry: 26 letters, 10 digits, 11 punctuation keys, 5
    // specials, 4 arrows and 12 function keys make 68.
    EXPECT_EQ(std::size(named), 68u);
    for (const quint16 mac : named)
        EXPECT_TRUE(toX11(mac).has_value()) << mac;
}

TEST(KeyCodesTest, KeysOutsideTheTableHaveNoCounterpart) {
    EXPECT_FALSE(toX11(63).has_value()); // the Mac Function key
    EXPECT_FALSE(toX11(52).has_value()); // unused code
    // Far beyond the 128 codes of the sweep above, so a lookup must check its range before it uses
    // the code as a position.
    EXPECT_FALSE(toX11(0xFFFF).has_value());
    EXPECT_FALSE(fromX11(135).has_value()); // the PC menu key
    EXPECT_FALSE(fromX11(0).has_value());
    EXPECT_FALSE(fromX11(255).has_value());
}

// A Qt key with the modifiers of its event, and the Mac code expected for it. An empty optional
// means that the key has no Mac code.
struct QtKeyRow {
    const char* name;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    std::optional<quint16> mac;
};

void PrintTo(const QtKeyRow& row, std::ostream* os) {
    *os << row.name;
}

class QtKeyFallback : public ::testing::TestWithParam<QtKeyRow> {};

TEST_P(QtKeyFallback, NamesTheKeyOnTheUSLayout) {
    const QtKeyRow& row = GetParam();
    EXPECT_EQ(fromQtKey(row.qtKey, row.modifiers), row.mac);
}

// The keypad modifier decides between keys that share a Qt name: Key_5 is 87 with it and 23
// without, Key_Plus is 69 with it and 24 with Shift. Arrows ignore it, so Key_Left stays 123.
// Shifted characters lead to the key that types them on a US layout, as Key_Exclam does to digit
// 1, code 18.
INSTANTIATE_TEST_SUITE_P(
    Rows, QtKeyFallback,
    ::testing::Values(
        QtKeyRow{"letter", Qt::Key_A, {}, 0},
        QtKeyRow{"letter_with_command", Qt::Key_N, Qt::ControlModifier, 45},
        QtKeyRow{"space", Qt::Key_Space, Qt::AltModifier, 49},
        QtKeyRow{"shifted_digit_gives_its_key", Qt::Key_Exclam, Qt::ShiftModifier, 18},
        QtKeyRow{"shifted_6", Qt::Key_AsciiCircum, Qt::ShiftModifier, 22},
        QtKeyRow{"shifted_punctuation", Qt::Key_Question, Qt::ShiftModifier, 44},
        QtKeyRow{"plus_is_the_equal_key", Qt::Key_Plus, Qt::ShiftModifier, 24},
        QtKeyRow{"keypad_plus", Qt::Key_Plus, Qt::KeypadModifier, 69},
        QtKeyRow{"keypad_digit", Qt::Key_5, Qt::KeypadModifier, 87},
        QtKeyRow{"digit_outside_the_keypad", Qt::Key_5, {}, 23},
        QtKeyRow{"backtab_is_tab", Qt::Key_Backtab, Qt::ShiftModifier, 48},
        QtKeyRow{"return", Qt::Key_Return, {}, 36},
        QtKeyRow{"enter_is_the_keypad_enter", Qt::Key_Enter, Qt::KeypadModifier, 76},
        QtKeyRow{"backspace_is_delete", Qt::Key_Backspace, {}, 51},
        QtKeyRow{"delete_is_forward_delete", Qt::Key_Delete, {}, 117},
        QtKeyRow{"arrow", Qt::Key_Up, {}, 126},
        QtKeyRow{"arrow_on_the_keypad_is_still_an_arrow", Qt::Key_Left, Qt::KeypadModifier, 123},
        QtKeyRow{"f12", Qt::Key_F12, {}, 111},
        QtKeyRow{"ctrl_key_is_command", Qt::Key_Control, Qt::ControlModifier, 55},
        QtKeyRow{"meta_key_is_control", Qt::Key_Meta, Qt::MetaModifier, 59},
        QtKeyRow{"super_key_is_control", Qt::Key_Super_L, {}, 59},
        QtKeyRow{"alt_key_is_option", Qt::Key_Alt, {}, 58},
        QtKeyRow{"unknown_key", Qt::Key_Launch0, {}, std::nullopt},
        QtKeyRow{"no_key", 0, {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyCodesTest, EveryKeysQtNameLeadsBackToIt) {
    // The right-hand modifier keys share their Qt name with the left-hand ones.
    const std::set<quint16> sharedNames{54, 60, 62};
    for (int mac = 0; mac < 128; ++mac) {
        const auto key = toQtKey(quint16(mac));
        if (!key || sharedNames.count(quint16(mac)))
            continue;
        // With no stored modifiers passed in, the combination holds just what belongs to the key
        // itself, such as the keypad modifier of code 76. fromQtKey needs that to tell a keypad
        // key from its twin on the main block.
        const auto combination = toQtCombination(quint16(mac), 0);
        ASSERT_TRUE(combination) << mac;
        EXPECT_EQ(fromQtKey(*key, combination->keyboardModifiers()), std::optional<quint16>(mac))
            << mac;
    }
}

// The stored masks are sums of Mac bits: 0xC0000 is Control 0x40000 plus Option 0x80000, and
// 0x120000 is Command 0x100000 plus Shift 0x20000. Control becomes Qt's Meta and Command becomes
// Qt's Control.
TEST(KeyCodesTest, StoredCombinationsBecomeQtShortcuts) {
    EXPECT_EQ(toQtCombination(49, 0x80000), QKeyCombination(Qt::AltModifier, Qt::Key_Space));
    EXPECT_EQ(toQtCombination(45, 0xC0000),
              QKeyCombination(Qt::MetaModifier | Qt::AltModifier, Qt::Key_N));
    EXPECT_EQ(toQtCombination(0, 0x120000),
              QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_A));
    // Caps Lock and other bits outside the four take no part.
    EXPECT_EQ(toQtCombination(6, 0x60000 | 0x10000 | 0x100),
              QKeyCombination(Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_Z));
    EXPECT_EQ(toQtCombination(76, 0), QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter));
    // A valid modifier does not rescue a key without a Qt counterpart; the whole combination is
    // then empty.
    EXPECT_FALSE(toQtCombination(63, 0x100000).has_value());
}

TEST(KeyCodesTest, ModifierKeysAreKnownAsSuch) {
    // The modifier keys form one unbroken run, 54 to 63, which takes in Caps Lock at 57 and the
    // Function key at 63.
    for (const quint16 mac : {54, 55, 56, 57, 58, 59, 60, 61, 62, 63})
        EXPECT_TRUE(isModifierKey(mac)) << mac;
    for (const quint16 mac : {0, 36, 49, 53, 123})
        EXPECT_FALSE(isModifierKey(mac)) << mac;
}

// One set of modifiers written as three masks. Both conversions are tested in both directions, so
// a row may hold only bits that survive each of them.
struct ModifierRow {
    const char* name;
    quint64 mac;
    Qt::KeyboardModifiers qt;
    quint16 x11;
};

void PrintTo(const ModifierRow& row, std::ostream* os) {
    *os << row.name;
}

class ModifierMapping : public ::testing::TestWithParam<ModifierRow> {};

TEST_P(ModifierMapping, MapsToQtAndX11AndBack) {
    const ModifierRow& row = GetParam();
    EXPECT_EQ(toQtModifiers(row.mac), row.qt);
    EXPECT_EQ(fromQtModifiers(row.qt), row.mac);
    EXPECT_EQ(toX11Modifiers(row.mac), row.x11);
    EXPECT_EQ(fromX11Modifiers(row.x11), row.mac);
}

// Combined rows are the sums of the single ones: all four give 0x20000 + 0x40000 + 0x80000 +
// 0x100000 = 0x1E0000 on the Mac side and 0x1 + 0x40 + 0x8 + 0x4 = 0x4D in X11.
INSTANTIATE_TEST_SUITE_P(
    Rows, ModifierMapping,
    ::testing::Values(ModifierRow{"none", 0, {}, 0},
                      ModifierRow{"shift", 0x20000, Qt::ShiftModifier, 0x1},
                      ModifierRow{"control_is_super", 0x40000, Qt::MetaModifier, 0x40},
                      ModifierRow{"option_is_alt", 0x80000, Qt::AltModifier, 0x8},
                      ModifierRow{"command_is_ctrl", 0x100000, Qt::ControlModifier, 0x4},
                      ModifierRow{"palette_default_option", 0x80000, Qt::AltModifier, 0x8},
                      ModifierRow{"control_option_of_new_note", 0xC0000,
                                  Qt::MetaModifier | Qt::AltModifier, 0x48},
                      ModifierRow{"control_shift_of_previous_arrangement", 0x60000,
                                  Qt::MetaModifier | Qt::ShiftModifier, 0x41},
                      ModifierRow{"all_four", 0x1E0000,
                                  Qt::ShiftModifier | Qt::MetaModifier | Qt::AltModifier |
                                      Qt::ControlModifier,
                                  0x4D}),
    [](const auto& info) { return std::string(info.param.name); });

// Outside the four shared modifiers the conversions are not symmetric: Caps Lock is kept when read
// from X11 but dropped on the way there.
TEST(KeyCodesTest, X11StatesKeepCapsLockAndDropNumLockAndButtons) {
    // Alt with Caps Lock, Num Lock (Mod2) and the first pointer button held.
    EXPECT_EQ(fromX11Modifiers(0x8 | 0x2 | 0x10 | 0x100), Mask::option | Mask::capsLock);
    // Bits outside the four never reach X11.
    EXPECT_EQ(toX11Modifiers(Mask::capsLock | Mask::numericPad | 0x800000), 0);
    EXPECT_EQ(fromQtModifiers(Qt::KeypadModifier | Qt::ShiftModifier),
              Mask::numericPad | Mask::shift);
    // Qt has no modifier flag for Caps Lock, so nothing is left of it.
    EXPECT_EQ(toQtModifiers(Mask::capsLock), Qt::NoModifier);
}

TEST(KeyCodesTest, TheServersOwnModifierBitsAreUsed) {
    // Moves Alt and Super away from the bits 0x8 and 0x40 used by the rows above, and gives Num
    // Lock the bit that was Super's. A conversion with fixed bits would fail here.
    X11Modifiers map;
    map.alt = 0x20;   // Mod3
    map.super = 0x80; // Mod5
    map.numLock = 0x40;
    // Control goes to Super, 0x80, and Option to Alt, 0x20, which together make 0xA0.
    EXPECT_EQ(toX11Modifiers(0xC0000, map), 0xA0);
    EXPECT_EQ(fromX11Modifiers(0xA0 | 0x40, map), 0xC0000u);
    EXPECT_EQ(fromX11Modifiers(0x8, map), 0u); // Mod1 means nothing in this keymap
}

TEST(KeyCodesTest, GrabsCoverCapsLockAndNumLock) {
    // X11 compares the modifier state of a grab exactly, so a held lock key would make a single
    // grab miss. Alt 0x8 is therefore repeated with Caps Lock 0x2, with Num Lock 0x10 and with
    // both, giving 0xA, 0x18 and 0x1A, in this order.
    EXPECT_EQ(grabVariants(0x8), (std::vector<quint16>{0x8, 0xA, 0x18, 0x1A}));
    X11Modifiers withoutNumLock;
    // Zero means that no bit is bound to Num Lock; the list shrinks to two masks instead of
    // repeating them.
    withoutNumLock.numLock = 0;
    EXPECT_EQ(grabVariants(0x48, withoutNumLock), (std::vector<quint16>{0x48, 0x4A}));
}

} // namespace
