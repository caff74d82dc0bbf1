/*
 * Translates a key press into the action it stands for, without state or side effects. pressOf()
 * reduces a Qt event to a Mac key code and modifier bits, and action() switches on the code. The
 * mode matters to Delete and Z alone, and the empty field to Delete alone.
 */
#include "palette/PaletteKeys.h"

#include "platform/gui/KeyEventCodes.h"

namespace PaletteKeys {

namespace {

namespace Key = KeyCodes::Key;
namespace Mask = KeyCodes::Mask;

// Every device-independent modifier a key can come with: "Command alone" allows none of the
// others, Caps Lock and the keypad included.
constexpr quint64 anyModifier = Mask::capsLock | Mask::combination | Mask::numericPad;

} // namespace

Action action(const Press& press, bool isBrowseMode, bool fieldIsEmpty) {
    if (!press.keyCode)
        return Action::none;
    const bool command = press.flags & Mask::command;
    const bool shift = press.flags & Mask::shift;
    // Comparing the whole mask makes Caps Lock or the keypad bit count as a further modifier,
    // unlike the single-bit tests above.
    const bool commandAlone = (press.flags & anyModifier) == Mask::command;
    switch (*press.keyCode) {
    case Key::downArrow:
        return Action::arrowDown;
    case Key::upArrow:
        return Action::arrowUp;
    case Key::returnKey:
    case Key::keypadEnter:
        return Action::submit;
    case Key::escape:
        return Action::escape;
    case Key::tab:
        return Action::toggleBrowseMode;
    case Key::deleteKey:
        if (!isBrowseMode)
            return Action::none;
        // Command-Delete works whatever the field holds. Without Command, Delete leaves browse
        // mode when the field is empty and otherwise stays an editing key.
        if (command && !shift)
            return Action::deleteNote;
        if (!command && fieldIsEmpty)
            return Action::exitBrowseMode;
        return Action::none;
    case Key::z:
        return isBrowseMode && command && !shift ? Action::undo : Action::none;
    case Key::equal:
        // Shift is let through because "+" is Shift with this key on a US layout.
        return commandAlone || (press.flags & anyModifier) == (Mask::command | Mask::shift)
                   ? Action::zoomIn
                   : Action::none;
    case Key::minus:
        return commandAlone ? Action::zoomOut : Action::none;
    case Key::digit0:
        return commandAlone ? Action::zoomReset : Action::none;
    default:
        return Action::none;
    }
}

Press pressOf(const QKeyEvent& event) {
    return {KeyEventCodes::macKeyCode(event), KeyEventCodes::macModifierFlags(event)};
}

} // namespace PaletteKeys
