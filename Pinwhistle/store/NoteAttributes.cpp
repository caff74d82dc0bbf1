/*
 * Takes a snapshot of a note's attributes and writes it over a note, leaving file name, title,
 * content, tags and isOpen alone. A new field must be added to both functions, or it is lost on
 * the way.
 */
#include "store/NoteAttributes.h"

NoteAttributes NoteAttributes::of(const Note& note) {
    return NoteAttributes{
        .color = note.color,
        .isPinned = note.isPinned,
        .opacity = note.opacity,
        .showOnAllSpaces = note.showOnAllSpaces,
        .reminderDate = note.reminderDate,
        .position = note.position,
        .size = note.size,
        .isCollapsed = note.isCollapsed,
    };
}

void NoteAttributes::applyTo(Note& note) const {
    note.color = color;
    note.isPinned = isPinned;
    note.opacity = opacity;
    note.showOnAllSpaces = showOnAllSpaces;
    note.reminderDate = reminderDate;
    note.position = position;
    note.size = size;
    note.isCollapsed = isCollapsed;
}
