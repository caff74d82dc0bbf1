/*
 * Reads the first event of iCalendar text and makes a one-line label from it. parse joins folded
 * lines, splits each into name, parameters and value, and keeps only the summary and start that
 * belong to the event itself; label then formats these for a locale and a zone. Zones matter
 * twice: one gives meaning to the written start, the other decides how it is shown.
 */
#include "editor/CalendarDrop.h"

#include "editor/MarkdownRegex.h"
#include "editor/TextCharacters.h"

#include <vector>

namespace CalendarDrop {
namespace {

struct Property {
    QString name; // upper-cased
    QStringList parameters;
    QString value;
};

// "\r\n" is replaced before a lone "\r"; otherwise each break would become two and the empty line
// between would cut a continuation off from its start. Joining drops just one leading blank, so
// "SUMMARY:Team" followed by "  lunch" gives "SUMMARY:Team lunch".
std::vector<QString> unfold(const QString& text) {
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    std::vector<QString> lines;
    for (const QString& line : normalized.split(u'\n')) {
        const bool continues = !line.isEmpty() && (line[0] == u' ' || line[0] == u'\t');
        if (continues && !lines.empty())
            lines.back() += line.sliced(1);
        else
            lines.push_back(line);
    }
    return lines;
}

// The value starts after the first colon outside double quotes, so a quoted parameter may hold
// colons. "DTSTART;TZID=Europe/Berlin:20260310T090000" gives the name DTSTART, one parameter and
// the value after the colon. Parameters keep their case.
std::optional<Property> splitProperty(const QString& line) {
    if (line.isEmpty())
        return std::nullopt;
    bool quoted = false;
    qsizetype colon = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'"')
            quoted = !quoted;
        else if (line[i] == u':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon < 0)
        return std::nullopt;
    QStringList pieces = line.first(colon).split(u';');
    const QString name = pieces.takeFirst().toUpper();
    if (name.isEmpty())
        return std::nullopt;
    return Property{name, pieces, line.sliced(colon + 1)};
}

QString unescapeText(const QString& value) {
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            text += value[i];
            continue;
        }
        // The character after a backslash is taken literally unless it is n or N, so "\," gives a
        // comma; a backslash at the very end is dropped.
        if (++i >= value.size())
            break;
        text += (value[i] == u'n' || value[i] == u'N') ? QChar(u'\n') : value[i];
    }
    return TextCharacters::trimmedAll(text).toString();
}

// The zone a TZID names: an IANA or Windows name, also with a vendor prefix before the IANA
// part ("/example.org/2005/Europe/Berlin"); none when unknown.
std::optional<QTimeZone> zoneNamed(QString id) {
    if (id.size() >= 2 && id.startsWith(u'"') && id.endsWith(u'"'))
        id = id.sliced(1, id.size() - 2);
    // Each pass that finds no zone cuts the id after its first slash, so the vendor prefix goes
    // piece by piece until "Europe/Berlin" is left. The id gets shorter every time, which ends the
    // loop.
    while (!id.isEmpty()) {
        const QByteArray bytes = id.toUtf8();
        if (QTimeZone::isTimeZoneIdAvailable(bytes))
            return QTimeZone(bytes);
        const QByteArray windows = QTimeZone::windowsIdToDefaultIanaId(bytes);
        if (!windows.isEmpty() && QTimeZone::isTimeZoneIdAvailable(windows))
            return QTimeZone(windows);
        const qsizetype slash = id.indexOf(u'/');
        if (slash < 0)
            break;
        id = id.sliced(slash + 1);
    }
    return std::nullopt;
}

// Admits ASCII digits only, which keeps signs and spaces away from toInt in the readers below.
bool allDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

std::optional<QDate> readDate(QStringView digits) {
    if (digits.size() != 8 || !allDigits(digits))
        return std::nullopt;
    const QDate date(digits.first(4).toInt(), digits.sliced(4, 2).toInt(),
                     digits.sliced(6, 2).toInt());
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<QTime> readTime(QStringView digits) {
    if (digits.size() != 6 || !allDigits(digits))
        return std::nullopt;
    const QTime time(digits.first(2).toInt(), digits.sliced(2, 2).toInt(),
                     digits.sliced(4, 2).toInt());
    return time.isValid() ? std::optional(time) : std::nullopt;
}

// yyyyMMdd'T'HHmmss'Z' in UTC, yyyyMMdd'T'HHmmss in `zone`, yyyyMMdd at midnight in `zone`.
std::optional<QDateTime> parseDate(const QString& value, const QTimeZone& zone) {
    QStringView rest(value);
    QTimeZone in = zone;
    if (rest.endsWith(u'Z')) {
        rest.chop(1);
        in = QTimeZone::utc();
        // A "Z" fixes a time to UTC, so a bare date followed by it is refused.
        if (!rest.contains(u'T'))
            return std::nullopt;
    }
    const qsizetype t = rest.indexOf(u'T');
    const std::optional<QDate> date = readDate(t < 0 ? rest : rest.first(t));
    if (!date)
        return std::nullopt;
    QTime time(0, 0);
    if (t >= 0) {
        const std::optional<QTime> read = readTime(rest.sliced(t + 1));
        if (!read)
            return std::nullopt;
        time = *read;
    }
    const QDateTime start(*date, time, in);
    return start.isValid() ? std::optional(start) : std::nullopt;
}

// Upper-cases only as many units as the prefix has: the rest cannot change the answer.
bool startsWithUpper(const QString& line, QStringView prefix) {
    // first() must not be asked for more characters than the line has, hence the smaller of the
    // two sizes.
    return line.first(std::min(line.size(), prefix.size())).toUpper().startsWith(prefix);
}

// Medium date style from the locale's long date: no weekday, abbreviated month names
// ("MMMM d, yyyy" gives "MMM d, yyyy", "Mar 10, 2026").
QString mediumDateFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const MarkdownRegex::CachedExpression expression(uR"(dddd[\s,،]*|[\s,،]*dddd)");
    // The separators go with the weekday on whichever side it stands: "dddd, MMMM d, yyyy" leaves
    // "MMMM d, yyyy", and "d MMMM yyyy, dddd" leaves "d MMMM yyyy".
    if (const QRegularExpression* weekday = expression.get())
        format.remove(*weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

} // namespace

const QStringList& calendarSchemes() {
    static const QStringList schemes = {"ical", "webcal", "calshow", "x-apple-calevent"};
    return schemes;
}

const QStringList& calendarExtensions() {
    static const QStringList extensions = {"ics", "ical", "ifb", "icalendar"};
    return extensions;
}

// Skips lines up to BEGIN:VEVENT, then reads until END:VEVENT or the end of the text, so an event
// that is never closed still counts. An event needs a summary but not a start.
std::optional<Event> parse(const QString& text, const QTimeZone& localZone) {
    bool inEvent = false;
    int nesting = 0; // components opened inside the event
    Event event;
    for (const QString& line : unfold(text)) {
        if (!inEvent) {
            if (startsWithUpper(line, u"END:VEVENT"))
                break;
            inEvent = startsWithUpper(line, u"BEGIN:VEVENT");
            continue;
        }
        // Tested before nesting is looked at, so the event ends here even if a component inside it
        // was left open.
        if (startsWithUpper(line, u"END:VEVENT"))
            break;
        const std::optional<Property> property = splitProperty(line);
        if (!property)
            continue;
        if (property->name == u"BEGIN") {
            if (property->value.compare(u"VEVENT", Qt::CaseInsensitive) != 0)
                ++nesting;
            continue;
        }
        if (property->name == u"END") {
            // Clamped at 0, so that a stray END cannot push the depth below zero and let a later
            // nested component pass as the event's own level.
            nesting = std::max(0, nesting - 1);
            continue;
        }
        // An alarm inside the event can carry its own SUMMARY, which must not replace the event's.
        if (nesting > 0)
            continue;
        if (property->name == u"SUMMARY") {
            const QString summary = unescapeText(property->value);
            // An empty summary leaves an earlier one in place; a later one with text replaces it.
            if (!summary.isEmpty())
                event.summary = summary;
        } else if (property->name == u"DTSTART") {
            QTimeZone zone = localZone;
            bool dateParameter = false;
            for (const QString& parameter : property->parameters) {
                const QString upper = parameter.toUpper();
                if (upper == u"VALUE=DATE")
                    dateParameter = true;
                else if (upper.startsWith(u"TZID="))
                    zone = zoneNamed(parameter.sliced(5)).value_or(localZone);
            }
            // An unreadable date leaves the start empty without rejecting the event. An unknown
            // TZID has already fallen back to the local zone.
            event.start = parseDate(property->value, zone);
            // Eight characters is the length of a bare yyyyMMdd, so such a value is all-day even
            // without VALUE=DATE.
            event.isAllDay = dateParameter || property->value.size() == 8;
        }
    }
    if (event.summary.isEmpty())
        return std::nullopt;
    return event;
}

// Line breaks become spaces and square brackets become round ones, one character for one, so the
// title stays on a single line and holds no square bracket.
QString label(const Event& event, const QLocale& locale, const QTimeZone& timeZone) {
    QString title = event.summary;
    for (QChar& c : title) {
        if (TextCharacters::isLineBreak(c))
            c = u' ';
        else if (c == u'[')
            c = u'(';
        else if (c == u']')
            c = u')';
    }
    title = TextCharacters::trimmedSpacesAndTabs(title).toString();
    if (!event.start)
        return title;

    const QString dateFormat = mediumDateFormat(locale);
    if (event.isAllDay) {
        // A calendar date, the same day in every zone.
        return title + QStringLiteral(", ") + locale.toString(event.start->date(), dateFormat);
    }
    // Date and time are both taken after the conversion, since the day can change: 23:30 UTC on
    // March 10 is 00:30 on March 11 in Berlin.
    const QDateTime shown = event.start->toTimeZone(timeZone);
    return title + QStringLiteral(", ") + locale.toString(shown.date(), dateFormat) + u' ' +
           locale.toString(shown.time(), QLocale::ShortFormat);
}

} // namespace CalendarDrop
