#pragma once

#include "store/AppSettings.h"

#include <QKeySequence>
#include <QString>

// Key combinations as the app's menus show them. Stored combinations are Mac virtual key codes
// of the ANSI layout plus Mac modifier bits; a menu shows them as Qt writes the combination
// ("Ctrl+Shift+F", "Meta+Alt+N", "Alt+Space"), through the one key table of KeyCodes. Pure but
// for the settings the hotkey rows read.
namespace MenuKeyEquivalents {

// The key-equivalent character of a key: the 38 keys of letters, digits, the space bar and the
// backtick; "" for every other code (Return, arrows, function keys, codes beyond 16 bits).
QString menuKeyEquivalent(qint64 keyCode);

// The combination of a key and modifier bits (only Shift, Control, Option and Command count);
// empty when the key table does not know the key.
QKeySequence shortcut(quint16 keyCode, quint64 modifiers);

// A global hotkey's combination as its menu item shows it: the stored pair when both values
// are at least 1 and the key code fits 16 bits, else the default pair.
AppSettings::HotkeyCombo menuHotkey(AppSettings::Hotkey which);
// Its shortcut; empty when the key has no key-equivalent character.
QKeySequence hotkeyShortcut(AppSettings::Hotkey which);

} // namespace MenuKeyEquivalents
