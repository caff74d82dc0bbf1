#include "cli/NoteSearch.h"

namespace NoteSearch {

namespace {

bool isAscii(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Whether ASCII `line` holds `needle` (lower-case ASCII) in any case: for ASCII on both sides
// the same answer as folding the line and searching it, without making the folded copy.
bool asciiContains(QStringView line, QStringView needle) {
    const qsizetype last = line.size() - needle.size();
    const char16_t first = needle[0].unicode();
    for (qsizetype at = 0; at <= last; ++at) {
        if (asciiLower(line[at].unicode()) != first)
            continue;
        qsizetype k = 1;
        while (k < needle.size() && asciiLower(line[at + k].unicode()) == needle[k].unicode())
            ++k;
        if (k == needle.size())
            return true;
    }
    return false;
}

} // namespace

QString folded(const QString& text) {
    QString lower = text.toLower();
    // ASCII text is its own NFC form; most bodies skip the normalisation pass.
    if (isAscii(lower))
        return lower;
    return lower.normalized(QString::NormalizationForm_C);
}

std::vector<NoteMatch> matches(const Note& note, const QString& query, int limit) {
    std::vector<NoteMatch> found;
    const QString needle = folded(query);
    if (needle.isEmpty())
        return found;
    if (folded(note.title).contains(needle))
        found.push_back({0, note.title});
    if (limit <= 0)
        return found;
    // Line by line: lower-casing and normalising never move a line feed, so a line of the
    // folded body is the folded line. An ASCII line is searched as it stands when the query is
    // ASCII too; any other line is folded on its own.
    const bool asciiNeedle = isAscii(needle);
    const QStringView text(note.content);
    qsizetype start = 0;
    int matched = 0;
    for (int line = 1; matched < limit; ++line) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const QStringView current = text.sliced(start, (end < 0 ? text.size() : end) - start);
        const bool hit = asciiNeedle && isAscii(current)
                             ? asciiContains(current, needle)
                             : folded(current.toString()).contains(needle);
        if (hit) {
            found.push_back({line, current.toString()});
            ++matched;
        }
        if (end < 0)
            break;
        start = end + 1;
    }
    return found;
}

} // namespace NoteSearch
