#pragma once

#include <QDateTime>
#include <QString>

// The title of a note made from pasted text, at most 50 characters: the host and path of a
// single web address, the title of a recognised code snippet, the first heading, the first
// meaningful line, or "Pasted " with the date and time.
namespace PasteTitle {

QString derive(const QString& text, const QDateTime& now);

} // namespace PasteTitle
