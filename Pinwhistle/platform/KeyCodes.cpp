/*
 * Translates keys and modifier bits between Mac codes, X11 and Qt, with one constant table, rows,
 * as the source for the keys. X11 codes are looked up in an array built from that table at compile
 * time; lookups by Mac code or Qt key scan the rows from the top, so the earlier row wins where a
 * Qt key occurs twice. The modifier functions test one bit at a time and drop bits they don't
 * name. Nothing here changes at run time, and a key outside the table comes back as an empty
 * optional.
 */
#include "platform/KeyCodes.h"

#include <algorithm>
#include <array>

namespace KeyCodes {
namespace {
using namespace Key;

// One key under its three names. The keypad flag separates rows that share a Qt key: Qt::Key_1
// belongs to digit1 (18) and, with the flag set, to keypad1 (83).
struct Row {
    quint16 mac;
    quint8 x11;
    int qtKey;
    bool keypad = false;
};

// Mac key, X11 keycode at the same place (evdev + 8), Qt key on the US layout.
// clang-format off
constexpr Row rows[] = {
    {a, 38, Qt::Key_A}, {s, 39, Qt::Key_S}, {d, 40, Qt::Key_D}, {f, 41, Qt::Key_F},
    {h, 43, Qt::Key_H}, {g, 42, Qt::Key_G}, {z, 52, Qt::Key_Z}, {x, 53, Qt::Key_X},
    {c, 54, Qt::Key_C}, {v, 55, Qt::Key_V}, {isoSection, 94, Qt::Key_section},
    {b, 56, Qt::Key_B}, {q, 24, Qt::Key_Q}, {w, 25, Qt::Key_W}, {e, 26, Qt::Key_E},
    {r, 27, Qt::Key_R}, {y, 29, Qt::Key_Y}, {t, 28, Qt::Key_T},
    {digit1, 10, Qt::Key_1}, {digit2, 11, Qt::Key_2}, {digit3, 12, Qt::Key_3},
    {digit4, 13, Qt::Key_4}, {digit6, 15, Qt::Key_6}, {digit5, 14, Qt::Key_5},
    {equal, 21, Qt::Key_Equal}, {digit9, 18, Qt::Key_9}, {digit7, 16, Qt::Key_7},
    {minus, 20, Qt::Key_Minus}, {digit8, 17, Qt::Key_8}, {digit0, 19, Qt::Key_0},
    {rightBracket, 35, Qt::Key_BracketRight}, {o, 32, Qt::Key_O}, {u, 30, Qt::Key_U},
    {leftBracket, 34, Qt::Key_BracketLeft}, {i, 31, Qt::Key_I}, {p, 33, Qt::Key_P},
    {returnKey, 36, Qt::Key_Return}, {l, 46, Qt::Key_L}, {j, 44, Qt::Key_J},
    {quote, 48, Qt::Key_Apostrophe}, {k, 45, Qt::Key_K}, {semicolon, 47, Qt::Key_Semicolon},
    {backslash, 51, Qt::Key_Backslash}, {comma, 59, Qt::Key_Comma}, {slash, 61, Qt::Key_Slash},
    {n, 57, Qt::Key_N}, {m, 58, Qt::Key_M}, {period, 60, Qt::Key_Period},
    {tab, 23, Qt::Key_Tab}, {space, 65, Qt::Key_Space}, {grave, 49, Qt::Key_QuoteLeft},
    {deleteKey, 22, Qt::Key_Backspace}, {escape, 9, Qt::Key_Escape},
    // The modifier keys follow the modifier mapping: Ctrl is Command, Super is Control.
    {command, 37, Qt::Key_Control}, {rightCommand, 105, Qt::Key_Control},
    {shift, 50, Qt::Key_Shift}, {capsLock, 66, Qt::Key_CapsLock}, {option, 64, Qt::Key_Alt},
    {control, 133, Qt::Key_Meta}, {rightShift, 62, Qt::Key_Shift},
    {rightOption, 108, Qt::Key_AltGr}, {rightControl, 134, Qt::Key_Meta},
    {f17, 195, Qt::Key_F17}, {keypadDecimal, 91, Qt::Key_Period, true},
    {keypadMultiply, 63, Qt::Key_Asterisk, true}, {keypadPlus, 86, Qt::Key_Plus, true},
    // The Mac keypad's Clear key sits where Num Lock is.
    {keypadClear, 77, Qt::Key_Clear, true},
    {volumeUp, 123, Qt::Key_VolumeUp}, {volumeDown, 122, Qt::Key_VolumeDown},
    {mute, 121, Qt::Key_VolumeMute}, {keypadDivide, 106, Qt::Key_Slash, true},
    {keypadEnter, 104, Qt::Key_Enter, true}, {keypadMinus, 82, Qt::Key_Minus, true},
    {f18, 196, Qt::Key_F18}, {f19, 197, Qt::Key_F19}, {keypadEquals, 125, Qt::Key_Equal, true},
    {keypad0, 90, Qt::Key_0, true}, {keypad1, 87, Qt::Key_1, true},
    {keypad2, 88, Qt::Key_2, true}, {keypad3, 89, Qt::Key_3, true},
    {keypad4, 83, Qt::Key_4, true}, {keypad5, 84, Qt::Key_5, true},
    {keypad6, 85, Qt::Key_6, true}, {keypad7, 79, Qt::Key_7, true}, {f20, 198, Qt::Key_F20},
    {keypad8, 80, Qt::Key_8, true}, {keypad9, 81, Qt::Key_9, true},
    {f5, 71, Qt::Key_F5}, {f6, 72, Qt::Key_F6}, {f7, 73, Qt::Key_F7}, {f3, 69, Qt::Key_F3},
    {f8, 74, Qt::Key_F8}, {f9, 75, Qt::Key_F9}, {f11, 95, Qt::Key_F11}, {f13, 191, Qt::Key_F13},
    {f16, 194, Qt::Key_F16}, {f14, 192, Qt::Key_F14}, {f10, 76, Qt::Key_F10},
    {f12, 96, Qt::Key_F12}, {f15, 193, Qt::Key_F15},
    // Help is where PC keyboards have Insert.
    {help, 118, Qt::Key_Insert}, {home, 110, Qt::Key_Home}, {pageUp, 112, Qt::Key_PageUp},
    {forwardDelete, 119, Qt::Key_Delete}, {f4, 70, Qt::Key_F4}, {end, 115, Qt::Key_End},
    {f2, 68, Qt::Key_F2}, {pageDown, 117, Qt::Key_PageDown}, {f1, 67, Qt::Key_F1},
    {leftArrow, 113, Qt::Key_Left}, {rightArrow, 114, Qt::Key_Right},
    {downArrow, 116, Qt::Key_Down}, {upArrow, 111, Qt::Key_Up},
};

// Keys Qt reports under other names: the shifted symbols of the US layout and a few synonyms.
constexpr struct {
    // Searched after the rows, so an entry here can't override an ordinary row. Qt::Key_Enter and
    // Qt::Key_Clear are repeated because their rows are keypad rows, which fromQtKey() passes over
    // when the event lacks Qt::KeypadModifier.
    int qtKey;
    quint16 mac;
} qtSynonyms[] = {
    {Qt::Key_Exclam, digit1}, {Qt::Key_At, digit2}, {Qt::Key_NumberSign, digit3},
    {Qt::Key_Dollar, digit4}, {Qt::Key_Percent, digit5}, {Qt::Key_AsciiCircum, digit6},
    {Qt::Key_Ampersand, digit7}, {Qt::Key_Asterisk, digit8}, {Qt::Key_ParenLeft, digit9},
    {Qt::Key_ParenRight, digit0}, {Qt::Key_Underscore, minus}, {Qt::Key_Plus, equal},
    {Qt::Key_BraceLeft, leftBracket}, {Qt::Key_BraceRight, rightBracket},
    {Qt::Key_Bar, backslash}, {Qt::Key_Colon, semicolon}, {Qt::Key_QuoteDbl, quote},
    {Qt::Key_AsciiTilde, grave}, {Qt::Key_Less, comma}, {Qt::Key_Greater, period},
    {Qt::Key_Question, slash}, {Qt::Key_Backtab, tab}, {Qt::Key_Enter, keypadEnter},
    {Qt::Key_Help, help}, {Qt::Key_NumLock, keypadClear}, {Qt::Key_Clear, keypadClear},
    {Qt::Key_Super_L, control}, {Qt::Key_Super_R, rightControl},
    {Qt::Key_plusminus, isoSection},
};
// clang-format on

constexpr quint16 none = 0xFFFF;

// The x11 column turned into an index. It is filled with `none` first because 0 is a real Mac
// code, the A key: entry 38 holds 0, while the unused entry 0 holds 0xFFFF. If two rows shared an
// X11 code, the later one would silently win.
constexpr std::array<quint16, 256> x11ToMac = [] {
    std::array<quint16, 256> table{};
    table.fill(none);
    for (const Row& row : rows)
        table[row.x11] = row.mac;
    return table;
}();

// The result points into the constant table, so it stays valid for the whole run; null means the
// code has no row.
const Row* rowOf(quint16 mac) {
    for (const Row& row : rows)
        if (row.mac == mac)
            return &row;
    return nullptr;
}

} // namespace

std::optional<quint8> toX11(quint16 macKeyCode) {
    if (const Row* row = rowOf(macKeyCode))
        return row->x11;
    return std::nullopt;
}

std::optional<quint16> fromX11(quint8 x11KeyCode) {
    // A quint8 can't exceed 255, so every argument is a valid index into the 256 entries.
    const quint16 mac = x11ToMac[x11KeyCode];
    if (mac == none)
        return std::nullopt;
    return mac;
}

// Tries keypad rows first when the keypad bit is set, then ordinary rows, then synonyms.
// Qt::Key_Asterisk with that bit gives keypadMultiply (67); without it no ordinary row matches,
// and the synonym gives digit8 (28).
std::optional<quint16> fromQtKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (keypad) {
        for (const Row& row : rows)
            if (row.keypad && row.qtKey == qtKey)
                return row.mac;
    }
    // Also reached with the keypad bit set when no keypad row has the key, so Qt::Key_Left still
    // gives leftArrow (123). The order of rows matters here: Qt::Key_Control gives command (55),
    // never rightCommand, which comes later.
    for (const Row& row : rows)
        if (!row.keypad && row.qtKey == qtKey)
            return row.mac;
    for (const auto& synonym : qtSynonyms)
        if (synonym.qtKey == qtKey)
            return synonym.mac;
    return std::nullopt;
}

// The keypad flag is lost here: digit1 and keypad1 both give Qt::Key_1. Use toQtCombination()
// where the two must differ.
std::optional<Qt::Key> toQtKey(quint16 macKeyCode) {
    if (const Row* row = rowOf(macKeyCode))
        return static_cast<Qt::Key>(row->qtKey);
    return std::nullopt;
}

std::optional<QKeyCombination> toQtCombination(quint16 macKeyCode, quint64 macFlags) {
    const Row* row = rowOf(macKeyCode);
    if (!row)
        return std::nullopt;
    // The mask removes the keypad bit from the flags, so the row alone decides about
    // Qt::KeypadModifier: keypad5 with Mask::command gets it even when the flags lack
    // Mask::numericPad.
    Qt::KeyboardModifiers modifiers = toQtModifiers(macFlags & Mask::combination);
    if (row->keypad)
        modifiers |= Qt::KeypadModifier;
    return QKeyCombination(modifiers, static_cast<Qt::Key>(row->qtKey));
}

// Lists the codes instead of searching the rows, because the Function key has no row.
bool isModifierKey(quint16 macKeyCode) {
    using namespace Key;
    switch (macKeyCode) {
    case rightCommand:
    case command:
    case shift:
    case capsLock:
    case option:
    case control:
    case rightShift:
    case rightOption:
    case rightControl:
    case 63: // Function
        return true;
    default:
        return false;
    }
}

// Each masked value becomes a bool, true when the bit is set. 0x120000, Command with Shift, gives
// Qt::ControlModifier and Qt::ShiftModifier.
Qt::KeyboardModifiers toQtModifiers(quint64 macFlags) {
    Qt::KeyboardModifiers result;
    result.setFlag(Qt::ShiftModifier, macFlags & Mask::shift);
    result.setFlag(Qt::MetaModifier, macFlags & Mask::control);
    result.setFlag(Qt::AltModifier, macFlags & Mask::option);
    result.setFlag(Qt::ControlModifier, macFlags & Mask::command);
    result.setFlag(Qt::KeypadModifier, macFlags & Mask::numericPad);
    return result;
}

// Going to Qt and back loses every bit but these five: 0x110000, Command with Caps Lock, returns
// as 0x100000.
quint64 fromQtModifiers(Qt::KeyboardModifiers modifiers) {
    quint64 result = 0;
    if (modifiers & Qt::ShiftModifier)
        result |= Mask::shift;
    if (modifiers & Qt::MetaModifier)
        result |= Mask::control;
    if (modifiers & Qt::AltModifier)
        result |= Mask::option;
    if (modifiers & Qt::ControlModifier)
        result |= Mask::command;
    if (modifiers & Qt::KeypadModifier)
        result |= Mask::numericPad;
    return result;
}

// Control and Command cross over: Mask::control takes the super bit and Mask::command the control
// bit. With the default map 0x120000 gives 0x4 | 0x1 = 0x5.
quint16 toX11Modifiers(quint64 macFlags, const X11Modifiers& map) {
    quint16 result = 0;
    if (macFlags & Mask::shift)
        result |= map.shift;
    if (macFlags & Mask::control)
        result |= map.super;
    if (macFlags & Mask::option)
        result |= map.alt;
    if (macFlags & Mask::command)
        result |= map.control;
    return result;
}

// With the default map, state 0x52 (super, Num Lock and Lock) gives 0x50000: Mask::control and
// Mask::capsLock. A map field of 0 never matches, so that modifier is never reported.
quint64 fromX11Modifiers(quint16 state, const X11Modifiers& map) {
    quint64 result = 0;
    if (state & map.shift)
        result |= Mask::shift;
    if (state & map.super)
        result |= Mask::control;
    if (state & map.alt)
        result |= Mask::option;
    if (state & map.control)
        result |= Mask::command;
    if (state & map.lock)
        result |= Mask::capsLock;
    return result;
}

// With the default map, mask 0x5 gives 0x5, 0x7, 0x15 and 0x17. With numLock at 0 the last two
// repeat the first two and are dropped, leaving 0x5 and 0x7.
std::vector<quint16> grabVariants(quint16 x11Mask, const X11Modifiers& map) {
    std::vector<quint16> result;
    // The casts give the list a single element type, which its deduction needs: a bare 0 and the
    // result of | are both int.
    for (const quint16 extra :
         {quint16(0), map.lock, map.numLock, quint16(map.lock | map.numLock)}) {
        const quint16 variant = x11Mask | extra;
        if (std::find(result.begin(), result.end(), variant) == result.end())
            result.push_back(variant);
    }
    return result;
}

} // namespace KeyCodes
