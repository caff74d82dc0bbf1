#pragma once

#include "editor/TextRange.h"

#include <QString>
#include <QStringView>

#include <optional>

// The text tests of the palette's filtering, ranking and body search, as functions of the
// text functions they stand for. Each is exactly its general form (noted per function) and
// answers common text, where the pattern is ASCII, without allocating: the palette runs them
// over every note on each keystroke. Pure and safe on any thread.
//
// A lower-cased pattern is one given through QString::toLower().
namespace PaletteText {

// text.toLower().contains(loweredPattern).
bool containsLowered(QStringView text, QStringView loweredPattern);

// fuzzyMatch(candidate.toLower(), loweredPattern) of the text functions.
bool fuzzyMatchLowered(QStringView candidate, QStringView loweredPattern);

// levenshteinDistance(text.toLower(), loweredPattern) of the text functions.
qsizetype loweredDistance(QStringView text, QStringView loweredPattern);

// The first occurrence of a lower-cased pattern in line.toLower(), carried back to the
// line's own positions code point by code point (lower-casing may lengthen a character:
// "İ" becomes "i" and U+0307). The range is absent when the occurrence begins or ends inside
// the lower-cased form of a code point, or not on a character (grapheme cluster) boundary of
// the line.
struct LineMatch {
    bool found = false;
    std::optional<TextRange> range;
};
LineMatch findLowered(QStringView line, QStringView loweredPattern);

// The first occurrence as findLowered() finds it, widened to the whole characters of the text
// it touches: what a row highlights, so that a match that begins or ends inside a character's
// lower-case form still marks that character. None when there is no occurrence.
std::optional<TextRange> highlightRange(QStringView text, QStringView loweredPattern);

// The scan behind the fast paths. `pattern` is ASCII without upper-case letters and not
// empty. Gives the first position at or after `from` where `text`, with A-Z lower-cased,
// holds `pattern`; noMatch when there is none; or needsGeneralPath when, before any match,
// the text holds a code unit whose lower-case form contains ASCII (U+0130, U+212A): no other
// non-ASCII character lower-cases to anything an ASCII pattern can match.
inline constexpr qsizetype noMatch = -1;
inline constexpr qsizetype needsGeneralPath = -2;
qsizetype asciiFind(QStringView text, qsizetype from, QStringView pattern);

// True when the fast paths can take the pattern (see asciiFind).
bool isAsciiPattern(QStringView loweredPattern);

// Whether both ends of a range are character (grapheme cluster) boundaries of the text.
bool onCharacterBoundaries(QStringView text, qsizetype start, qsizetype end);

} // namespace PaletteText
