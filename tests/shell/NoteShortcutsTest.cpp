/*
 * Checks NoteShortcuts::match, the lookup that turns a key press into a note command, against a
 * single table. A row holds a key code, the modifier flags and the keyboard's context, together
 * with the Match it must give, or an empty optional when the key has to pass. The one test body
 * feeds a row to match and compares the whole answer, while small helpers build the expected
 * values. The test keeps nothing between rows, so their order is free; they are grouped by
 * context: a note, another window, then palette and recorder.
 */
#include "shell/NoteShortcuts.h"

#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace NoteShortcuts {
// Has to stand in the namespace of Match, where googletest finds it by argument-dependent lookup;
// from the unnamed namespace below it would not be found. The casts print enum numbers, not names,
// so a failure has to be read against the declarations.
void PrintTo(const Match& match, std::ostream* os) {
    *os << "command " << int(match.command) << " colour " << int(match.color.value());
}
} // namespace NoteShortcuts

namespace {

using NoteShortcuts::Command;
using NoteShortcuts::Context;
using NoteShortcuts::Match;
namespace Key = KeyCodes::Key;
namespace Mask = KeyCodes::Mask;

// Flag sets the rows share. Some rows OR a further bit onto one of them, such as Mask::capsLock
// onto cmd, to ask whether that bit stops the shortcut or is overlooked.
constexpr quint64 cmd = Mask::command;
constexpr quint64 shiftCmd = Mask::shift | Mask::command;
constexpr quint64 ctrlShift = Mask::control | Mask::shift;
constexpr quint64 ctrlCmd = Mask::control | Mask::command;

// The flags are positional. Palette and recording keep the first one set just as note does, so
// their rows show that the second or third flag alone makes match pass a key which a note would
// take: Key::n with cmd gives newNote for note and nothing for palette.
constexpr Context note{true, false, false};
constexpr Context otherWindow{false, false, false};
constexpr Context palette{true, true, false};
constexpr Context recording{true, false, true};

// Leaves the colour at its default, as a command other than setColor carries none.
Match command(Command c) {
    return Match{c, {}};
}
// The colour rows share one command and differ in the value alone, so the expected Match needs
// both parts.
Match colour(NoteColor::Value value) {
    return Match{Command::setColor, NoteColor(value)};
}

// One key press and its answer. The name becomes part of the test's name, where googletest takes
// letters, digits and underscores and wants no duplicates within the table.
struct Case {
    const char* name;
    quint16 keyCode;
    quint64 flags;
    Context context;
    std::optional<Match> expected;
};

class NoteShortcutTable : public testing::TestWithParam<Case> {};

// An empty optional is unequal to any Match, so a row expecting nullopt fails as soon as some
// command comes back, and a row expecting a command fails when the key passes.
TEST_P(NoteShortcutTable, GivesTheFirstMatchingRowOrLetsTheKeyPass) {
    const Case& c = GetParam();
    EXPECT_EQ(NoteShortcuts::match(c.keyCode, c.flags, c.context), c.expected);
}

// The flags decide as much as the key: with a note, Key::digit1 is yellow under cmd and tidyUp
// under ctrlShift, and Key::m gives three commands under cmd, shiftCmd and option with cmd. The
// opacity rows are looser than the exact sets: option or the keypad bit added to ctrlCmd still
// raises the opacity, shift added does not. A shortcut tied to notes needs a row for otherWindow
// too, since the note row alone would not show that it stops there.
INSTANTIATE_TEST_SUITE_P(
    Table, NoteShortcutTable,
    testing::Values(
        // A note has the keyboard: every row.
        Case{"new_note", Key::n, cmd, note, command(Command::newNote)},
        Case{"collapse", Key::m, cmd, note, command(Command::toggleCollapseActive)},
        Case{"collapse_all", Key::m, shiftCmd, note, command(Command::toggleCollapseAll)},
        Case{"pin", Key::p, cmd, note, command(Command::togglePinActive)},
        Case{"close", Key::w, cmd, note, command(Command::closeActive)},
        Case{"collapse_others", Key::m, Mask::option | cmd, note,
             command(Command::collapseAllExceptActive)},
        Case{"float", Key::f, shiftCmd, note, command(Command::toggleFloatOnTop)},
        Case{"next", Key::rightBracket, cmd, note, command(Command::focusNext)},
        Case{"previous", Key::leftBracket, cmd, note, command(Command::focusPrevious)},
        Case{"preferences", Key::comma, cmd, note, command(Command::openPreferences)},
        Case{"share", Key::s, shiftCmd, note, command(Command::shareActive)},
        Case{"duplicate", Key::d, cmd, note, command(Command::duplicateActive)},
        Case{"reminder", Key::r, cmd, note, command(Command::showReminderPicker)},
        Case{"rename", Key::r, shiftCmd, note, command(Command::renameActive)},
        Case{"spaces", Key::a, shiftCmd, note, command(Command::toggleSpacesActive)},
        Case{"cheat_sheet", Key::slash, cmd, note, command(Command::showCheatSheet)},
        Case{"tidy", Key::digit1, ctrlShift, note, command(Command::tidyUp)},
        Case{"sidebar_right", Key::digit2, ctrlShift, note, command(Command::sidebarRight)},
        Case{"sidebar_left", Key::digit3, ctrlShift, note, command(Command::sidebarLeft)},
        Case{"stack_colour", Key::digit4, ctrlShift, note, command(Command::stackByColor)},
        Case{"stack_collapsed_is_the_5_key", Key::digit5, ctrlShift, note,
             command(Command::stackCollapsed)},
        Case{"bottom_strip_is_the_6_key", Key::digit6, ctrlShift, note,
             command(Command::bottomStrip)},
        Case{"yellow", Key::digit1, cmd, note, colour(NoteColor::yellow)},
        Case{"pink", Key::digit2, cmd, note, colour(NoteColor::pink)},
        Case{"blue", Key::digit3, cmd, note, colour(NoteColor::blue)},
        Case{"green", Key::digit4, cmd, note, colour(NoteColor::green)},
        Case{"purple_is_the_5_key", Key::digit5, cmd, note, colour(NoteColor::purple)},
        Case{"orange_is_the_6_key", Key::digit6, cmd, note, colour(NoteColor::orange)},
        Case{"white", Key::digit7, cmd, note, colour(NoteColor::white)},
        Case{"black", Key::digit8, cmd, note, colour(NoteColor::black)},
        Case{"digit_9_is_nothing", Key::digit9, cmd, note, std::nullopt},
        Case{"opacity_up", Key::upArrow, ctrlCmd, note, command(Command::raiseOpacity)},
        Case{"opacity_down", Key::downArrow, ctrlCmd, note, command(Command::lowerOpacity)},
        Case{"opacity_ignores_option", Key::upArrow, ctrlCmd | Mask::option, note,
             command(Command::raiseOpacity)},
        Case{"opacity_ignores_the_keypad_bit", Key::upArrow, ctrlCmd | Mask::numericPad, note,
             command(Command::raiseOpacity)},
        Case{"opacity_not_with_shift", Key::upArrow, ctrlCmd | Mask::shift, note, std::nullopt},
        Case{"reset_size", Key::digit0, cmd, note, command(Command::resetSize)},
        Case{"fit_height", Key::digit0, shiftCmd, note, command(Command::fitHeight)},
        // Exact sets: Caps Lock or another bit stops the row.
        Case{"caps_lock_blocks", Key::m, cmd | Mask::capsLock, note, std::nullopt},
        Case{"caps_lock_blocks_a_colour", Key::digit3, cmd | Mask::capsLock, note, std::nullopt},
        Case{"device_bits_do_not_count", Key::p, cmd | 0x108, note,
             command(Command::togglePinActive)},
        Case{"plain_n_is_typing", Key::n, 0, note, std::nullopt},
        Case{"control_shift_z_is_the_hotkeys", Key::z, ctrlShift, note, std::nullopt},
        // Another window of the app has the keyboard (Preferences): the few that work there.
        Case{"new_note_everywhere", Key::n, cmd, otherWindow, command(Command::newNote)},
        Case{"preferences_everywhere", Key::comma, cmd, otherWindow,
             command(Command::openPreferences)},
        Case{"cheat_sheet_everywhere", Key::slash, cmd, otherWindow,
             command(Command::showCheatSheet)},
        Case{"float_everywhere", Key::f, shiftCmd, otherWindow, command(Command::toggleFloatOnTop)},
        Case{"collapse_all_everywhere", Key::m, shiftCmd, otherWindow,
             command(Command::toggleCollapseAll)},
        Case{"arrangements_everywhere", Key::digit1, ctrlShift, otherWindow,
             command(Command::tidyUp)},
        Case{"close_stays_with_the_window", Key::w, cmd, otherWindow, std::nullopt},
        Case{"colours_stay_with_notes", Key::digit1, cmd, otherWindow, std::nullopt},
        Case{"collapse_stays_with_notes", Key::m, cmd, otherWindow, std::nullopt},
        Case{"collapse_others_stays_with_notes", Key::m, Mask::option | cmd, otherWindow,
             std::nullopt},
        // The palette and the recorder get every key.
        Case{"palette_new_note", Key::n, cmd, palette, std::nullopt},
        Case{"palette_tidy", Key::digit1, ctrlShift, palette, std::nullopt},
        Case{"recording_tidy", Key::digit1, ctrlShift, recording, std::nullopt},
        Case{"recording_new_note", Key::n, cmd, recording, std::nullopt},
        Case{"recording_float", Key::f, shiftCmd, Context{false, false, true}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
