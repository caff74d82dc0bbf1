#include "store/TextFunctions.h"

#include <QList>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Every character of a text as a view into its canonical composition. ASCII text without a
// carriage return is cut per code unit: each of its code units is a whole character.
struct Characters {
    QString text;
    std::vector<QStringView> list;
};

Characters characters(const QString& text) {
    Characters out;
    bool simple = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80 || c == u'\r') {
            simple = false;
            break;
        }
    }
    out.text = simple ? text : text.normalized(QString::NormalizationForm_C);
    const QStringView all(out.text);
    out.list.reserve(size_t(all.size()));
    if (simple) {
        for (qsizetype i = 0; i < all.size(); ++i)
            out.list.push_back(all.sliced(i, 1));
        return out;
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, out.text);
    qsizetype start = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        out.list.push_back(all.sliced(start, next - start));
        start = next;
    }
    return out;
}

} // namespace

bool fuzzyMatch(const QString& candidate, const QString& pattern) {
    const Characters p = characters(pattern.toLower());
    if (p.list.empty())
        return true;
    const Characters c = characters(candidate.toLower());
    size_t cursor = 0;
    for (QStringView character : c.list) {
        if (character == p.list[cursor] && ++cursor == p.list.size())
            return true;
    }
    return false;
}

qsizetype levenshteinDistance(const QString& a, const QString& b) {
    const Characters ca = characters(a);
    const Characters cb = characters(b);
    const std::vector<QStringView>& x = ca.list;
    const std::vector<QStringView>& y = cb.list;
    // Two rows of the table are enough: each row needs only the one before it.
    std::vector<qsizetype> previous(y.size() + 1);
    std::vector<qsizetype> row(y.size() + 1);
    std::iota(previous.begin(), previous.end(), 0);
    for (size_t i = 1; i <= x.size(); ++i) {
        row[0] = qsizetype(i);
        for (size_t j = 1; j <= y.size(); ++j) {
            const qsizetype substitution = previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
            row[j] = std::min({previous[j] + 1, row[j - 1] + 1, substitution});
        }
        std::swap(previous, row);
    }
    return previous[y.size()];
}

QString displayableNoteTitle(const QString& title) {
    // trimmed() removes exactly Zs, Zl, Zp, U+0009 to U+000D and U+0085.
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Untitled") : trimmed;
}

bool containsAlphanumeric(const QString& text) {
    for (char32_t code : text.toUcs4()) {
        if (QChar::isLetterOrNumber(code) || QChar::isMark(code))
            return true;
    }
    return false;
}
