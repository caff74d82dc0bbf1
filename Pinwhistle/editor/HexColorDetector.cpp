#include "editor/HexColorDetector.h"

#include "editor/MarkdownRegex.h"
#include "editor/PlainURLDetector.h"

#include <algorithm>
#include <optional>

namespace HexColorDetector {
namespace {

bool isDecimalDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Three or four digits pass only with a letter and either a decimal digit or one repeated
// letter: "#123" reads as an issue number, "#add" and "#abc" as words.
bool isColorLike(QStringView digits) {
    if (digits.size() == 6 || digits.size() == 8)
        return true;
    bool hasLetter = false;
    bool hasDecimal = false;
    for (QChar c : digits) {
        if (isDecimalDigit(c))
            hasDecimal = true;
        else
            hasLetter = true;
    }
    if (!hasLetter)
        return false;
    if (hasDecimal)
        return true;
    const QChar first = digits[0].toLower();
    for (QChar c : digits) {
        if (c.toLower() != first)
            return false;
    }
    return true;
}

std::optional<QColor> color(QStringView digits) {
    QString expanded;
    if (digits.size() == 3 || digits.size() == 4) {
        for (QChar c : digits)
            expanded += QString(2, c);
    } else {
        expanded = digits.toString();
    }
    if (expanded.size() == 6)
        expanded += QStringLiteral("FF");
    if (expanded.size() != 8)
        return std::nullopt;
    bool ok = false;
    const uint value = expanded.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor(int((value >> 24) & 0xFF), int((value >> 16) & 0xFF), int((value >> 8) & 0xFF),
                  int(value & 0xFF));
}

void appendWholeMatches(const QRegularExpression* expression, const QString& text,
                        std::vector<TextRange>& ranges) {
    for (const QRegularExpressionMatch& match : MarkdownRegex::matchAll(expression, text))
        ranges.push_back(TextRange{match.capturedStart(), match.capturedLength()});
}

// Answers whether a range overlaps any of a set of ranges, in logarithmic time.
class Exclusions {
public:
    explicit Exclusions(std::vector<TextRange> ranges)
        : m_ranges(std::move(ranges)) {
        std::sort(m_ranges.begin(), m_ranges.end(),
                  [](const TextRange& a, const TextRange& b) { return a.location < b.location; });
        qsizetype furthest = 0;
        for (const TextRange& range : m_ranges) {
            furthest = std::max(furthest, range.end());
            m_furthestEnd.push_back(furthest);
        }
    }

    // Overlap means an intersection longer than 0.
    bool overlaps(const TextRange& range) const {
        const auto after =
            std::lower_bound(m_ranges.begin(), m_ranges.end(), range.end(),
                             [](const TextRange& r, qsizetype end) { return r.location < end; });
        const auto count = after - m_ranges.begin();
        return count > 0 && range.length > 0 && m_furthestEnd[count - 1] > range.location;
    }

private:
    std::vector<TextRange> m_ranges;
    std::vector<qsizetype> m_furthestEnd; // the largest end among the first i + 1 ranges
};

} // namespace

const QRegularExpression* regex() {
    static const MarkdownRegex::CachedExpression expression(
        uR"((?<![\w&/#])#([0-9A-Fa-f]{8}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{3,4})(?!\w))");
    return expression.get();
}

std::vector<Match> matches(const QString& text) {
    std::vector<Match> found;
    const std::vector<QRegularExpressionMatch> candidates = MarkdownRegex::matchAll(regex(), text);
    if (candidates.empty())
        return found;

    std::vector<TextRange> ranges = PlainURLDetector::matches(text);
    appendWholeMatches(MarkdownRegex::fencedBody(), text, ranges);
    appendWholeMatches(MarkdownRegex::link(), text, ranges);
    const Exclusions excluded(std::move(ranges));

    for (const QRegularExpressionMatch& candidate : candidates) {
        const TextRange range{candidate.capturedStart(), candidate.capturedLength()};
        if (excluded.overlaps(range))
            continue;
        const QStringView digits = candidate.capturedView(1);
        if (!isColorLike(digits))
            continue;
        if (const std::optional<QColor> value = color(digits))
            found.push_back(Match{range, candidate.captured(), *value});
    }
    return found;
}

} // namespace HexColorDetector
