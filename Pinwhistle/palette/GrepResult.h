#pragma once

#include "editor/TextRange.h"
#include "store/Note.h"

#include <QString>
#include <QUuid>

#include <optional>

// One body line that contains the palette's query.
struct GrepResult {
    QUuid id;            // new and random for every result
    Note note;           // a copy of the note the line belongs to
    int lineNumber = 0;  // 1-based, counted in the body (front matter excluded) split at "\n"
    QString lineContent; // the line as stored: neither lower-cased nor trimmed
    // The first occurrence in lineContent, in UTF-16 units; none when it does not begin and
    // end on character boundaries of the line.
    std::optional<TextRange> matchRange;
};
