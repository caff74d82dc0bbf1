#pragma once

#include <QString>
#include <QStringList>

#include <utility>

// The glimpses of a note body that the palette's rows show without opening the note: its
// first meaningful lines, and the nearest lines around a matched line. A body is split at
// line feeds only (as the body search numbers lines, from 1); a carriage return stays in its
// line and is no blank. Pure.
namespace NotePeek {

// Longer lines are cut to this many characters (grapheme clusters) plus "…".
inline constexpr int lineLength = 100;

// A kept line: blanks (Unicode space separators and the tab) removed from both ends, and when
// still longer than lineLength characters its first lineLength, trimmed again, then "…".
QString cut(QStringView line);

// The first maxLines lines (at least one) that are neither blank nor, once trimmed, begin
// with "#" (headings, and lines that begin with a tag), each cut.
QStringList lead(const QString& content, int maxLines);

// The nearest non-blank lines above and below the 1-based line, at most radius each, in top
// to bottom order and cut; headings count here. Both empty for a line outside the body.
std::pair<QStringList, QStringList> neighbours(const QString& content, int lineNumber, int radius);

} // namespace NotePeek
