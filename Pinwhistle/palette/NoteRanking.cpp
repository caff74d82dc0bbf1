#include "palette/PaletteText.h"
#include "palette/SearchState.h"
#include "platform/Parallel.h"
#include "store/LineBreaks.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

qint64 millis(const QDateTime& date) {
    // A date the store could not read counts as the earliest.
    return date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

struct Ranked {
    int score = 0;
    qint64 date = 0; // modification (query) or creation (no query)
    qsizetype index = 0;
};

// Stable order by score, then the later date, of the first rowLimit entries: the index
// breaks every remaining tie, so a partial sort gives what a stable sort would.
QList<Note> firstRanked(std::vector<Ranked>& ranked, const QList<Note>& notes) {
    const auto better = [](const Ranked& a, const Ranked& b) {
        if (a.score != b.score)
            return a.score < b.score;
        if (a.date != b.date)
            return a.date > b.date;
        return a.index < b.index;
    };
    const auto end =
        ranked.begin() + std::min<qsizetype>(qsizetype(ranked.size()), SearchState::rowLimit);
    std::partial_sort(ranked.begin(), end, ranked.end(), better);
    QList<Note> out;
    out.reserve(end - ranked.begin());
    for (auto it = ranked.begin(); it != end; ++it)
        out.append(notes[it->index]);
    return out;
}

bool isHeadingLine(QStringView line) {
    return LineBreaks::trimmedOfSpacesAndTabs(line).startsWith(u'#');
}

void addResult(QList<GrepResult>& out, const Note& note, int lineNumber, QStringView line,
               std::optional<TextRange> range) {
    out.append(GrepResult{QUuid::createUuid(), note, lineNumber, line.toString(), range});
}

// Line by line, as the rule reads.
void grepEachLine(const Note& note, QStringView pattern, QList<GrepResult>& out) {
    const QStringView body(note.content);
    qsizetype start = 0;
    for (int lineNumber = 1;; ++lineNumber) {
        const qsizetype newline = body.indexOf(u'\n', start);
        const qsizetype end = newline < 0 ? body.size() : newline;
        const QStringView line = body.sliced(start, end - start);
        if (!isHeadingLine(line)) {
            const PaletteText::LineMatch match = PaletteText::findLowered(line, pattern);
            if (match.found)
                addResult(out, note, lineNumber, line, match.range);
        }
        if (newline < 0)
            return;
        start = newline + 1;
    }
}

// The same for an ASCII pattern, looking only at the lines the scan of the whole body finds
// it in (the pattern holds no line feed, so no occurrence spans two lines).
void grepScanning(const Note& note, QStringView pattern, QList<GrepResult>& out) {
    const QStringView body(note.content);
    const qsizetype before = out.size();
    qsizetype lineStart = 0;
    int lineNumber = 1;
    for (qsizetype from = 0;;) {
        const qsizetype at = PaletteText::asciiFind(body, from, pattern);
        if (at == PaletteText::noMatch)
            return;
        if (at == PaletteText::needsGeneralPath) {
            out.resize(before);
            grepEachLine(note, pattern, out);
            return;
        }
        for (qsizetype newline = body.indexOf(u'\n', lineStart); newline >= 0 && newline < at;
             newline = body.indexOf(u'\n', lineStart)) {
            lineStart = newline + 1;
            ++lineNumber;
        }
        const qsizetype newline = body.indexOf(u'\n', at);
        const qsizetype lineEnd = newline < 0 ? body.size() : newline;
        const QStringView line = body.sliced(lineStart, lineEnd - lineStart);
        if (!isHeadingLine(line)) {
            const qsizetype start = at - lineStart;
            const qsizetype end = start + pattern.size();
            addResult(out, note, lineNumber, line,
                      PaletteText::onCharacterBoundaries(line, start, end)
                          ? std::optional<TextRange>(TextRange{start, pattern.size()})
                          : std::nullopt);
        }
        if (newline < 0)
            return;
        from = lineStart = newline + 1;
        ++lineNumber;
    }
}

} // namespace

std::optional<int> SearchState::score(const Note& note, const QString& pattern) {
    if (PaletteText::containsLowered(note.title, pattern))
        return 0;
    // The edit distance only for titles that hold the pattern's characters in order.
    if (PaletteText::fuzzyMatchLowered(note.title, pattern))
        return int(std::min<qsizetype>(PaletteText::loweredDistance(note.title, pattern), 49));
    for (const QString& tag : note.tags) {
        if (PaletteText::fuzzyMatchLowered(tag, pattern))
            return 50;
    }
    if (PaletteText::containsLowered(note.content, pattern))
        return 100;
    return std::nullopt;
}

QList<Note> SearchState::rankedNotes(const QList<Note>& notes, const QString& query) {
    std::vector<Ranked> ranked;
    ranked.reserve(size_t(notes.size()));
    if (query.isEmpty()) {
        for (qsizetype i = 0; i < notes.size(); ++i)
            ranked.push_back({0, millis(notes[i].createdAt), i});
        return firstRanked(ranked, notes);
    }
    const QString pattern = query.toLower();
    // Ranking a large vault is the heaviest step of a keystroke on the main thread (most
    // notes reach their body): a few threads share it.
    constexpr qsizetype sharedFrom = 2000;
    constexpr std::size_t threads = 4;
    std::vector<int> scores(size_t(notes.size()), -1);
    const auto grade = [&](std::size_t i) {
        scores[i] = score(notes[qsizetype(i)], pattern).value_or(-1);
    };
    if (notes.size() >= sharedFrom) {
        Parallel::forEachIndex(scores.size(), grade, Parallel::FileTable::shared, threads);
    } else {
        for (std::size_t i = 0; i < scores.size(); ++i)
            grade(i);
    }
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (scores[size_t(i)] >= 0)
            ranked.push_back({scores[size_t(i)], millis(notes[i].modifiedAt), i});
    }
    return firstRanked(ranked, notes);
}

QList<GrepResult> SearchState::grepMatches(const QString& query, const QList<Note>& notes) {
    QList<GrepResult> out;
    const QString pattern = query.toLower();
    // No line holds a line feed.
    if (pattern.isEmpty() || pattern.contains(u'\n'))
        return out;
    const bool scanning = PaletteText::isAsciiPattern(pattern);
    for (const Note& note : notes) {
        if (scanning)
            grepScanning(note, pattern, out);
        else
            grepEachLine(note, pattern, out);
    }
    return out;
}
