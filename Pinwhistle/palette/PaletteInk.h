#pragma once

#include "store/NoteColor.h"

#include <QColor>

class QPalette;

// The one note colour that tints the palette: "appAccentColor" when it is set, else the
// colour of new notes ("defaultNoteColor", yellow when absent); a name that is no note colour
// gives yellow. Read afresh at every call, so a changed setting shows at the next redraw.
NoteColor paletteAccent();

// The palette's text colours. "Primary" is the window text of the palette given, so both
// follow the light or dark appearance.
namespace PaletteInk {

// Secondary text (hint labels, section headers, row details): primary at opacity 0.72.
QColor meta(const QPalette& palette);
// Tertiary text (peek lines, dimmer row texts): primary at opacity 0.55.
QColor faint(const QPalette& palette);

// The ink over the field band (the accent over the palette's grey, in the current
// appearance): white, or black at opacity 0.85, as the note colour decides.
QColor bandInk(NoteColor accent);

QColor toQColor(const SRGBColor& color);

} // namespace PaletteInk
