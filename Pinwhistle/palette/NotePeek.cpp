/*
 * Takes short glimpses out of a note's body. linesOf() splits it into views at line feeds; lead()
 * and neighbours() pick lines from these and shorten them with cut(). The views point into the
 * body, which has to outlive them, while the results are strings of their own.
 */
#include "palette/NotePeek.h"

#include "store/LineBreaks.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace NotePeek {

namespace {

QList<QStringView> linesOf(const QString& content) {
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < content.size(); ++i) {
        if (content[i] == u'\n') {
            lines.append(QStringView(content).sliced(start, i - start));
            start = i + 1;
        }
    }
    // What follows the last line feed is a line too: an empty body has one empty line, and "a\n"
    // has two. The list is therefore never empty.
    lines.append(QStringView(content).sliced(start));
    return lines;
}

bool isBlank(QStringView line) {
    return LineBreaks::trimmedOfSpacesAndTabs(line).isEmpty();
}

} // namespace

QString cut(QStringView line) {
    const QStringView trimmed = LineBreaks::trimmedOfSpacesAndTabs(line);
    if (trimmed.size() <= lineLength)
        return trimmed.toString(); // no more characters than code units
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed.data(), trimmed.size());
    qsizetype end = 0;
    int count = 0;
    for (; count < lineLength; ++count) {
        const qsizetype next = graphemes.toNextBoundary();
        // The boundary at the very end is not counted: a text of exactly 100 characters stops with
        // count at 99 and is returned whole, while one of 101 reaches 100 and is cut.
        if (next < 0 || next >= trimmed.size())
            break;
        end = next;
    }
    if (count < lineLength)
        return trimmed.toString(); // lineLength characters or fewer after all
    return LineBreaks::trimmedOfSpacesAndTabs(trimmed.first(end)).toString() + QChar(u'…');
}

QStringList lead(const QString& content, int maxLines) {
    maxLines = std::max(maxLines, 1);
    QStringList out;
    for (const QStringView line : linesOf(content)) {
        const QStringView trimmed = LineBreaks::trimmedOfSpacesAndTabs(line);
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        out.append(cut(trimmed));
        if (out.size() == maxLines)
            break;
    }
    return out;
}

std::pair<QStringList, QStringList> neighbours(const QString& content, int lineNumber, int radius) {
    const QList<QStringView> lines = linesOf(content);
    const qsizetype index = qsizetype(lineNumber) - 1;
    if (index < 0 || index >= lines.size())
        return {};
    QStringList before;
    for (qsizetype i = index - 1; i >= 0 && before.size() < radius; --i) {
        if (!isBlank(lines[i]))
            before.append(cut(lines[i]));
    }
    std::reverse(before.begin(), before.end());
    QStringList after;
    for (qsizetype i = index + 1; i < lines.size() && after.size() < radius; ++i) {
        if (!isBlank(lines[i]))
            after.append(cut(lines[i]));
    }
    return {before, after};
}

} // namespace NotePeek
