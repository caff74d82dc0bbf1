/*
 * Makes titles and bodies for new notes from a time, a typed query or a given text, and returns no
 * value when that query or text is only white space.
 */
#include "shell/NoteCreation.h"

#include "editor/MarkdownAutoFormat.h"
#include "editor/PasteTitle.h"

#include <QLocale>

namespace NoteCreation {

QString emptyNoteTitle(const QDateTime& now) {
    return QLocale().toString(now, QStringLiteral("yyyy-MM-dd HH.mm"));
}

std::optional<QString> paletteTitle(const QString& query) {
    const QString title = query.trimmed();
    if (title.isEmpty())
        return std::nullopt;
    return title;
}

// "Groceries" becomes "# Groceries" and a line break; the title is not trimmed here.
QString headingBody(const QString& title) {
    return QStringLiteral("# ") + title + QLatin1Char('\n');
}

std::optional<TitledText> fromText(const QString& text, const QDateTime& now) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return TitledText{PasteTitle::derive(text, now), MarkdownAutoFormat::format(text)};
}

} // namespace NoteCreation
