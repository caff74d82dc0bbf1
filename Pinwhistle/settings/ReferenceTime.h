#pragma once

#include "platform/Clock.h"

#include <QDateTime>

// The time base of every animated view: seconds since 2001-01-01 00:00:00 UTC, so that two
// views computing their phase from the same instant agree to the frame.
namespace ReferenceTime {

inline constexpr qint64 referenceEpochOffsetMs = 978307200000LL;

inline double seconds(const QDateTime& when) {
    return double(when.toMSecsSinceEpoch() - referenceEpochOffsetMs) / 1000.0;
}

inline double seconds(const Clock& clock) {
    return seconds(clock.now());
}

// The instant `t` seconds after the reference date, for tests that set a clock to a phase.
inline QDateTime dateTime(double t) {
    return QDateTime::fromMSecsSinceEpoch(referenceEpochOffsetMs + qint64(t * 1000.0 + 0.5),
                                          Qt::UTC);
}

} // namespace ReferenceTime
