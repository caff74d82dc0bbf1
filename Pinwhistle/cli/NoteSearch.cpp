#include "cli/NoteSearch.h"

namespace NoteSearch {

namespace {

bool isAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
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

    const QString body = folded(note.content);
    if (limit <= 0 || !body.contains(needle))
        return found;
    // Walk the original and the folded body line by line together.
    const QString& text = note.content;
    qsizetype start = 0;
    qsizetype foldedStart = 0;
    int matched = 0;
    for (int line = 1; matched < limit; ++line) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype foldedEnd = body.indexOf(QLatin1Char('\n'), foldedStart);
        const QStringView foldedLine =
            QStringView(body).mid(foldedStart, foldedEnd < 0 ? -1 : foldedEnd - foldedStart);
        if (foldedLine.contains(needle)) {
            found.push_back({line, text.mid(start, end < 0 ? -1 : end - start)});
            ++matched;
        }
        if (end < 0 || foldedEnd < 0)
            break;
        start = end + 1;
        foldedStart = foldedEnd + 1;
    }
    return found;
}

} // namespace NoteSearch
