/*
 * Reads the two spellings of a reminder time, a span added to a start time and a wall-clock time
 * in a zone. Each function checks the text's form before doing arithmetic on it and returns
 * nothing at the first mismatch, so a caller gets either a complete date or none.
 */
#include "cli/ReminderWhen.h"

#include "store/DecimalText.h"

#include <cmath>

namespace ReminderWhen {

namespace {

// The last instant a four-digit year can name; a note file's dates have four-digit years.
const QDateTime latest(QDate(9999, 12, 31), QTime(23, 59, 59), QTimeZone::utc());

bool isDigits(QStringView text) {
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Expects text that isDigits has accepted; with at most four digits per field the int cannot
// overflow.
int number(QStringView digits) {
    int n = 0;
    for (const QChar c : digits)
        n = n * 10 + (c.unicode() - u'0');
    return n;
}

} // namespace

std::optional<QDateTime> relative(QStringView text, const QDateTime& from) {
    if (text.isEmpty())
        return std::nullopt;
    double secondsPerUnit = 0;
    switch (text.back().unicode()) {
    case u'm':
        secondsPerUnit = 60;
        break;
    case u'h':
        secondsPerUnit = 3600;
        break;
    case u'd':
        secondsPerUnit = 86400;
        break;
    case u'w':
        secondsPerUnit = 604800;
        break;
    default:
        return std::nullopt;
    }
    const std::optional<double> amount = DecimalText::parse(text.chopped(1));
    if (!amount || !std::isfinite(*amount) || !(*amount > 0))
        return std::nullopt;
    const double milliseconds = *amount * secondsPerUnit * 1000;
    const double room = double(from.msecsTo(latest));
    // Checking against the room left before the latest date also keeps llround within the range of
    // qint64. When `from` is already past that date the room is negative and every span is
    // refused. "1.5h" passes as 1.5 * 3600 * 1000 = 5400000 ms.
    if (!std::isfinite(milliseconds) || milliseconds > room)
        return std::nullopt;
    return from.addMSecs(qint64(std::llround(milliseconds)));
}

std::optional<QDateTime> absolute(QStringView text, const QTimeZone& timeZone) {
    QTimeZone zone = timeZone;
    if (text.endsWith(u'Z')) {
        text.chop(1);
        zone = QTimeZone::utc();
    }
    // yyyy-MM-ddTHH:mm(:ss), every field its full count of ASCII digits.
    if (text.size() != 16 && text.size() != 19)
        return std::nullopt;
    // Index 16 exists only in the 19-character form, so the second colon is tested only there.
    const bool seconds = text.size() == 19;
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
        (seconds && text[16] != u':'))
        return std::nullopt;
    const QStringView fields[] = {
        text.sliced(0, 4),  text.sliced(5, 2),  text.sliced(8, 2),
        text.sliced(11, 2), text.sliced(14, 2), seconds ? text.sliced(17, 2) : QStringView(u"00")};
    for (const QStringView field : fields) {
        if (!isDigits(field))
            return std::nullopt;
    }
    const QDate date(number(fields[0]), number(fields[1]), number(fields[2]));
    const QTime time(number(fields[3]), number(fields[4]), number(fields[5]));
    // The fields are so far known only to be digits; this rejects month 13, February 30 or hour
    // 24.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime result(date, time, zone);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

} // namespace ReminderWhen
