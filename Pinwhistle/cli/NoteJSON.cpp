/*
 * Builds the record the command line reports for a note and turns it, and a search hit that holds
 * it, into JSON values. The constructor does the converting once: dates go through iso, opacity is
 * rounded and the stored frame is flipped to top-down. The toJSON methods then only arrange
 * finished fields, so two records compare equal exactly when their converted fields do.
 */
#include "cli/NoteJSON.h"

#include "platform/ScreenGeometry.h"

#include <charconv>
#include <cmath>

namespace {

// Zero-padded decimal digits, independent of any locale.
void appendPadded(QString& out, long long value, int width) {
    char buffer[24];
    // Only the magnitude is converted, so the sign can go in front of the zeros: -5 at width 4
    // becomes "-0005". A value longer than the width is written in full.
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value < 0 ? -value : value);
    const int digits = int(end - buffer);
    if (value < 0)
        out += QLatin1Char('-');
    for (int i = digits; i < width; ++i)
        out += QLatin1Char('0');
    out += QLatin1String(buffer, digits);
}

} // namespace

QString NoteJSON::iso(const QDateTime& time) {
    // Floored to the second, also before 1970: 18:40:11.9 is written 18:40:11.
    const qint64 ms = time.toMSecsSinceEpoch();
    // Integer division rounds towards zero, so a negative time is negated, rounded up and negated
    // back: -1 ms gives second -1, and -1000 ms also gives -1.
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    // Flooring here keeps secondOfDay within 0 to 86399: second -1 is day -1, second 86399, hence
    // 23:59:59 of the day before.
    const qint64 days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const qint64 secondOfDay = seconds - days * 86400;
    // The proleptic Gregorian date of a day count from 1970-01-01 (H. Hinnant's algorithm).
    const qint64 z = days + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months are counted from March (0) to February (11), which puts a leap day at the end of the
    // counted year. Day 0 gives dayOfYear 306 and mp 10, hence January 1.
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const qint64 day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const qint64 month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a year that began in March, so they belong to the next calendar
    // year: day 0 has yearOfEra 369 in era 4, and 369 + 1600 + 1 is 1970.
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    QString out;
    out.reserve(20);
    appendPadded(out, year, 4);
    out += QLatin1Char('-');
    appendPadded(out, month, 2);
    out += QLatin1Char('-');
    appendPadded(out, day, 2);
    out += QLatin1Char('T');
    appendPadded(out, secondOfDay / 3600, 2);
    out += QLatin1Char(':');
    appendPadded(out, secondOfDay / 60 % 60, 2);
    out += QLatin1Char(':');
    appendPadded(out, secondOfDay % 60, 2);
    out += QLatin1Char('Z');
    return out;
}

// A file name without a dot becomes the id whole, because left() returns the entire string for a
// negative length; "a.b.md" gives "a.b".
NoteJSON::NoteJSON(const Note& note, const QString& filePath, const MainHeight& mainHeight,
                   bool includeBody)
    : id(note.filename.left(note.filename.lastIndexOf(QLatin1Char('.'))))
    , file(filePath)
    , title(note.title)
    , open(note.isOpen)
    , collapsed(note.isCollapsed)
    , pinned(note.isPinned)
    , color(note.color.rawValue())
    , opacity(std::round(note.opacity * 100) / 100)
    , allSpaces(note.showOnAllSpaces)
    , created(iso(note.createdAt))
    , modified(iso(note.modifiedAt)) {
    if (note.reminderDate)
        reminder = iso(*note.reminderDate);
    // The flip needs both the origin and the height of the rectangle, so a note with only one of
    // position and size gets no frame. Negative extents are made positive while the origin stays
    // put.
    if (note.position && note.size) {
        if (const std::optional<double> height = mainHeight.value()) {
            const QRectF stored(note.position->x, note.position->y, std::fabs(note.size->width),
                                std::fabs(note.size->height));
            const QRectF r = ScreenGeometry::toTopDown(stored, *height);
            frame = TopDownFrame{r.x(), r.y(), r.width(), r.height()};
        }
    }
    if (includeBody)
        body = note.content;
}

JSONValue TopDownFrame::toJSON() const {
    return JSONValue::Object{{"height", height}, {"top", top}, {"width", width}, {"x", x}};
}

JSONValue NoteJSON::toJSON() const {
    // Members listed in key order, which spares the sort.
    JSONValue::Object record;
    // Thirteen members are written for every note and the body makes fourteen, so the list never
    // has to grow.
    record.reserve(14);
    record.emplace_back("allSpaces", allSpaces);
    if (body)
        record.emplace_back("body", *body);
    record.emplace_back("collapsed", collapsed);
    record.emplace_back("color", color);
    record.emplace_back("created", created);
    record.emplace_back("file", file);
    record.emplace_back("frame", frame ? frame->toJSON() : JSONValue());
    record.emplace_back("id", id);
    record.emplace_back("modified", modified);
    record.emplace_back("opacity", opacity);
    record.emplace_back("open", open);
    record.emplace_back("pinned", pinned);
    record.emplace_back("reminder", JSONValue::optional(reminder));
    record.emplace_back("title", title);
    return record;
}

JSONValue NoteMatch::toJSON() const {
    return JSONValue::Object{{"line", line}, {"text", text}};
}

// Matches keep the order they were found in; a hit without matches writes an empty array, not
// null.
JSONValue SearchHitJSON::toJSON() const {
    JSONValue::Array lines;
    lines.reserve(matches.size());
    for (const NoteMatch& match : matches)
        lines.push_back(match.toJSON());
    return JSONValue::Object{{"matches", std::move(lines)}, {"note", note.toJSON()}};
}
