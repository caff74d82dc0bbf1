#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

// The internet date-time form of note files: "2026-03-01T09:30:00Z".
namespace ISO8601 {

// In UTC with whole seconds (a fraction is dropped) and "Z".
QString string(const QDateTime& date);

// Reads exactly "YYYY-MM-DDTHH:MM:SS" followed by "Z" or "+HH:MM" / "-HH:MM", with a real
// calendar date and time; nothing looser (no fraction, no missing zone, no spaces, no
// lower-case letters). The result is in UTC.
std::optional<QDateTime> date(QStringView text);

} // namespace ISO8601
