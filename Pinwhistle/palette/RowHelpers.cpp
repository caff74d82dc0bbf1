#include "palette/NoteRow.h"
#include "palette/PixelGhost.h"
#include "palette/SearchView.h"
#include "store/LineBreaks.h"
#include "store/TextFunctions.h"

#include <QStringList>
#include <QTextBoundaryFinder>

QString SearchView::label(const Note& note) {
    QString colour = note.color.rawValue();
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

QImage PixelGhost::inverted(const QImage& image) {
    if (image.isNull())
        return image;
    QImage copy = image;
    // Premultiplied pixels are inverted in their straight form and their alpha kept.
    copy.invertPixels(QImage::InvertRgb);
    return copy;
}
