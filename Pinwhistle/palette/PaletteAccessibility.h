#pragma once

#include <QString>

#include <optional>

// What a screen reader speaks for the palette's shortcut glyph texts and rows. Pure.
namespace PaletteAccessibility {

// Each key glyph becomes its word ("⌘" Command, "⌥" Option, "⌃" Control, "⇧" Shift, …), each
// run of other characters (spaces included) stays one word as typed, and the words are joined
// by one space: "⌃⌥N" is "Control Option N", "⌥Space" is "Option Space".
QString spokenShortcut(const QString& shortcut);

// "Tidy Up, Control Shift 1"; the name alone without a shortcut or with an empty one.
QString commandRowLabel(const QString& name, const std::optional<QString>& shortcut);

// "<title>, line <n>, <the line without its outer blanks>".
QString grepRowLabel(const QString& noteTitle, int lineNumber, const QString& line);

} // namespace PaletteAccessibility
