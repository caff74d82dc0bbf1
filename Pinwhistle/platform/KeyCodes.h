#pragma once

#include <QtGlobal>
#include <qnamespace.h>

#include <optional>
#include <vector>

// The one key table of the app. Key combinations are stored as Mac virtual key codes of the ANSI
// layout plus Mac modifier bits (the numbers the settings keep); here they meet the keyboard:
//  - X11 keycodes by key position (evdev code + 8), the same for every layout: a code names the
//    key at a place on the keyboard, whatever letter it carries;
//  - Qt keys, for key events without a native scan code (offscreen, synthesised events) and for
//    shortcuts shown in menus, read with the US layout;
//  - modifiers: Command is the Ctrl key (Qt::ControlModifier), Control is the Super key
//    (Qt::MetaModifier, X11 Mod4), Option is Alt (Mod1), Shift is Shift.
// The modifier keys themselves follow the same rule: the Ctrl key is the Command key (55), the
// Super key the Control key (59). Pure functions; the server's own modifier bits come from
// X11KeyCodes::modifiers() (platform/x11), Qt key events go through KeyEventCodes (platform/gui).
namespace KeyCodes {

// Mac modifier bits, as key events and the stored hotkey settings carry them.
namespace Mask {
inline constexpr quint64 capsLock = 0x10000;
inline constexpr quint64 shift = 0x20000;
inline constexpr quint64 control = 0x40000;
inline constexpr quint64 option = 0x80000;
inline constexpr quint64 command = 0x100000;
inline constexpr quint64 numericPad = 0x200000;
// The four bits a combination is made of; Caps Lock and the keypad bit never take part.
inline constexpr quint64 combination = shift | control | option | command;
} // namespace Mask

// The Mac virtual key codes this table knows (every key of an ANSI keyboard, keypad and F1-F20
// included; the ISO key left of "1" too): KeyCodes::Key::space is 49.
namespace Key {
// clang-format off
enum : quint16 {
    a = 0, s = 1, d = 2, f = 3, h = 4, g = 5, z = 6, x = 7, c = 8, v = 9, isoSection = 10,
    b = 11, q = 12, w = 13, e = 14, r = 15, y = 16, t = 17, digit1 = 18, digit2 = 19,
    digit3 = 20, digit4 = 21, digit6 = 22, digit5 = 23, equal = 24, digit9 = 25, digit7 = 26,
    minus = 27, digit8 = 28, digit0 = 29, rightBracket = 30, o = 31, u = 32, leftBracket = 33,
    i = 34, p = 35, returnKey = 36, l = 37, j = 38, quote = 39, k = 40, semicolon = 41,
    backslash = 42, comma = 43, slash = 44, n = 45, m = 46, period = 47, tab = 48, space = 49,
    grave = 50, deleteKey = 51, escape = 53, rightCommand = 54, command = 55, shift = 56,
    capsLock = 57, option = 58, control = 59, rightShift = 60, rightOption = 61,
    rightControl = 62, f17 = 64, keypadDecimal = 65, keypadMultiply = 67, keypadPlus = 69,
    keypadClear = 71, volumeUp = 72, volumeDown = 73, mute = 74, keypadDivide = 75,
    keypadEnter = 76, keypadMinus = 78, f18 = 79, f19 = 80, keypadEquals = 81, keypad0 = 82,
    keypad1 = 83, keypad2 = 84, keypad3 = 85, keypad4 = 86, keypad5 = 87, keypad6 = 88,
    keypad7 = 89, f20 = 90, keypad8 = 91, keypad9 = 92, f5 = 96, f6 = 97, f7 = 98, f3 = 99,
    f8 = 100, f9 = 101, f11 = 103, f13 = 105, f16 = 106, f14 = 107, f10 = 109, f12 = 111,
    f15 = 113, help = 114, home = 115, pageUp = 116, forwardDelete = 117, f4 = 118, end = 119,
    f2 = 120, pageDown = 121, f1 = 122, leftArrow = 123, rightArrow = 124, downArrow = 125,
    upArrow = 126,
};
// clang-format on
} // namespace Key

// Key position: Mac key code <-> X11 keycode. None for codes the table does not hold (the Mac
// Function key, JIS keys, X11 keys no Mac keyboard has).
std::optional<quint8> toX11(quint16 macKeyCode);
std::optional<quint16> fromX11(quint8 x11KeyCode);

// The key a Qt key event names, read with the US layout: shifted symbols give their key ("!" is
// the "1" key, Backtab is Tab), and with Qt::KeypadModifier digits and operators give the keypad.
std::optional<quint16> fromQtKey(int qtKey, Qt::KeyboardModifiers modifiers = {});
// The Qt key of a Mac key (unshifted, US layout); none outside the table.
std::optional<Qt::Key> toQtKey(quint16 macKeyCode);
// A stored combination as Qt sees it, for menu shortcuts: the key plus toQtModifiers(flags)
// (keypad keys add Qt::KeypadModifier). None when the key is outside the table.
std::optional<QKeyCombination> toQtCombination(quint16 macKeyCode, quint64 macFlags);

// Shift, Control, Option, Command, Caps Lock or the Function key.
bool isModifierKey(quint16 macKeyCode);

// Mac bits <-> Qt modifiers (the four combination bits and the keypad bit; Caps Lock has no Qt
// modifier).
Qt::KeyboardModifiers toQtModifiers(quint64 macFlags);
quint64 fromQtModifiers(Qt::KeyboardModifiers modifiers);

// The X11 modifier bits the server assigns. Shift, Lock and Control are fixed by the protocol;
// Alt, Super and Num Lock sit on whichever ModN the keymap gives them (the defaults are the usual
// ones: Mod1, Mod4, Mod2).
struct X11Modifiers {
    quint16 shift = 0x1;
    quint16 lock = 0x2;
    quint16 control = 0x4;
    quint16 alt = 0x8;
    quint16 numLock = 0x10;
    quint16 super = 0x40;
    bool operator==(const X11Modifiers&) const = default;
};

// Mac bits -> X11 modifier state (only the four combination bits count).
quint16 toX11Modifiers(quint64 macFlags, const X11Modifiers& map = {});
// X11 event state -> Mac bits: the four combination bits, plus Caps Lock from Lock; Num Lock and
// the pointer buttons are dropped.
quint64 fromX11Modifiers(quint16 state, const X11Modifiers& map = {});
// The states a passive grab of `x11Mask` must cover so that Caps Lock and Num Lock never stop
// the combination: the mask alone, with Lock, with Num Lock and with both (no duplicates).
std::vector<quint16> grabVariants(quint16 x11Mask, const X11Modifiers& map = {});

} // namespace KeyCodes
