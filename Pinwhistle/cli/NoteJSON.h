#pragma once

#include "cli/JSONValue.h"
#include "cli/MainHeight.h"
#include "store/Note.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// A rectangle in top-down screen points: origin at the top-left corner of the main display,
// y growing down. Values may be negative (left of or above the main display).
struct TopDownFrame {
    double x = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    JSONValue toJSON() const;
    bool operator==(const TopDownFrame&) const = default;
};

// One note as the command line reports it.
struct NoteJSON {
    NoteJSON() = default;
    // `file` is the note file's absolute path; `mainHeight` the main display's height, which turns
    // the stored bottom-up frame into a top-down one (asked for only when the note has a frame;
    // without an answer the frame is left out).
    NoteJSON(const Note& note, const QString& file, const MainHeight& mainHeight, bool includeBody);

    QString id;   // file name without its final extension
    QString file; // absolute path of the note file
    QString title;
    bool open = false;
    bool collapsed = false;
    bool pinned = false;
    QString color;
    double opacity = 0;
    bool allSpaces = false;
    std::optional<QString> reminder; // written as null when absent
    QString created;
    QString modified;
    std::optional<TopDownFrame> frame; // written as null when absent
    std::optional<QString> body;       // left out when absent

    // The one date form of the command line: UTC, whole seconds, "Z" ("2026-09-20T18:40:11Z").
    // The time is written for the whole second in which it falls.
    static QString iso(const QDateTime& time);

    JSONValue toJSON() const;
    bool operator==(const NoteJSON&) const = default;
};

// One matching line: 0 for the title, otherwise the 1-based line of the body.
struct NoteMatch {
    int line = 0;
    QString text;

    JSONValue toJSON() const;
    bool operator==(const NoteMatch&) const = default;
};

struct SearchHitJSON {
    NoteJSON note; // without body
    std::vector<NoteMatch> matches;

    JSONValue toJSON() const;
};
