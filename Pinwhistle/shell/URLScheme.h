#pragma once

#include "store/Note.h"
#include "store/NoteColor.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// A "pinwhistle:" URL as the app receives it: pinwhistle://verb?name=value&name=value. Read by
// hand, because a parsed URL lower-cases its host and the verb is case-sensitive; names and
// values are percent-decoded as UTF-8, a plus sign staying a plus sign. Pure.
struct URLRequest {
    // The host; empty for a URL without one ("pinwhistle:new"), which no verb matches.
    QString verb;
    // In order; an item written without "=" has no value.
    QList<std::pair<QString, std::optional<QString>>> items;

    // None unless the text is a valid URL whose scheme is exactly "pinwhistle".
    static std::optional<URLRequest> parse(const QString& text);

    // The first item of that exact name decides: its value, or none when it has no value
    // (even if a later item of the name has one) or when there is no such item.
    std::optional<QString> value(const QString& name) const;
    // "color" read as a note colour's exact lower-case name; none for anything else.
    std::optional<NoteColor> color() const;
};

// What the verbs make of their values. Pure.
namespace URLValues {

// How long an alarm preview runs: 6 s unless the value reads as a finite decimal number,
// which is kept within 0.5 ... 600.
double alarmPreviewSeconds(const std::optional<QString>& value);
inline constexpr double defaultAlarmPreviewSeconds = 6;

// The note "open" shows, in the store's order: the first whose file name is the "note" value
// or the value plus ".md"; failing that, the first whose title contains the "title" value in
// any letter case. A note value is a name in the folder, never a path: one with a slash or
// naming a hidden file finds nothing by name; an empty value finds nothing.
std::optional<Note> noteToOpen(const QList<Note>& notes, const std::optional<QString>& note,
                               const std::optional<QString>& title);
// The same with the request's "note" and "title" values.
std::optional<Note> noteToOpen(const URLRequest& request, const QList<Note>& notes);

} // namespace URLValues
