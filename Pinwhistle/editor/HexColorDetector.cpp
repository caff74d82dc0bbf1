#include "editor/HexColorDetector.h"

#include "editor/MarkdownRegex.h"
#include "editor/PlainURLDetector.h"
#include "editor/TextCharacters.h"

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

bool isHexDigit(char16_t u) {
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool isASCIIWord(char16_t u) {
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
           u == u'_';
}

// The matches of the hex pattern over a well-formed text, found by a scan: a "#" after no word
// character, "&", "/" or "#", then a run of 3, 4, 6 or 8 hex digits that no word character
// follows. Where a neighbour is not ASCII, the pattern itself judges it as a word character.
struct Candidate {
    TextRange range;
    QStringView digits;
};

std::vector<Candidate> candidates(const QRegularExpression& pattern, QStringView text) {
    std::vector<Candidate> found;
    const qsizetype size = text.size();
    for (qsizetype hash = text.indexOf(u'#'); hash >= 0; hash = text.indexOf(u'#', hash + 1)) {
        qsizetype end = hash + 1;
        while (end < size && end - hash <= 9 && isHexDigit(text[end].unicode()))
            ++end;
        const qsizetype digits = end - hash - 1;
        if (digits != 3 && digits != 4 && digits != 6 && digits != 8)
            continue;
        const char16_t before = hash > 0 ? text[hash - 1].unicode() : u' ';
        const char16_t after = end < size ? text[end].unicode() : u' ';
        if (before >= 0x80 || after >= 0x80) {
            const QRegularExpressionMatch m =
                pattern.match(text, hash, QRegularExpression::NormalMatch,
                              QRegularExpression::AnchorAtOffsetMatchOption |
                                  QRegularExpression::DontCheckSubjectStringMatchOption);
            if (m.hasMatch())
                found.push_back(
                    Candidate{TextRange{m.capturedStart(), m.capturedLength()}, m.capturedView(1)});
            continue;
        }
        if (isASCIIWord(before) || before == u'&' || before == u'/' || before == u'#' ||
            isASCIIWord(after))
            continue;
        found.push_back(Candidate{TextRange{hash, end - hash}, text.sliced(hash + 1, digits)});
    }
    return found;
}

// The whole matches of the fenced-body expression: "```", the rest of its line, and the code up
// to the next "```".
void appendFencedBodies(QStringView text, std::vector<TextRange>& ranges) {
    qsizetype from = 0;
    while ((from = text.indexOf(u"```", from)) >= 0) {
        const qsizetype lineFeed = text.indexOf(u'\n', from + 3);
        if (lineFeed < 0)
            return;
        const qsizetype close = text.indexOf(u"```", lineFeed + 1);
        if (close < 0)
            return; // no later fence finds a close either
        ranges.push_back(TextRange{from, close + 3 - from});
        from = close + 3;
    }
}

// The whole matches of the Markdown-link expression in one line: from a "[", the first "]("
// after at least one character, then the first ")" after at least one more.
void appendLinks(QStringView line, qsizetype offset, std::vector<TextRange>& ranges) {
    const qsizetype size = line.size();
    for (qsizetype open = line.indexOf(u'['); open >= 0;) {
        const qsizetype middle = line.indexOf(u"](", open + 2);
        if (middle < 0)
            return; // no later "[" finds one either
        const qsizetype close = line.indexOf(u')', middle + 3);
        if (close < 0 || middle + 3 > size)
            return; // every later target runs to the same line end
        ranges.push_back(TextRange{offset + open, close + 1 - open});
        open = line.indexOf(u'[', close + 1);
    }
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
    const QRegularExpression* pattern = regex();
    // The pattern finds nothing in a text with a broken surrogate pair.
    if (!pattern || !TextCharacters::isWellFormed(text))
        return found;
    const std::vector<Candidate> literals = candidates(*pattern, text);
    if (literals.empty())
        return found;

    // Bare web addresses and Markdown links lie within one line: only the lines of the literals
    // are searched for them. Fenced code spans lines.
    std::vector<TextRange> ranges;
    if (MarkdownRegex::fencedBody())
        appendFencedBodies(text, ranges);
    qsizetype lineStart = -1;
    qsizetype lineEnd = -1;
    for (const Candidate& literal : literals) {
        if (literal.range.location < lineEnd)
            continue;
        lineStart = literal.range.location;
        while (lineStart > 0 && !TextCharacters::isLineBreak(text[lineStart - 1]))
            --lineStart;
        lineEnd = literal.range.location;
        while (lineEnd < text.size() && !TextCharacters::isLineBreak(text[lineEnd]))
            ++lineEnd;
        const QStringView line = QStringView(text).sliced(lineStart, lineEnd - lineStart);
        for (const TextRange& url : PlainURLDetector::matches(line))
            ranges.push_back(TextRange{lineStart + url.location, url.length});
        if (MarkdownRegex::link())
            appendLinks(line, lineStart, ranges);
    }
    const Exclusions excluded(std::move(ranges));

    for (const Candidate& literal : literals) {
        if (excluded.overlaps(literal.range) || !isColorLike(literal.digits))
            continue;
        if (const std::optional<QColor> value = color(literal.digits))
            found.push_back(Match{
                literal.range, text.sliced(literal.range.location, literal.range.length), *value});
    }
    return found;
}

} // namespace HexColorDetector
