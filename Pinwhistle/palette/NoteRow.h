#pragma once

#include <QString>
#include <QStringList>

// A note row of the palette's lists. Its helpers.
class NoteRow {
public:
    static constexpr int previewLength = 200;

    // The one-line preview of a row: the lines joined by single spaces, blanks (Unicode
    // space separators and the tab) removed from both ends, cut to its first previewLength
    // characters (grapheme clusters) with no ellipsis.
    static QString inlinePreview(const QStringList& lines);
};
