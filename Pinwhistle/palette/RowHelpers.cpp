/*
 * Turns note data into the short strings of a palette row: a label, a one-line preview, an age and
 * a title with its match marked. The functions work from their arguments and keep nothing between
 * calls. The current time is passed in as well, so an age can be worked out for any moment.
 */
#include "palette/NoteRow.h"
#include "palette/SearchView.h"
#include "store/LineBreaks.h"
#include "store/TextFunctions.h"

#include <QStringList>
#include <QTextBoundaryFinder>
#include <QTimeZone>

QString SearchView::label(const Note& note) {
    QString colour = note.color.rawValue();
    // An empty colour name has no first character to write to.
    if (!colour.isEmpty())
        colour[0] = colour[0].toUpper();
    QStringList parts{colour + QStringLiteral(" note"), displayableNoteTitle(note.title)};
    if (note.isPinned)
        parts.append(QStringLiteral("pinned"));
    return parts.join(QStringLiteral(", "));
}

QString NoteRow::inlinePreview(const QStringList& lines) {
    const QString joined = lines.join(u' ');
    const QStringView trimmed = LineBreaks::trimmedOfSpacesAndTabs(joined);
    if (trimmed.size() <= previewLength)
        return trimmed.toString(); // no more units than characters wanted
    // Counts whole graphemes, so an emoji made of several UTF-16 units counts once and is never
    // cut in half. The finder reads the text in place, so the joined string must outlive it.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed.data(), trimmed.size());
    qsizetype end = 0;
    for (int count = 0; count < previewLength; ++count) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return trimmed.first(end).toString();
}

QString NoteRow::friendlyDate(const QDateTime& date, const QDateTime& now) {
    const qint64 n = date.secsTo(now); // whole seconds, towards zero
    // A date later than now gives a negative count and also ends here.
    if (n <= 59)
        return QStringLiteral("just now");
    if (n <= 3599)
        return QString::number(n / 60) + QStringLiteral(" min ago");
    const QDate today = now.date();
    // Both days are taken in the time zone of now. A note from 23:00 seen at 01:00 is two hours
    // old but reads "yesterday", not "2h ago".
    const QDate day = date.toTimeZone(now.timeZone()).date();
    if (day == today)
        return QString::number(n / 3600) + QStringLiteral("h ago");
    if (day == today.addDays(-1))
        return QStringLiteral("yesterday");
    // Each limit is one second short of the next unit: 604799 s still gives 6d, 604800 s gives 1w.
    // Months count 30 days and years 365, so the last step before a year reads 12mo.
    if (n <= 604799)
        return QString::number(n / 86400) + QStringLiteral("d ago");
    if (n <= 2591999)
        return QString::number(n / 604800) + QStringLiteral("w ago");
    if (n <= 31535999)
        return QString::number(n / 2592000) + QStringLiteral("mo ago");
    return QString::number(n / 31536000) + QStringLiteral("y ago");
}

std::optional<HighlightedText> NoteRow::highlightedTitle(const QString& title,
                                                         const std::optional<QString>& query) {
    if (!query)
        return std::nullopt;
    return HighlightedText::find(title, *query);
}
