#pragma once

#include <QString>

// Pasted text that other programs quoted with "| " bars in front of its lines.
namespace BlockquotePaste {

// Takes the bars away when at least three quarters of the non-blank lines start with "| " (or
// are "|" alone), unless a line holds two or more "|" (a table); otherwise the text as given.
QString stripMarkers(const QString& text);

} // namespace BlockquotePaste
