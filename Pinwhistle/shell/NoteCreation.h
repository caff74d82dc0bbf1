#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The pure parts of making a note from the menu, the palette, a hotkey or a URL: titles and
// bodies. The app delegate asks the store to create the note and shows it.
namespace NoteCreation {

// An empty note's title: the date and time in the user's locale, "yyyy-MM-dd HH.mm".
QString emptyNoteTitle(const QDateTime& now);

// A title typed in the palette, without white space and line breaks at either end; none when
// nothing is left.
std::optional<QString> paletteTitle(const QString& query);
// The body of a note made from a title: its heading line.
QString headingBody(const QString& title);

struct TitledText {
    QString title;
    QString body;
};
// A note made from pasted or dropped text: its title and tidied Markdown body, both from the
// text as given; none when the text is only white space and line breaks.
std::optional<TitledText> fromText(const QString& text, const QDateTime& now);

} // namespace NoteCreation
