#pragma once

#include <QDateTime>
#include <QString>

#include <array>

// The times a reminder can be set to from a note, and how its countdown reads. Pure.
namespace ReminderTime {

// A button of the reminder picker: a time from now, or (0 seconds) tomorrow at 09:00.
struct Preset {
    QString title;
    int seconds = 0;
};

// "15m", "1h", "3h" and "Tomorrow", in the order they are shown.
const std::array<Preset, 4>& presets();

// The reminder a preset sets when pressed at `now` (before the truncation to the minute).
QDateTime presetDate(const Preset& preset, const QDateTime& now);

// 09:00 local time on the day after `now`'s day (the 31st rolls into the next month's 1st);
// now + 24 h when that time does not exist.
QDateTime tomorrowAtNine(const QDateTime& now);

// The date with its seconds and milliseconds dropped as the local clock shows them, in local
// time.
QDateTime truncatedToMinute(const QDateTime& date);

} // namespace ReminderTime

// How much time a countdown shows: "59s", "4m 05s", "2h 03m 09s". Whole seconds, truncated
// toward zero; meant for positive values.
namespace ReminderCountdown {
QString format(double seconds);
} // namespace ReminderCountdown
