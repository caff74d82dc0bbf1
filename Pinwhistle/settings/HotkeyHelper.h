#pragma once

#include "store/SettingsKey.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Shortcut texts as the Preferences window and the cheat sheet show them: modifier glyphs in
// the fixed order ⌃ ⌥ ⇧ ⌘, then the key's name on a US keyboard ("⌃⌥N", "⌥Space"). Key codes
// are Mac virtual key codes and masks Mac modifier bits, the numbers the hotkey settings keep.
// Pure, but for currentDisplay(), which reads the settings.
namespace HotkeyHelper {

inline constexpr quint64 controlMask = 0x40000;
inline constexpr quint64 optionMask = 0x80000;
inline constexpr quint64 shiftMask = 0x20000;
inline constexpr quint64 commandMask = 0x100000;

inline const QString controlGlyph = QStringLiteral("\u2303");
inline const QString optionGlyph = QStringLiteral("\u2325");
inline const QString shiftGlyph = QStringLiteral("\u21E7");
inline const QString commandGlyph = QStringLiteral("\u2318");

// The name of a key, or "?" for a code without one (keypad keys, F13 and above, Home, End,
// the modifier keys, the ISO section key, …).
QString keyName(quint16 keyCode);

// Bits other than the four modifiers (Caps Lock, Function, device bits) are ignored.
QString displayString(quint16 keyCode, quint64 modifiers);

// The stored binding's text, or `fallback` when either stored number is below 1 (not set) or
// the key code lies outside the key-code range.
QString currentDisplay(SettingsKey keyKey, SettingsKey modKey, const QString& fallback);

// One badge per modifier glyph, and one per run of other characters between them:
// "⌘+ / ⌘-" gives "⌘", "+ / ", "⌘", "-".
QStringList splitKeys(const QString& shortcut);

// Each modifier glyph with a thin space (U+2009) after it and, unless it starts the text, one
// before it: "⌃⌥N" gives "⌃", two thin spaces, "⌥", a thin space, "N".
QString spaced(const QString& shortcut);

} // namespace HotkeyHelper
