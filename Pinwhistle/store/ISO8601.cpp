/*
 * Converts between QDateTime and fixed-width internet date-time text by hand, digit by digit, so
 * the process locale plays no part. string() moves the date to UTC first and pads its fields
 * through appendDigits(). date() checks length and separators, reads the fields with digitsAt(),
 * and leaves it to QDate and QTime to refuse impossible values.
 */
#include "store/ISO8601.h"

#include <QTimeZone>

namespace ISO8601 {
namespace {

// Pads with zeros on the left and never cuts: 7 at width 2 gives "07".
void appendDigits(QString& out, int value, int width) {
    QString digits = QString::number(value);
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), u'0'));
    out += digits;
}

// The value of `count` ASCII digits at `at`, or -1.
int digitsAt(QStringView text, qsizetype at, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

QString string(const QDateTime& date) {
    const QDateTime utc = date.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    QString out;
    out.reserve(20);
    appendDigits(out, d.year(), 4);
    out += u'-';
    appendDigits(out, d.month(), 2);
    out += u'-';
    appendDigits(out, d.day(), 2);
    out += u'T';
    appendDigits(out, t.hour(), 2);
    out += u':';
    appendDigits(out, t.minute(), 2);
    out += u':';
    appendDigits(out, t.second(), 2);
    out += u'Z';
    return out;
}

std::optional<QDateTime> date(QStringView text) {
    // 2026-03-01T09:30:00Z or 2026-03-01T09:30:00+01:00
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    // The length check above keeps every fixed index here and below in range; digitsAt() does no
    // bounds check of its own.
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
        text[16] != u':')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    int offsetSeconds = 0;
    if (text.size() == 20) {
        if (text[19] != u'Z')
            return std::nullopt;
    } else {
        const QChar sign = text[19];
        const int offsetHours = digitsAt(text, 20, 2);
        const int offsetMinutes = digitsAt(text, 23, 2);
        if ((sign != u'+' && sign != u'-') || text[22] != u':' || offsetHours < 0 ||
            offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        // The sign covers hours and minutes alike: "+01:00" gives 3600, so 09:30 becomes 08:30
        // UTC, and "-01:30" gives -5400.
        offsetSeconds = (offsetHours * 60 + offsetMinutes) * 60 * (sign == u'-' ? -1 : 1);
    }
    // digitsAt() only proves that there are digits, so month 13, February 30 or hour 24 get this
    // far and are refused by isValid().
    const QDate d(year, month, day);
    const QTime t(hour, minute, second);
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return QDateTime(d, t, QTimeZone(offsetSeconds)).toUTC();
}

} // namespace ISO8601
