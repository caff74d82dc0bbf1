#pragma once

#include "store/Note.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The one reader and writer of the header that opens every note file:
//
//     ---
//     title: "Plan"
//     created: 2026-03-01T09:30:00Z
//     ...
//     ---
//     <empty line>
//     <body>
//
// The app and the command line both use these functions, so that both write byte-identical
// files. Numbers and dates are written the same in every process locale.
namespace FrontMatter {

// The values a header gives, with the defaults of a file that does not set them.
struct Metadata {
    std::optional<QString> title{};
    std::optional<NotePoint> position{};
    std::optional<NoteSize> size{};
    bool isPinned = false;
    bool isOpen = false;
    bool isCollapsed = false;
    NoteColor color = NoteColor::yellow;
    double opacity = 0.85;
    bool showOnAllSpaces = true;
    std::optional<QDateTime> reminderDate{};
    std::optional<QDateTime> createdDate{};
    // Header lines without a known key, untrimmed and in file order; written back unchanged.
    QStringList extraLines{};

    friend bool operator==(const Metadata&, const Metadata&) = default;
};

struct Block {
    QStringList lines; // between the opening and the closing "---"
    QString body;      // after the closing line, leading line breaks removed
    // Where that body begins in the scanned text (a byte-order mark before the header counted).
    qsizetype bodyStart = 0;
};

// The header for a note, from "---" through the closing "---" and one empty line; the caller
// appends note.content. Extra lines that are blank or "---" are left out. Line breaks in the
// title are written as spaces, so that a title can never end the header early.
QString serialize(const Note& note, const QStringList& extras = {});

// Never fails: malformed values fall back to the defaults, unknown lines become extra lines.
Metadata parse(const QString& text);
// The same for the block scan() found; no block gives the defaults.
Metadata parseBlock(const std::optional<Block>& block);

// The header block of a text, when it opens with "---" and has a closing "---".
std::optional<Block> scan(const QString& text);
// The same without copying the body out: `body` stays empty, `bodyStart` says where it is.
std::optional<Block> scanHeader(QStringView text);

QString strippingLeadingNewlines(const QString& text);

// The text without a leading byte-order mark (U+FEFF). A file saved by an editor that writes
// one is read as if the mark were absent, so its header is still found.
QStringView withoutByteOrderMark(QStringView text);

// How a title is written: backslashes doubled, then each double quote escaped.
QString quotedTitle(const QString& title);

// Coordinates and sizes are written only when finite and at most this far from zero.
constexpr double coordinateLimit = 100000;

} // namespace FrontMatter
