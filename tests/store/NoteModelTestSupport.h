#pragma once

#include "store/Note.h"

#include <ostream>

// Readable gtest output for the note model's values.
inline void PrintTo(const NoteColor& color, std::ostream* os) {
    *os << color.rawValue().toStdString();
}

inline void PrintTo(const Note& note, std::ostream* os) {
    *os << "Note(" << note.filename.toStdString() << ", title \"" << note.title.toStdString()
        << "\", opacity " << note.opacity << ")";
}
