#include "noteview/ReminderTime.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ReminderTime {

const std::array<Preset, 4>& presets() {
    static const std::array<Preset, 4> all{{
        {QStringLiteral("15m"), 900},
        {QStringLiteral("1h"), 3600},
        {QStringLiteral("3h"), 10800},
        {QStringLiteral("Tomorrow"), 0},
    }};
    return all;
}

QDateTime presetDate(const Preset& preset, const QDateTime& now) {
    if (preset.seconds == 0)
        return tomorrowAtNine(now);
    return now.addSecs(preset.seconds);
}

QDateTime tomorrowAtNine(const QDateTime& now) {
    const QDateTime local = now.toLocalTime();
    const QDateTime nine(local.date().addDays(1), QTime(9, 0), Qt::LocalTime);
    // A time that the local zone skips (a 09:00 lost to a clock change) is not a reminder.
    if (!nine.isValid() || nine.time() != QTime(9, 0))
        return now.addSecs(86400);
    return nine;
}

QDateTime truncatedToMinute(const QDateTime& date) {
    if (!date.isValid())
        return date;
    // The seconds as the local clock shows them, taken off the instant: right on both sides of
    // a clock change, where rebuilding the local time from its fields may land an hour off.
    const QDateTime local = date.toLocalTime();
    const QTime time = local.time();
    return local.addMSecs(-(qint64(time.second()) * 1000 + time.msec()));
}

} // namespace ReminderTime

namespace ReminderCountdown {

QString format(double seconds) {
    double whole = std::trunc(seconds);
    if (!std::isfinite(whole))
        whole = 0;
    constexpr double largest = double(std::numeric_limits<long long>::max() / 2);
    const long long s = (long long)std::clamp(whole, -largest, largest);
    const long long h = s / 3600;
    const long long m = (s % 3600) / 60;
    const long long r = s % 60;
    if (s < 3600 && s % 3600 < 60)
        return QStringLiteral("%1s").arg(r);
    if (s < 3600)
        return QStringLiteral("%1m %2s").arg(m).arg(r, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1h %2m %3s")
        .arg(h)
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(r, 2, 10, QLatin1Char('0'));
}

} // namespace ReminderCountdown
