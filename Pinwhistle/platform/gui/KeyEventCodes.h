#pragma once

#include "platform/KeyCodes.h"

#include <optional>

class QKeyEvent;

// Qt key events in the terms of KeyCodes: what the hotkey recorder, the note shortcuts and the
// palette field compare with the stored Mac codes and masks.
namespace KeyEventCodes {

// The Mac key code of the key pressed: by position from the X11 keycode (the event's native scan
// code) for a key event from the X server, else from its Qt key on the US layout (offscreen,
// synthesised events). None for keys outside the table.
std::optional<quint16> macKeyCode(const QKeyEvent& event);

// The event's Mac modifier bits: the four of a combination and the keypad bit, and Caps Lock
// when the X server reports it on (Qt itself has no Caps Lock modifier).
quint64 macModifierFlags(const QKeyEvent& event);

} // namespace KeyEventCodes
