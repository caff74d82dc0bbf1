#include "palette/PaletteText.h"

#include "store/TextFunctions.h"

#include <QChar>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace PaletteText {

namespace {

constexpr char16_t dottedCapitalI = 0x130; // lower-cases to "i" U+0307
constexpr char16_t kelvinSign = 0x212A;    // lower-cases to "k"

inline char16_t lowerAscii(char16_t c) {
    return unsigned(c) - u'A' < 26u ? char16_t(c + 32) : c;
}

inline bool lowersToAscii(char16_t c) {
    return c == dottedCapitalI || c == kelvinSign;
}

// Characters whose canonical composition is ASCII: the Greek question mark (";") and the
// Greek varia ("`"); the Kelvin sign too ("K"). With the two above, no other character's
// lower-cased composed form holds an ASCII unit.
inline bool composesToAscii(char16_t c) {
    return c == 0x37E || c == 0x1FEF || c == kelvinSign;
}

// ASCII without a carriage return: every code unit is a whole character (CR LF would be one)
// and lower-cases on its own, which is how the text functions cut such text too.
bool isSimple(QStringView text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x80 && c != u'\r'; });
}

// The lower-case form of a text code point by code point, with the position in it where
// each code point's form begins (and, last, the length). QString::toLower() maps each code
// point on its own, with the full mapping: the simple one but for U+0130.
struct Lowered {
    QString text;
    std::vector<qsizetype> loweredStart;  // per code point, then the lowered length
    std::vector<qsizetype> originalStart; // per code point, then the original length
};

Lowered lowered(QStringView line) {
    Lowered out;
    out.text.reserve(line.size() + 8);
    out.loweredStart.reserve(size_t(line.size()) + 1);
    out.originalStart.reserve(size_t(line.size()) + 1);
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n;) {
        out.originalStart.push_back(i);
        out.loweredStart.push_back(out.text.size());
        char32_t code = line[i].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(code) && i + 1 < n && line[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(line[i], line[i + 1]);
            width = 2;
        }
        if (code == dottedCapitalI) {
            out.text += QChar(u'i');
            out.text += QChar(char16_t(0x307));
        } else {
            const char32_t lower = QChar::toLower(code);
            if (QChar::requiresSurrogates(lower)) {
                out.text += QChar(QChar::highSurrogate(lower));
                out.text += QChar(QChar::lowSurrogate(lower));
            } else {
                out.text += QChar(char16_t(lower));
            }
        }
        i += width;
    }
    out.originalStart.push_back(n);
    out.loweredStart.push_back(out.text.size());
    return out;
}

// The index of the code point whose lowered form begins exactly at `position`.
std::optional<size_t> codePointAt(const std::vector<qsizetype>& starts, qsizetype position) {
    const auto found = std::lower_bound(starts.begin(), starts.end(), position);
    if (found == starts.end() || *found != position)
        return std::nullopt;
    return size_t(found - starts.begin());
}

template<class Distance> qsizetype editDistance(qsizetype n, qsizetype m, const Distance& equalAt) {
    std::array<qsizetype, 64> small{};
    std::vector<qsizetype> large;
    qsizetype* previous = small.data();
    if (2 * (m + 1) > qsizetype(small.size())) {
        large.resize(size_t(2 * (m + 1)));
        previous = large.data();
    }
    qsizetype* row = previous + m + 1;
    std::iota(previous, previous + m + 1, qsizetype(0));
    for (qsizetype i = 1; i <= n; ++i) {
        row[0] = i;
        for (qsizetype j = 1; j <= m; ++j) {
            const qsizetype substitution = previous[j - 1] + (equalAt(i - 1, j - 1) ? 0 : 1);
            row[j] = std::min({previous[j] + 1, row[j - 1] + 1, substitution});
        }
        std::swap(previous, row);
    }
    return previous[m];
}

} // namespace

bool isAsciiPattern(QStringView loweredPattern) {
    return !loweredPattern.isEmpty() &&
           std::all_of(loweredPattern.begin(), loweredPattern.end(), [](QChar c) {
               return c.unicode() < 0x80 && unsigned(c.unicode()) - u'A' >= 26u;
           });
}

qsizetype asciiFind(QStringView text, qsizetype from, QStringView pattern) {
    const char16_t* t = text.utf16();
    const qsizetype n = text.size();
    const char16_t* p = pattern.utf16();
    const qsizetype m = pattern.size();
    const qsizetype lastStart = n - m;
    const char16_t first = p[0];
    const char16_t firstUpper = unsigned(first) - u'a' < 26u ? char16_t(first - 32) : first;
    const auto matchesAt = [&](qsizetype at) {
        if (at > lastStart)
            return false;
        for (qsizetype k = 1; k < m; ++k) {
            if (lowerAscii(t[at + k]) != p[k])
                return false;
        }
        return true;
    };
    qsizetype i = std::max<qsizetype>(from, 0);
#if defined(__SSE2__)
    const __m128i wantFirst = _mm_set1_epi16(short(first));
    const __m128i wantUpper = _mm_set1_epi16(short(firstUpper));
    const __m128i wantDotted = _mm_set1_epi16(short(dottedCapitalI));
    const __m128i wantKelvin = _mm_set1_epi16(short(kelvinSign));
    for (; i + 8 <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(units, wantFirst), _mm_cmpeq_epi16(units, wantUpper)),
            _mm_or_si128(_mm_cmpeq_epi16(units, wantDotted), _mm_cmpeq_epi16(units, wantKelvin)));
        // Two mask bits per code unit.
        for (unsigned mask = unsigned(_mm_movemask_epi8(hits)); mask != 0;) {
            const int bit = __builtin_ctz(mask);
            mask &= ~(3u << bit);
            const qsizetype at = i + bit / 2;
            if (lowersToAscii(t[at]))
                return needsGeneralPath;
            if (matchesAt(at))
                return at;
        }
    }
#endif
    for (; i < n; ++i) {
        const char16_t c = t[i];
        if (c == first || c == firstUpper) {
            if (matchesAt(i))
                return i;
        } else if (lowersToAscii(c)) {
            return needsGeneralPath;
        }
    }
    return noMatch;
}

bool containsLowered(QStringView text, QStringView loweredPattern) {
    if (loweredPattern.isEmpty())
        return true;
    if (isAsciiPattern(loweredPattern)) {
        const qsizetype found = asciiFind(text, 0, loweredPattern);
        if (found != needsGeneralPath)
            return found >= 0;
    }
    return text.toString().toLower().contains(loweredPattern);
}

bool fuzzyMatchLowered(QStringView candidate, QStringView loweredPattern) {
    const qsizetype m = loweredPattern.size();
    if (m == 0)
        return true;
    const bool simplePattern = isSimple(loweredPattern);
    if (simplePattern) {
        // An ASCII pattern's characters can only be met, in the candidate's lower-cased and
        // composed form, by ASCII units or by the few characters that become ASCII there; so
        // without those, the pattern's units in order among the candidate's are necessary.
        const char16_t* p = loweredPattern.utf16();
        qsizetype cursor = 0;
        bool becomesAscii = false;
        for (QChar c : candidate) {
            const char16_t u = c.unicode();
            if (u >= 0x80 && (lowersToAscii(u) || composesToAscii(u))) {
                becomesAscii = true;
                break;
            }
            if (lowerAscii(u) == lowerAscii(p[cursor]) && ++cursor == m)
                break;
        }
        if (!becomesAscii && cursor < m)
            return false;
        if (isSimple(candidate))
            return true;
    }
    return fuzzyMatch(candidate.toString().toLower(), loweredPattern.toString());
}

qsizetype loweredDistance(QStringView text, QStringView loweredPattern) {
    if (!isSimple(text) || !isSimple(loweredPattern))
        return levenshteinDistance(text.toString().toLower(), loweredPattern.toString());
    const char16_t* t = text.utf16();
    const char16_t* p = loweredPattern.utf16();
    return editDistance(text.size(), loweredPattern.size(),
                        [&](qsizetype i, qsizetype j) { return lowerAscii(t[i]) == p[j]; });
}

bool onCharacterBoundaries(QStringView text, qsizetype start, qsizetype end) {
    const qsizetype n = text.size();
    if (start < 0 || end > n || start > end)
        return false;
    // Between two ASCII units there is always a boundary but inside CR LF.
    const auto plainAt = [&](qsizetype position) {
        if (position == 0 || position == n)
            return true;
        const char16_t before = text[position - 1].unicode();
        const char16_t after = text[position].unicode();
        return before < 0x80 && after < 0x80 && !(before == u'\r' && after == u'\n');
    };
    if (plainAt(start) && plainAt(end))
        return true;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.data(), n);
    graphemes.setPosition(start);
    if (!graphemes.isAtBoundary())
        return false;
    graphemes.setPosition(end);
    return graphemes.isAtBoundary();
}

LineMatch findLowered(QStringView line, QStringView loweredPattern) {
    if (loweredPattern.isEmpty())
        return {true, TextRange{0, 0}};
    if (isAsciiPattern(loweredPattern)) {
        const qsizetype found = asciiFind(line, 0, loweredPattern);
        if (found == noMatch)
            return {};
        if (found >= 0) {
            const qsizetype end = found + loweredPattern.size();
            if (!onCharacterBoundaries(line, found, end))
                return {true, std::nullopt};
            return {true, TextRange{found, loweredPattern.size()}};
        }
    }
    const Lowered lower = lowered(line);
    const qsizetype at = lower.text.indexOf(loweredPattern);
    if (at < 0)
        return {};
    const auto first = codePointAt(lower.loweredStart, at);
    const auto last = codePointAt(lower.loweredStart, at + loweredPattern.size());
    if (!first || !last)
        return {true, std::nullopt};
    const qsizetype start = lower.originalStart[*first];
    const qsizetype end = lower.originalStart[*last];
    if (!onCharacterBoundaries(line, start, end))
        return {true, std::nullopt};
    return {true, TextRange{start, end - start}};
}

std::optional<TextRange> highlightRange(QStringView text, QStringView loweredPattern) {
    const LineMatch match = findLowered(text, loweredPattern);
    if (!match.found)
        return std::nullopt;
    if (match.range)
        return match.range;
    const Lowered lower = lowered(text);
    const qsizetype at = lower.text.indexOf(loweredPattern);
    if (at < 0)
        return std::nullopt;
    // The code points whose lower-case forms hold the occurrence's first and last units.
    const auto containing = [&](qsizetype position) {
        const auto after =
            std::upper_bound(lower.loweredStart.begin(), lower.loweredStart.end(), position);
        return size_t(after - lower.loweredStart.begin()) - 1;
    };
    const size_t first = containing(at);
    const size_t last = containing(at + std::max<qsizetype>(loweredPattern.size(), 1) - 1);
    qsizetype start = lower.originalStart[first];
    qsizetype end = lower.originalStart[std::min(last + 1, lower.originalStart.size() - 1)];
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    graphemes.setPosition(start);
    if (!graphemes.isAtBoundary())
        start = std::max<qsizetype>(graphemes.toPreviousBoundary(), 0);
    graphemes.setPosition(end);
    if (!graphemes.isAtBoundary()) {
        const qsizetype next = graphemes.toNextBoundary();
        end = next < 0 ? text.size() : next;
    }
    return TextRange{start, end - start};
}

} // namespace PaletteText
