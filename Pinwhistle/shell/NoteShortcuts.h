#pragma once

#include "store/NoteColor.h"

#include <QtGlobal>

#include <optional>

// The keyboard shortcuts of the notes as one table: a key (Mac key code) and an event's Mac
// modifier bits in, the command out. Most work only while a note (or no window of the app) has
// the keyboard; new note, Preferences, the cheat sheet, float on top, collapse all and every
// Super+Shift combination work over every window of the app. The modifier set must equal the
// row's exactly, so Caps Lock or any further bit stops a match; only the opacity keys ignore
// Option. Pure.
namespace NoteShortcuts {

enum class Command {
    newNote,
    toggleCollapseActive,
    toggleCollapseAll,
    togglePinActive,
    closeActive,
    collapseAllExceptActive,
    toggleFloatOnTop,
    focusNext,
    focusPrevious,
    openPreferences,
    shareActive,
    duplicateActive,
    showReminderPicker,
    renameActive,
    toggleSpacesActive,
    showCheatSheet,
    tidyUp,
    sidebarRight,
    sidebarLeft,
    stackByColor,
    stackCollapsed,
    bottomStrip,
    setColor,
    raiseOpacity,
    lowerOpacity,
    resetSize,
    fitHeight,
};

struct Match {
    Command command = Command::newNote;
    NoteColor color; // setColor only
    bool operator==(const Match& other) const {
        return command == other.command &&
               (command != Command::setColor || color.value() == other.color.value());
    }
};

struct Context {
    // A note panel has the keyboard, or a window of one (a popover, a toolbar), or no window
    // of the app has it.
    bool noteContext = false;
    // The palette has keys of its own.
    bool paletteActive = false;
    // Preferences records a combination: it gets every key.
    bool recordingHotkey = false;
};

// The command of the first matching row; none lets the key pass to its window.
std::optional<Match> match(quint16 keyCode, quint64 flags, const Context& context);

} // namespace NoteShortcuts
