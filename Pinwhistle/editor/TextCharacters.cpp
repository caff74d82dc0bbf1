#include "editor/TextCharacters.h"

#include "store/LineBreaks.h"

#include <QTextBoundaryFinder>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace TextCharacters {
namespace {

bool isSimpleBeyondASCII(QChar c);

// A unit that can never join the unit before or after it into one character when that unit is
// simple too: so two adjacent simple units always have a boundary between them. Not simple:
// CR (of CR LF), surrogates (emoji, regional indicators), marks and the other extending or
// spacing characters, format characters (ZWJ, prepended marks), Hangul syllables and jamo.

// Printable ASCII, the tab and the line feed.
constexpr std::array<bool, 128> simpleASCII = [] {
    std::array<bool, 128> table{};
    for (std::size_t u = 0x20; u < 0x7F; ++u)
        table[u] = true;
    table['\t'] = table['\n'] = true;
    return table;
}();

inline bool isSimpleASCII(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x80 && simpleASCII[u];
}

inline bool isSimple(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= 0x20 && u < 0x7F) || u == u'\t' || u == u'\n';
    return isSimpleBeyondASCII(c);
}

bool isSimpleBeyondASCII(QChar c) {
    const char16_t u = c.unicode();
    if (c.isSurrogate() || c.isMark())
        return false;
    if ((u >= 0x1100 && u <= 0x11FF) || (u >= 0xA960 && u <= 0xA97F) ||
        (u >= 0xAC00 && u <= 0xD7FF))
        return false;
    switch (u) {
    case 0x0D4E: // a prepended letter
    case 0x0E33: // Thai and Lao vowels that attach as spacing marks
    case 0x0EB3:
    case 0xFF9E: // halfwidth voicing marks that extend
    case 0xFF9F:
        return false;
    default:
        return c.category() != QChar::Other_Format;
    }
}

// The end of the stretch from `start` (a boundary) to the next certain boundary: the first
// place where two simple units meet.
qsizetype stretchEnd(QStringView text, qsizetype start) {
    qsizetype end = start + 1;
    while (end < text.size() && !(isSimple(text[end - 1]) && isSimple(text[end])))
        ++end;
    return end;
}

} // namespace

bool isHorizontalWhitespace(QChar c) {
    return LineBreaks::isSpaceOrTab(c);
}

bool isLineBreak(QChar c) {
    return LineBreaks::isLineBreak(c);
}

bool isPatternSpace(QChar c) {
    const char16_t u = c.unicode();
    switch (u) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x180E:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return u >= 0x2000 && u <= 0x200A;
    }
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
    return LineBreaks::trimmedOfSpacesAndTabs(text);
}

bool isBlank(QStringView text) {
    return trimmedHorizontal(text).isEmpty();
}

bool isBoundary(QStringView text, qsizetype position) {
    if (position <= 0 || position >= text.size())
        return true;
    if (isSimple(text[position - 1]) && isSimple(text[position]))
        return true;
    // Break rules look one unit ahead and back to the last certain boundary at most.
    qsizetype start = position - 1;
    while (start > 0 && !(isSimple(text[start - 1]) && isSimple(text[start])))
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
    const qsizetype size = text.size();
    qsizetype characters = 0;
    qsizetype start = 0; // a boundary
    while (start < size) {
        // A simple unit before another is a character of its own: most text is such units.
        const qsizetype run = start;
        while (start + 1 < size && isSimpleASCII(text[start]) && isSimpleASCII(text[start + 1]))
            ++start;
        characters += start - run;
        if (start + 1 < size && isSimpleASCII(text[start]) && isSimple(text[start + 1])) {
            ++characters;
            ++start;
            continue;
        }
        if (start >= size)
            break;
        const qsizetype end = stretchEnd(text, start);
        if (end - start == 1) {
            ++characters;
        } else {
            const QString stretch = text.sliced(start, end - start).toString();
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stretch);
            while (finder.toNextBoundary() != -1)
                ++characters;
        }
        start = end;
    }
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
    qsizetype seen = 0;
    qsizetype start = 0;
    while (start < text.size() && seen < characters) {
        const qsizetype end = stretchEnd(text, start);
        if (end - start == 1) {
            ++seen;
            start = end;
            continue;
        }
        const QString stretch = text.sliced(start, end - start).toString();
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stretch);
        qsizetype boundary = 0;
        while (seen < characters && (boundary = finder.toNextBoundary()) != -1) {
            ++seen;
            if (seen == characters)
                return start + boundary;
        }
        start = end;
    }
    return start;
}

bool isWellFormed(QStringView text) {
    const qsizetype size = text.size();
    // Most texts hold no surrogate at all: a pass over four units at a time says so. A unit
    // is a surrogate when its top five bits are 11011.
    const char16_t* units = reinterpret_cast<const char16_t*>(text.data());
    qsizetype i = 0;
    bool any = false;
    for (; i + 4 <= size && !any; i += 4) {
        std::uint64_t block;
        std::memcpy(&block, units + i, sizeof block);
        const std::uint64_t x = (block & 0xF800F800F800F800ULL) ^ 0xD800D800D800D800ULL;
        any = ((x - 0x0001000100010001ULL) & ~x & 0x8000800080008000ULL) != 0;
    }
    for (; i < size && !any; ++i)
        any = (units[i] & 0xF800) == 0xD800;
    if (!any)
        return true;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate())
            continue;
        if (!c.isHighSurrogate() || i + 1 >= size || !text[i + 1].isLowSurrogate())
            return false;
        ++i;
    }
    return true;
}

} // namespace TextCharacters
