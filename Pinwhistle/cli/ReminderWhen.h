#pragma once

#include <QDateTime>
#include <QStringView>
#include <QTimeZone>

#include <optional>

// The `<when>` of a reminder: a span from now ("+30m", "+1.5h", "+1d", "+1w") or a wall-clock
// time ("2026-09-30T16:00", with ":ss" and a final "Z" for UTC allowed). Pure: the caller gives
// the start time and the zone; a text that names no time gives nothing.
namespace ReminderWhen {

// `text` is what follows the "+": a decimal number above 0 and one unit letter (m, h, d or w,
// lower case). A day is always 86400 seconds. A number that is not finite, or a span that
// would leave the years a note file can hold, gives nothing.
std::optional<QDateTime> relative(QStringView text, const QDateTime& from);

// yyyy-MM-ddTHH:mm or yyyy-MM-ddTHH:mm:ss, in `timeZone`, or in UTC when a "Z" follows. A
// wall-clock time that the zone skips (the hour lost to daylight-saving time) names no time.
std::optional<QDateTime> absolute(QStringView text, const QTimeZone& timeZone);

} // namespace ReminderWhen
