#pragma once

// The palette's ranking and body search written out plainly from their rules over the shared
// text functions, slowly and with no fast path: what the palette's own functions must give
// exactly. Used by the tests and by the benchmark's check on its generated vault.

#include "editor/TextRange.h"
#include "store/Note.h"
#include "store/TextFunctions.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>
#include <vector>

namespace ReferenceRanking {

inline QString trimmedBlanks(const QString& text) {
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

inline std::optional<int> score(const Note& note, const QString& pattern) {
    const QString title = note.title.toLower();
    if (title.contains(pattern))
        return 0;
    if (fuzzyMatch(title, pattern))
        return int(std::min<qsizetype>(levenshteinDistance(title, pattern), 49));
    for (const QString& tag : note.tags) {
        if (fuzzyMatch(tag.toLower(), pattern))
            return 50;
    }
    if (note.content.toLower().contains(pattern))
        return 100;
    return std::nullopt;
}

// Stable sorts of the whole list, the first 100 kept.
inline QList<Note> ranked(const QList<Note>& notes, const QString& query) {
    struct Entry {
        int score;
        Note note;
    };
    std::vector<Entry> entries;
    for (const Note& note : notes) {
        if (query.isEmpty())
            entries.push_back({0, note});
        else if (const std::optional<int> s = score(note, query.toLower()))
            entries.push_back({*s, note});
    }
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (query.isEmpty())
            return a.note.createdAt > b.note.createdAt;
        if (a.score != b.score)
            return a.score < b.score;
        return a.note.modifiedAt > b.note.modifiedAt;
    });
    QList<Note> out;
    for (size_t i = 0; i < entries.size() && i < 100; ++i)
        out.append(entries[i].note);
    return out;
}

struct Line {
    QString filename;
    int lineNumber = 0;
    QString lineContent;
    std::optional<TextRange> matchRange;
    bool operator==(const Line&) const = default;
};

// The first occurrence in the lower-cased line, carried back by lower-casing each code point
// on its own; absent when an end falls inside one code point's lower-case form or off a
// grapheme boundary.
inline std::optional<std::optional<TextRange>> findInLine(const QString& line,
                                                          const QString& lowered) {
    QString lower;
    std::vector<qsizetype> loweredAt;
    std::vector<qsizetype> originalAt;
    const QList<uint> codes = line.toUcs4();
    qsizetype position = 0;
    for (uint code : codes) {
        const char32_t c = code;
        loweredAt.push_back(lower.size());
        originalAt.push_back(position);
        lower += QString::fromUcs4(&c, 1).toLower();
        position += QChar::requiresSurrogates(code) ? 2 : 1;
    }
    loweredAt.push_back(lower.size());
    originalAt.push_back(position);
    if (lower != line.toLower())
        return std::nullopt; // never: lower-casing is code point by code point
    const qsizetype at = lower.indexOf(lowered);
    if (at < 0)
        return std::nullopt;
    const auto first = std::find(loweredAt.begin(), loweredAt.end(), at);
    const auto last = std::find(loweredAt.begin(), loweredAt.end(), at + lowered.size());
    if (first == loweredAt.end() || last == loweredAt.end())
        return std::optional<TextRange>();
    const qsizetype start = originalAt[size_t(first - loweredAt.begin())];
    const qsizetype end = originalAt[size_t(last - loweredAt.begin())];
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    graphemes.setPosition(start);
    const bool startsOnBoundary = graphemes.isAtBoundary();
    graphemes.setPosition(end);
    if (!startsOnBoundary || !graphemes.isAtBoundary())
        return std::optional<TextRange>();
    return std::optional<TextRange>(TextRange{start, end - start});
}

inline std::vector<Line> grep(const QString& query, const QList<Note>& notes) {
    std::vector<Line> out;
    if (query.isEmpty())
        return out;
    const QString lowered = query.toLower();
    for (const Note& note : notes) {
        const QStringList lines = note.content.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (trimmedBlanks(lines[i]).startsWith(u'#'))
                continue;
            if (const auto found = findInLine(lines[i], lowered))
                out.push_back({note.filename, int(i + 1), lines[i], *found});
        }
    }
    return out;
}

} // namespace ReferenceRanking
