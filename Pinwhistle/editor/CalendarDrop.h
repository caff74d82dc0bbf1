#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// The readable label of a dropped calendar event: the title of the first VEVENT of iCalendar
// text and, when it has one, its start date and time.
namespace CalendarDrop {

struct Event {
    QString summary; // never empty
    std::optional<QDateTime> start;
    bool isAllDay = false;
    bool operator==(const Event&) const = default;
};

// URL schemes and file extensions that mark a calendar item, compared lower-cased.
const QStringList& calendarSchemes();
const QStringList& calendarExtensions();

// The first event, or none without a usable SUMMARY. A UTC time ("…Z") is read as UTC, a local
// time with a TZID in that zone, any other local time and a bare date in `localZone`. Lines of
// components nested in the event (an alarm's SUMMARY) are not the event's.
std::optional<Event> parse(const QString& text,
                           const QTimeZone& localZone = QTimeZone::systemTimeZone());

// "Title, <medium date> <short time>" in the locale and zone given; an all-day event shows
// its calendar date, without a time.
QString label(const Event& event, const QLocale& locale, const QTimeZone& timeZone);

} // namespace CalendarDrop
