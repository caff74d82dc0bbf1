/*
 * Turns one key press into at most one command by walking constant tables; nothing is stored
 * between calls. The context is checked first and can refuse the key. The modifier bits are then
 * reduced to the part that counts, and the key is tried against the single-key rows, the numbered
 * arrangements, the numbered colours, the opacity arrows and the zero key, in that order. The
 * first hit is returned, so a new combination must not repeat one from an earlier stage.
 */
#include "shell/NoteShortcuts.h"

#include "platform/KeyCodes.h"

#include <array>

namespace NoteShortcuts {
namespace {

namespace Key = KeyCodes::Key;
namespace Mask = KeyCodes::Mask;

constexpr quint64 command = Mask::command;
constexpr quint64 shiftCommand = Mask::shift | Mask::command;
constexpr quint64 optionCommand = Mask::option | Mask::command;
constexpr quint64 controlShift = Mask::control | Mask::shift;
constexpr quint64 controlCommand = Mask::control | Mask::command;

// Main-row digits 1 to 8 in key order.
constexpr std::array<quint16, 8> digits{Key::digit1, Key::digit2, Key::digit3, Key::digit4,
                                        Key::digit5, Key::digit6, Key::digit7, Key::digit8};

// The modifiers are compared for equality with flags whose low 16 bits are cleared, so a row whose
// mask had one of those bits set could not match.
struct Row {
    quint16 keyCode;
    quint64 modifiers;
    Command command;
};

// Rows with one key and an exact modifier set, in the order they are tried.
constexpr std::array<Row, 16> rows{{
    {Key::n, command, Command::newNote},
    {Key::m, command, Command::toggleCollapseActive},
    {Key::m, shiftCommand, Command::toggleCollapseAll},
    {Key::p, command, Command::togglePinActive},
    {Key::w, command, Command::closeActive},
    {Key::m, optionCommand, Command::collapseAllExceptActive},
    {Key::f, shiftCommand, Command::toggleFloatOnTop},
    {Key::rightBracket, command, Command::focusNext},
    {Key::leftBracket, command, Command::focusPrevious},
    {Key::comma, command, Command::openPreferences},
    {Key::s, shiftCommand, Command::shareActive},
    {Key::d, command, Command::duplicateActive},
    {Key::r, command, Command::showReminderPicker},
    {Key::r, shiftCommand, Command::renameActive},
    {Key::a, shiftCommand, Command::toggleSpacesActive},
    {Key::slash, command, Command::showCheatSheet},
}};

// The position is the digit: controlShift with 1 gives tidyUp, with 6 bottomStrip. Reordering the
// list moves the shortcuts.
constexpr std::array<Command, 6> arrangements{Command::tidyUp,         Command::sidebarRight,
                                              Command::sidebarLeft,    Command::stackByColor,
                                              Command::stackCollapsed, Command::bottomStrip};

// Outside a note: the few combinations that work over every window of the app.
bool worksEverywhere(quint16 keyCode, quint64 set) {
    if (set == command)
        return keyCode == Key::comma || keyCode == Key::slash || keyCode == Key::n;
    if (set == shiftCommand)
        return keyCode == Key::f || keyCode == Key::m;
    // Any key passes with this set, but match() has only digits 1 to 6 for it, so controlShift
    // with 7 still ends without a command.
    return set == controlShift;
}

} // namespace

std::optional<Match> match(quint16 keyCode, quint64 flags, const Context& context) {
    // Tested before the tables, so even the combinations that work everywhere are withheld in
    // these two states.
    if (context.paletteActive || context.recordingHotkey)
        return std::nullopt;
    // The lower 16 bits are the device's; every other bit counts.
    const quint64 set = flags & ~quint64(0xFFFF);
    if (!context.noteContext && !worksEverywhere(keyCode, set))
        return std::nullopt;

    for (const Row& row : rows) {
        if (row.keyCode == keyCode && row.modifiers == set)
            return Match{row.command, {}};
    }
    for (std::size_t i = 0; i < arrangements.size(); ++i) {
        if (set == controlShift && keyCode == digits[i])
            return Match{arrangements[i], {}};
    }
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // The index is the colour's numeric value: command with 1 gives value 0, with 8 value 7.
        // The order of the digits and of NoteColor's values therefore belong together.
        if (set == command && keyCode == digits[i])
            return Match{Command::setColor, NoteColor(NoteColor::Value(i))};
    }
    // Option and every bit but Shift, Control and Command are left out here.
    if ((flags & (Mask::shift | Mask::control | Mask::command)) == controlCommand) {
        if (keyCode == Key::upArrow)
            return Match{Command::raiseOpacity, {}};
        if (keyCode == Key::downArrow)
            return Match{Command::lowerOpacity, {}};
    }
    if (keyCode == Key::digit0 && set == command)
        return Match{Command::resetSize, {}};
    if (keyCode == Key::digit0 && set == shiftCommand)
        return Match{Command::fitHeight, {}};
    return std::nullopt;
}

} // namespace NoteShortcuts
