/*
 * Builds the spoken text of shortcuts and rows from the strings passed in, keeping no state. A
 * shortcut is cut into grapheme clusters, each is looked up in a glyph table, and the words found
 * are joined with the runs of plain text between them. The command row's label puts that result
 * after the name, while the grep row's label is joined from its own parts.
 */
#include "palette/PaletteAccessibility.h"

#include "store/LineBreaks.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace PaletteAccessibility {

namespace {

std::optional<QString> modifierWord(QStringView character) {
    static const struct {
        char16_t glyph;
        const char* word;
    } words[] = {
        {u'⌘', "Command"},    {u'⌥', "Option"},     {u'⌃', "Control"},        {u'⇧', "Shift"},
        {u'⇪', "Caps Lock"},  {u'⌫', "Delete"},     {u'⌦', "Forward Delete"}, {u'↩', "Return"},
        {u'⎋', "Escape"},     {u'⇥', "Tab"},        {u'⇤', "Back Tab"},       {u'↑', "Up Arrow"},
        {u'↓', "Down Arrow"}, {u'←', "Left Arrow"}, {u'→', "Right Arrow"},
    };
    // A cluster of more than one UTF-16 unit, such as a glyph with a variation selector, matches
    // nothing here and stays in the plain run.
    if (character.size() != 1)
        return std::nullopt;
    for (const auto& entry : words) {
        if (character[0] == QChar(entry.glyph))
            return QString::fromLatin1(entry.word);
    }
    return std::nullopt;
}

} // namespace

QString spokenShortcut(const QString& shortcut) {
    QStringList words;
    QString run;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, shortcut);
    qsizetype start = 0;
    // The finder returns -1 past the end, which stops the loop.
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        const QStringView character = QStringView(shortcut).sliced(start, next - start);
        start = next;
        if (const std::optional<QString> word = modifierWord(character)) {
            // The run goes out before the glyph's word to keep the typed order: "A⌘" gives "A
            // Command".
            if (!run.isEmpty())
                words.append(std::exchange(run, QString()));
            words.append(*word);
        } else {
            run += character;
        }
    }
    if (!run.isEmpty())
        words.append(run);
    return words.join(u' ');
}

QString commandRowLabel(const QString& name, const std::optional<QString>& shortcut) {
    if (!shortcut || shortcut->isEmpty())
        return name;
    return name + QStringLiteral(", ") + spokenShortcut(*shortcut);
}

QString grepRowLabel(const QString& noteTitle, int lineNumber, const QString& line) {
    return noteTitle + QStringLiteral(", line ") + QString::number(lineNumber) +
           QStringLiteral(", ") + LineBreaks::trimmedOfSpacesAndTabs(line).toString();
}

} // namespace PaletteAccessibility
