#pragma once

#include <QString>

// Tidies pasted text into a note body: recognised code is fenced with its language; otherwise
// setext headings become "#" headings, foreign bullets and "1)" numbers become Markdown list
// markers, bare domains and e-mail addresses become links, links whose label is their target
// become bare addresses, trailing spaces go and runs of blank lines shrink to one. Lines of
// fenced code keep their text (their blank lines shrink too).
namespace MarkdownAutoFormat {

// Line ends come out as LF; the result as a whole is not trimmed.
QString format(const QString& text);

} // namespace MarkdownAutoFormat
