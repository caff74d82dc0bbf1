#pragma once

#include "store/Note.h"

#include <QDateTime>

#include <optional>

// The window and metadata part of a note: what the file's front matter holds besides the
// title, and what is merged field by field when the disk and the application both changed it.
struct NoteAttributes {
    NoteColor color = NoteColor::yellow;
    bool isPinned = false;
    double opacity = 0.85;
    bool showOnAllSpaces = true;
    std::optional<QDateTime> reminderDate{};
    std::optional<NotePoint> position{};
    std::optional<NoteSize> size{};
    bool isCollapsed = false;

    static NoteAttributes of(const Note& note);
    // Copies the eight fields into `note`.
    void applyTo(Note& note) const;

    // All eight fields equal; an opacity that is not a number equals nothing.
    friend bool operator==(const NoteAttributes&, const NoteAttributes&) = default;
};
