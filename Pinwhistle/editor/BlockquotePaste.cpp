/*
 * Removes quote bars from pasted text in two passes: the first counts the quoted lines and gives
 * up on anything resembling a table, the second rebuilds the text.
 */
#include "editor/BlockquotePaste.h"

#include "editor/TextCharacters.h"

#include <QList>

namespace BlockquotePaste {

QString stripMarkers(const QString& text) {
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    qsizetype nonBlank = 0;
    qsizetype quoted = 0;
    for (QStringView line : lines) {
        if (TextCharacters::isBlank(line))
            continue;
        ++nonBlank;
        if (line.count(u'|') >= 2)
            return text;
        // Three quoted lines of four are enough (12 < 12 is false), two of three are not (8 < 9).
        if (line.startsWith(u"| ") || line == u"|")
            ++quoted;
    }
    // At least 0.75 of the non-blank lines, counted exactly.
    if (nonBlank == 0 || 4 * quoted < 3 * nonBlank)
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Breaks go between lines only, so the line count stays the same and a lone "|" becomes an
        // empty line.
        if (i > 0)
            result += u'\n';
        const QStringView line = lines[i];
        if (line.startsWith(u"| "))
            result += line.sliced(2);
        else if (line != u"|")
            result += line;
    }
    return result;
}

} // namespace BlockquotePaste
