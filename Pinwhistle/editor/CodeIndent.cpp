#include "editor/CodeIndent.h"

#include "editor/TextCharacters.h"

#include <QStringList>

namespace CodeIndent {

QString indent(const QString& text) {
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        if (!TextCharacters::isBlank(line))
            line.prepend(QStringLiteral("  "));
    }
    return lines.join(u'\n');
}

QString outdent(const QString& text) {
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        if (line.startsWith(u'\t'))
            line.remove(0, 1);
        else if (line.startsWith(QStringLiteral("  ")))
            line.remove(0, 2);
        else if (line.startsWith(u' '))
            line.remove(0, 1);
    }
    return lines.join(u'\n');
}

} // namespace CodeIndent
