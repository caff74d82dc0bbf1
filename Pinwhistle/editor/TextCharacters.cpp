#include "editor/TextCharacters.h"

#include <QTextBoundaryFinder>

namespace TextCharacters {
namespace {

// A unit that always stands alone after a boundary and before one when the unit before it is
// plain ASCII too: printable ASCII and the tab (no CR LF pair, no prepended mark, no accent).
bool isSimple(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x20 && u < 0x7F) || u == u'\t';
}

} // namespace

bool isHorizontalWhitespace(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QStringView leadingSpacesAndTabs(QStringView text) {
    qsizetype n = 0;
    while (n < text.size() && isSpaceOrTab(text[n]))
        ++n;
    return text.first(n);
}

QStringView trimmedSpacesAndTabs(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QStringView trimmedHorizontal(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalWhitespace(text[begin]))
        ++begin;
    while (end > begin && isHorizontalWhitespace(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool isBlank(QStringView text) {
    return trimmedHorizontal(text).isEmpty();
}

bool isBoundary(QStringView text, qsizetype position) {
    if (position <= 0 || position >= text.size())
        return true;
    if (isSimple(text[position - 1]) && isSimple(text[position]))
        return true;
    // Break rules look one unit ahead and back to the last control at most (every line break
    // is one), so the line around the position decides.
    qsizetype start = position - 1;
    while (start > 0 && !isLineBreak(text[start - 1]))
        --start;
    const qsizetype end = std::min(text.size(), position + 2);
    const QString window = text.sliced(start, end - start).toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(position - start);
    return finder.isAtBoundary();
}

bool hasPrefix(QStringView text, QStringView prefix) {
    return text.startsWith(prefix) && isBoundary(text, prefix.size());
}

qsizetype count(QStringView text) {
    bool simple = true;
    for (QChar c : text) {
        if (!isSimple(c) && c != u'\n') {
            simple = false;
            break;
        }
    }
    if (simple)
        return text.size();
    const QString copy = text.toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, copy);
    qsizetype characters = 0;
    while (finder.toNextBoundary() != -1)
        ++characters;
    return characters;
}

char32_t codePointAt(QStringView text, qsizetype position) {
    const QChar c = text[position];
    if (c.isHighSurrogate() && position + 1 < text.size() && text[position + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[position + 1]);
    return c.unicode();
}

qsizetype codePointLength(QStringView text, qsizetype position) {
    return QChar::requiresSurrogates(codePointAt(text, position)) ? 2 : 1;
}

qsizetype lengthOfFirst(QStringView text, qsizetype characters) {
    if (characters <= 0)
        return 0;
    const QString copy = text.toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, copy);
    qsizetype seen = 0;
    qsizetype position = 0;
    while (seen < characters) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text.size();
        position = next;
        ++seen;
    }
    return position;
}

} // namespace TextCharacters
