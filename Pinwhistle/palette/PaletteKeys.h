#pragma once

#include <QtGlobal>

#include <optional>

class QKeyEvent;

// The query field's key table as a pure function of a key press: which of the field's
// callbacks a key stands for, in the mode and with the field's text as they are.
namespace PaletteKeys {

// A key as pressed: its Mac key code (by position) and the Mac modifier bits held.
struct Press {
    std::optional<quint16> keyCode;
    quint64 flags = 0;
};

enum class Action {
    none, // the line edit's own key
    arrowDown,
    arrowUp,
    submit,
    escape,
    toggleBrowseMode,
    deleteNote,
    exitBrowseMode,
    undo,
    zoomIn,
    zoomOut,
    zoomReset,
};

Action action(const Press& press, bool isBrowseMode, bool fieldIsEmpty);

Press pressOf(const QKeyEvent& event);

} // namespace PaletteKeys
