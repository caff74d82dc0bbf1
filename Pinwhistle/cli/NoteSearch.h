#pragma once

#include "cli/NoteJSON.h"
#include "store/Note.h"

#include <QString>

#include <vector>

// The command line's text matching: case-insensitive by the full Unicode lower-case mapping,
// independent of locale, with canonically equivalent sequences matching each other.
namespace NoteSearch {

// The form both sides of a comparison are brought to: lower case, then NFC. Line feeds are
// neither added nor removed, so the lines of a folded text are the lines of the original.
QString folded(const QString& text);

// `query` is raw; the title match (line 0) comes first and does not count towards `limit`
// body lines. An empty query matches nothing.
std::vector<NoteMatch> matches(const Note& note, const QString& query, int limit);

} // namespace NoteSearch
