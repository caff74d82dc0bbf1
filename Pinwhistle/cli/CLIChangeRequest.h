#pragma once

#include "cli/CLIArguments.h"
#include "cli/CLIError.h"
#include "cli/MainHeight.h"
#include "store/Note.h"

#include <QDateTime>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <utility>

// Everything one changing command asked for and nothing else. An absent field leaves that part
// of the note alone. Geometry is in window-system coordinates (origin at the bottom-left of
// the main display, y up).
struct NoteRequest {
    std::optional<QString> title;
    std::optional<NoteColor> color;
    std::optional<QRectF> frame; // from --at; never together with `size`
    std::optional<QSizeF> size;  // from --size without --at
    std::optional<bool> pinned;
    std::optional<bool> open;
    std::optional<bool> collapsed;
    std::optional<double> opacity; // within 0.15 ... 1.0
    std::optional<bool> allSpaces;
    // Absent: untouched; present and empty: removed; present with a date: set.
    std::optional<std::optional<QDateTime>> reminder;
};

namespace CLIMutations {

// The request the options of a command give, checked in this order: colour, --at, --size, the
// minimum size, opacity. `current` is the note before the change; `mainHeight` turns the
// top-down --at into window coordinates.
CLIResult<NoteRequest> request(const CLIArguments& arguments, const Note& current,
                               const MainHeight& mainHeight);

// Fills `frame` (with --at) or `size` (--size alone) of `into`.
std::optional<CLIError> geometry(const CLIArguments& arguments, const Note& current,
                                 const MainHeight& mainHeight, NoteRequest& into);

// Two numbers separated by commas ("40,60"); empty pieces and pieces that are no number are
// passed over. A number that is not finite or lies further than 100000 from zero (which no
// note file can hold) makes the pair fail.
CLIResult<std::pair<double, double>> pair(const QString& value, const QString& flag);

void apply(const NoteRequest& request, Note& note);

// The body with its first non-blank line set to "# <title>" when that line is such a heading,
// else with "# <title>" and an empty line in front.
QString withHeading(const QString& title, QString body);

// A title as a note file holds it: every line break becomes a space, so none reaches the
// header, the heading line or the file name.
QString singleLineTitle(const QString& title);

// For each requested field, whether the final note holds it.
std::map<std::string, bool> taken(const NoteRequest& requested, const Note& final);

} // namespace CLIMutations
