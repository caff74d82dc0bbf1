#include "cli/NoteJSON.h"

#include <QTimeZone>

#include <charconv>

namespace {

// Zero-padded decimal digits, independent of any locale.
void appendPadded(QString& out, long long value, int width) {
    char buffer[24];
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
    // Flooring to the second before the conversion keeps 18:40:11.9 at 18:40:11, also for
    // times before 1970.
    const qint64 ms = time.toMSecsSinceEpoch();
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    const QDate d = utc.date();
    const QTime t = utc.time();
    QString out;
    out.reserve(20);
    appendPadded(out, d.year(), 4);
    out += QLatin1Char('-');
    appendPadded(out, d.month(), 2);
    out += QLatin1Char('-');
    appendPadded(out, d.day(), 2);
    out += QLatin1Char('T');
    appendPadded(out, t.hour(), 2);
    out += QLatin1Char(':');
    appendPadded(out, t.minute(), 2);
    out += QLatin1Char(':');
    appendPadded(out, t.second(), 2);
    out += QLatin1Char('Z');
    return out;
}

JSONValue TopDownFrame::toJSON() const {
    return JSONValue::Object{{"x", x}, {"top", top}, {"width", width}, {"height", height}};
}

JSONValue NoteJSON::toJSON() const {
    JSONValue::Object record{
        {"id", id},
        {"file", file},
        {"title", title},
        {"open", open},
        {"collapsed", collapsed},
        {"pinned", pinned},
        {"color", color},
        {"opacity", opacity},
        {"allSpaces", allSpaces},
        {"reminder", JSONValue::optional(reminder)},
        {"created", created},
        {"modified", modified},
        {"frame", frame ? frame->toJSON() : JSONValue()},
    };
    if (body)
        record.emplace("body", *body);
    return record;
}

JSONValue NoteMatch::toJSON() const {
    return JSONValue::Object{{"line", line}, {"text", text}};
}

JSONValue SearchHitJSON::toJSON() const {
    JSONValue::Array lines;
    lines.reserve(matches.size());
    for (const NoteMatch& match : matches)
        lines.push_back(match.toJSON());
    return JSONValue::Object{{"note", note.toJSON()}, {"matches", std::move(lines)}};
}
