#pragma once

#include <QString>

// Small Unicode text functions shared by the store, the palette and pasted-text titling.
// Pure and safe to call from any thread.
//
// A character is an extended grapheme cluster; two characters are equal when canonically
// equivalent (a precomposed "é" equals "e" followed by U+0301). Lower-casing is Unicode's
// full default mapping, whatever the locale.

// True when every character of `pattern` occurs in `candidate` in order, not necessarily
// adjacent, ignoring case. The empty pattern matches everything.
bool fuzzyMatch(const QString& candidate, const QString& pattern);

// Insertions, deletions and substitutions of characters, each costing 1; case matters.
qsizetype levenshteinDistance(const QString& a, const QString& b);

// Trimmed of white space and line breaks, or "Untitled" when nothing is left.
QString displayableNoteTitle(const QString& title);

// True when any code point is a letter, a mark or a number (of any script).
bool containsAlphanumeric(const QString& text);
