/*
 * Turns Markdown text into style runs, line by line, without changing the text. styleText() gives
 * each line the fence state the previous line ended with, which is how a fenced block spans lines.
 * styleLine() paints one line onto a LineCanvas in layers, from line markers through emphasis,
 * code and links to hex colours; later layers override earlier ones, so their order is part of the
 * result. PassContext holds what needs the whole text: the caret, the last fence and the cached
 * comment ranges. Painting uses whole-text positions, while the finished runs and task brackets
 * count from the line's start.
 */
#include "editor/MarkdownStyler.h"

#include "editor/CaretLine.h"
#include "editor/ColorFormats.h"
#include "editor/HexColorDetector.h"
#include "editor/LineMarker.h"
#include "editor/MarkdownRegex.h"
#include "editor/SyntaxTokens.h"
#include "editor/TextCharacters.h"

#include <QRegularExpressionMatchIterator>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace MarkdownStyler {
namespace {

const QString fence = QStringLiteral("```");

bool intersectsAny(const TextRange& range, const std::vector<TextRange>& ranges) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const TextRange& r) { return range.intersectionLength(r) > 0; });
}

// The result is relative to the searched string. For a match on a single line, the caller must add
// the line's start before painting with it.
TextRange matchRange(const QRegularExpressionMatch& match, int group = 0) {
    return {match.capturedStart(group), match.capturedLength(group)};
}

// The styles of one line while they are being built: each step sets some attributes on some
// characters, later steps overriding earlier ones, as the whole-text pass does.
class LineCanvas {
public:
    LineCanvas(qsizetype lineStart, qsizetype length)
        : m_start(lineStart)
        , m_chars(std::size_t(length)) {}

    // Clips the range to the line, so callers may pass one that spills over. On a line of 5
    // characters starting at 10, the range {8, 4} touches only cells 0 and 1.
    template<typename Apply> void set(TextRange range, Apply apply) {
        const qsizetype from = std::max(range.location, m_start);
        const qsizetype to = std::min(range.end(), m_start + qsizetype(m_chars.size()));
        for (qsizetype i = from; i < to; ++i)
            apply(m_chars[std::size_t(i - m_start)]);
    }
    // Sets the size step together with the role: a call without one resets the step to 0, even on
    // characters a heading had enlarged.
    void font(TextRange range, FontRole role, int sizeDelta = 0) {
        set(range, [&](CharStyle& s) {
            s.font = role;
            s.sizeDelta = std::int8_t(sizeDelta);
        });
    }
    void ink(TextRange range, InkRole role) {
        set(range, [&](CharStyle& s) { s.ink = role; });
    }
    void kern(qsizetype position, float value) {
        set({position, 1}, [&](CharStyle& s) { s.kern = value; });
    }

    // Joins equal neighbours into one run and leaves base-styled stretches out. Cells styled A, A,
    // base, B give the runs {0, 2} and {3, 1}.
    std::vector<Run> runs() const {
        std::vector<Run> result;
        for (std::size_t i = 0; i < m_chars.size();) {
            std::size_t j = i + 1;
            while (j < m_chars.size() && m_chars[j] == m_chars[i])
                ++j;
            if (!m_chars[i].isBase())
                result.push_back({qsizetype(i), qsizetype(j - i), m_chars[i]});
            i = j;
        }
        return result;
    }

private:
    qsizetype m_start;
    std::vector<CharStyle> m_chars;
};

// The parts of one line that fenced blocks cover, found as the fence expression would find
// them over the whole text: the first three backticks after a fence's line close it; a fence
// opens only when a line follows and three backticks come after that line.
struct FenceScan {
    std::vector<TextRange> covered; // whole-block parts: fences and code
    std::vector<TextRange> code;
    std::vector<TextRange> fenceParts; // opening backticks with their info, closing backticks
    // Filled only when the line begins inside a block. The opening line adds nothing here, as its
    // code starts on the next line.
    std::vector<std::pair<qsizetype, QString>> openBlocks; // content start, language
    // Also true when the line itself begins with an opening fence, so that line gets no marker
    // styling either.
    bool startsInFence = false;
    LineState end;
};

// Walks the line from fence to fence, starting in the state the previous line left. A line can
// close one block and open another, but an opening fence ends the walk because the rest of the
// line is its info text.
FenceScan scanFences(PassContext& pass, qsizetype lineStart, qsizetype length,
                     const LineState& begin) {
    const QString& text = pass.text();
    const qsizetype lineEnd = lineStart + length;
    FenceScan scan;
    LineState state = begin;
    qsizetype at = lineStart;
    scan.startsInFence = begin.inFence;
    while (at <= lineEnd) {
        // Only this line is searched: what lies beyond it is the next line's business.
        const qsizetype found = QStringView(text).mid(at, lineEnd - at).indexOf(fence);
        const qsizetype next = found < 0 ? -1 : at + found;
        if (state.inFence) {
            const qsizetype close = next;
            // Without a closing fence the rest of the line is code and the state passes on
            // unchanged. An empty line in a block still records an empty code range here.
            if (close < 0 || close + 3 > lineEnd) {
                scan.code.push_back({at, lineEnd - at});
                scan.covered.push_back({at, lineEnd - at});
                scan.openBlocks.emplace_back(state.contentStart, state.language);
                break;
            }
            scan.code.push_back({at, close - at});
            scan.fenceParts.push_back({close, 3});
            scan.covered.push_back({at, close + 3 - at});
            scan.openBlocks.emplace_back(state.contentStart, state.language);
            // The block is over, but text after the closing backticks may open another, so the
            // scan goes on behind them.
            state = LineState();
            at = close + 3;
            continue;
        }
        const qsizetype open = next;
        const bool lineFollows = lineEnd < text.size();
        // An opening fence counts only if a later line holds another one; otherwise it stays
        // ordinary text. In "```\nab" the last fence is at 0 and the line ends at 3, so no block
        // opens.
        if (open < 0 || open + 3 > lineEnd || !lineFollows || pass.lastFence() <= lineEnd)
            break;
        if (open == lineStart)
            scan.startsInFence = true;
        const QStringView info = QStringView(text).mid(open + 3, lineEnd - open - 3);
        state.inFence = true;
        state.language = TextCharacters::trimmedHorizontal(info).toString();
        // Skips the line break. For "```cpp" at position 0 the line ends at 6 and the content
        // starts at 7. This position also identifies the block in blockComments().
        state.contentStart = lineEnd + 1;
        scan.fenceParts.push_back({open, lineEnd - open});
        scan.covered.push_back({open, lineEnd - open});
        break;
    }
    scan.end = state;
    return scan;
}

// The line is looked up in the whole text, so the range must be in whole-text positions.
bool onCaretLine(PassContext& pass, TextRange range) {
    const TextRange line = lineRangeAround(pass.text(), range);
    return CaretLine::contains(pass.caret(), line, pass.text());
}

InkRole syntaxInk(bool onCaret) {
    return onCaret ? InkRole::dim : InkRole::faint;
}

// Rule: three or more of one of "-", "*", "_" and nothing else but surrounding whitespace.
bool isRule(QStringView line) {
    // Only the ends are trimmed, so "- - -" is no rule: its inner spaces fail the comparison
    // below.
    const QStringView t = TextCharacters::trimmedHorizontal(line);
    if (t.size() < 3)
        return false;
    const QChar first = t[0];
    if (first != u'-' && first != u'*' && first != u'_')
        return false;
    return std::all_of(t.begin(), t.end(), [&](QChar c) { return c == first; });
}

// Styles a line by its leading marker: heading, task, quote or list. It runs before the other
// layers, so emphasis, code and links can override what it sets.
void linePass(LineCanvas& canvas, LineStyle& style, PassContext& pass, qsizetype pos,
              qsizetype len) {
    const QString line = pass.text().mid(pos, len);
    const qsizetype caret = pass.caret();
    // Both ends count, so a caret just before the line break is still on this line.
    const bool caretHere = pos <= caret && caret <= pos + len;
    const InkRole markerInk = syntaxInk(caretHere);
    const LineMarker::Parts parts = LineMarker::split(line);
    const qsizetype lead = parts.leading.size();
    const qsizetype s = pos + lead;
    const std::optional<QString>& marker = parts.marker;
    const qsizetype markerLength = marker ? marker->size() : 0;

    if (marker) {
        if (const auto level = LineMarker::headingLevel(*marker)) {
            // Indexed by level minus one, so the level must be 1 to 6. Levels 4 to 6 are bold
            // without being larger.
            static constexpr int deltas[] = {4, 2, 1, 0, 0, 0};
            canvas.font({pos, len}, FontRole::bold, deltas[*level - 1]);
            canvas.ink({s, markerLength}, markerInk);
        }
    }
    // Tested before the return for lines without a marker, since a rule need not have one.
    if (isRule(line))
        canvas.ink({pos, len}, caretHere ? InkRole::dim : InkRole::clear);
    if (!marker)
        return;

    const bool ticked = *marker == u"- [x] " || *marker == u"- [X] ";
    if (ticked || *marker == u"- [ ] ") {
        // The length of the text after the six-character task marker. A line of 10 characters with
        // 2 of indentation leaves 10 - 2 - 6 = 2; zero means there is nothing to strike.
        const qsizetype c = len - lead - 6;
        if (ticked && c > 0) {
            canvas.set({s + 6, c}, [](CharStyle& st) {
                st.strike = true;
                st.ink = InkRole::dim;
            });
        }
        canvas.ink({s, 6}, markerInk);
        if (pass.text().size() >= s + 5)
            canvas.font({s + 2, 3}, FontRole::monoSystem);
    } else if (*marker == u"> ") {
        canvas.ink({s, 2}, caretHere ? InkRole::dim : InkRole::clear);
        const qsizetype q = len - lead - 2;
        if (q > 0) {
            canvas.set({s + 2, q}, [](CharStyle& st) {
                st.font = FontRole::italic;
                st.sizeDelta = 0;
                st.ink = InkRole::quote;
            });
        }
    }
    // Comes after the task branch, so where a task marker also counts as a list marker, this dim
    // ink replaces the one set there.
    if (LineMarker::isListMarker(*marker))
        canvas.ink({pos, lead + markerLength}, InkRole::dim);
    // Headings get no hanging indent; the other markers keep their indentation and marker text as
    // the prefix.
    if (!marker->startsWith(u'#'))
        style.hangingIndentPrefix = parts.leading + *marker;
}

} // namespace

// Falls back to 12 for sizes that round to zero or less, reach 1000, or are not a number, as NaN
// fails both comparisons. 13.5 gives 14 and 0.4 gives 12.
int bodySize(double editorFontSize) {
    const double rounded = std::round(editorFontSize);
    return rounded > 0 && rounded < 1000 ? int(rounded) : 12;
}

// Rounds before adding the fixed 7, so the result is a whole number: a line height of 16.6 gives
// 19 + 7 = 26.
double swatchKern(double lineHeight) {
    return std::round(lineHeight + 2) + 4 + 3;
}

// Never below 11, however small the font: size 8 gives 11 and size 14 gives 15.
double linkKern(int bodySize) {
    return std::max(bodySize, 10) + 1;
}

// The last fence is searched for once, so each line can tell by one comparison whether a later
// fence exists. It is -1 in a text without fences, which keeps every block from opening.
PassContext::PassContext(const QString& text, qsizetype caret, Settings settings)
    : m_text(text)
    , m_caret(caret)
    , m_settings(settings)
    , m_lastFence(text.lastIndexOf(fence)) {}

// Finds the comments of a whole block at the first line that asks and caches them, so a long block
// is not tokenised again for each of its lines. The content start is enough as a key: within one
// pass it belongs to one opening line and so to one language.
const std::vector<TextRange>& PassContext::blockComments(qsizetype contentStart,
                                                         const QString& language) {
    auto found = m_comments.find(contentStart);
    if (found != m_comments.end())
        return found->second;
    std::vector<TextRange> ranges;
    const qsizetype close = m_text.indexOf(fence, contentStart);
    // A missing closing fence gives -1, and the empty result is cached like any other.
    if (close >= contentStart) {
        const QString code = m_text.mid(contentStart, close - contentStart);
        std::optional<QString> name;
        if (!language.isEmpty())
            name = language;
        for (TextRange r : SyntaxTokens::commentRanges(code, name)) {
            // The tokeniser sees only the block's code, so its ranges are moved to whole-text
            // positions: with content starting at 7, a comment at 3 lands at 10.
            r.location += contentStart;
            ranges.push_back(r);
        }
    }
    return m_comments.emplace(contentStart, std::move(ranges)).first->second;
}

// Widens a range to the full lines it touches, including the last one's line break. In "ab\ncd"
// the range {1, 0} becomes {0, 3}. Locations outside the text are clamped.
TextRange lineRangeAround(const QString& text, TextRange range) {
    const qsizetype n = text.size();
    qsizetype start = std::clamp<qsizetype>(range.location, 0, n);
    while (start > 0 && !endsLine(text[start - 1]))
        --start;
    // "\r\n" is one break: a position between its two units belongs to the line it ends.
    if (start > 0 && start < n && text[start - 1] == u'\r' && text[start] == u'\n') {
        --start;
        while (start > 0 && !endsLine(text[start - 1]))
            --start;
    }
    // Looks at the last character inside the range, not the position after it, so a range that
    // ends with a line break does not pull in the next line.
    qsizetype last =
        std::clamp<qsizetype>(range.length > 0 ? range.end() - 1 : range.location, 0, n);
    qsizetype end = last;
    while (end < n && !endsLine(text[end]))
        ++end;
    if (end < n) {
        if (text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            end += 2;
        else
            end += 1;
    }
    return {start, std::max(end, start) - start};
}

// Styles the line of `len` characters at `pos`, its "\n" excluded. `begin` must be the `end` of
// the line before, or a default state for the first line; a wrong one would style code as prose or
// the reverse.
LineStyle styleLine(PassContext& pass, qsizetype pos, qsizetype len, const LineState& begin) {
    const QString& text = pass.text();
    const Settings& settings = pass.settings();
    LineStyle style;
    LineCanvas canvas(pos, len);
    const FenceScan fences = scanFences(pass, pos, len, begin);
    style.end = fences.end;
    const QString line = text.mid(pos, len);
    const auto inLine = [&](const QRegularExpressionMatch& m, int group = 0) {
        TextRange r = matchRange(m, group);
        r.location += pos;
        return r;
    };
    // Each expression needs a character the line may not hold; one look at the line tells
    // which expressions can match at all.
    bool has[128] = {};
    // Spares the colour search on lines where "#" is only a heading mark: "#fff" sets it, "#
    // Title" does not.
    bool hexDigitAfterHash = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        if (c < 128)
            has[c] = true;
        if (c == u'#' && i + 1 < line.size()) {
            const char16_t next = line[i + 1].unicode();
            hexDigitAfterHash = hexDigitAfterHash || (next < 128 && std::isxdigit(int(next)));
        }
    }
    // `needed` must be an ASCII character that every match contains, because a line without it is
    // never searched.
    const auto matches = [&](const QRegularExpression* expression, char16_t needed) {
        if (!has[needed])
            return std::vector<QRegularExpressionMatch>();
        return MarkdownRegex::matchAll(expression, line);
    };

    // Code is code: a line that starts inside a fenced block gets no line styling.
    if (!fences.startsInFence)
        linePass(canvas, style, pass, pos, len);

    // Ranges the emphasis leaves alone: fenced code, inline code and link addresses.
    std::vector<TextRange> excluded = fences.covered;
    // Kept for later: the code font is painted after the emphasis, and links are checked against
    // these ranges.
    std::vector<QRegularExpressionMatch> inlineCode;
    for (const QRegularExpressionMatch& m : matches(MarkdownRegex::inlineCode(), u'`')) {
        if (!intersectsAny(inLine(m), fences.covered)) {
            inlineCode.push_back(m);
            excluded.push_back(inLine(m));
        }
    }
    // Excluding the address also stops emphasis that wraps the whole link, such as "**[a](b)**",
    // since that match overlaps the address.
    const std::vector<QRegularExpressionMatch> links = matches(MarkdownRegex::link(), u'(');
    for (const QRegularExpressionMatch& m : links)
        excluded.push_back(inLine(m, 2));

    // Delimiter dimming reads positions in the whole text.
    const auto shiftedDim = [&](const QRegularExpressionMatch& m) {
        const TextRange whole = inLine(m);
        const TextRange inner = inLine(m, 1);
        const InkRole ink = syntaxInk(onCaretLine(pass, whole));
        // Inks only the delimiters on either side of group 1. For "**ab**" at 10 these are 10 to
        // 11 and 14 to 15.
        canvas.ink({whole.location, inner.location - whole.location}, ink);
        canvas.ink({inner.end(), whole.end() - inner.end()}, ink);
    };
    const auto fontEmphasis = [&](const QRegularExpression* expression, FontRole role,
                                  char16_t needed) {
        for (const QRegularExpressionMatch& m : matches(expression, needed)) {
            if (intersectsAny(inLine(m), excluded))
                continue;
            canvas.font(inLine(m, 1), role);
            shiftedDim(m);
        }
    };
    // A later call replaces the font role and does not combine it: in "**a *b* c**" the b ends up
    // italic, not bold italic.
    fontEmphasis(MarkdownRegex::boldItalic(), FontRole::boldItalic, u'*');
    fontEmphasis(MarkdownRegex::bold(), FontRole::bold, u'*');
    fontEmphasis(MarkdownRegex::italic(), FontRole::italic, u'*');
    fontEmphasis(MarkdownRegex::underscoreBold(), FontRole::bold, u'_');
    fontEmphasis(MarkdownRegex::underscoreItalic(), FontRole::italic, u'_');
    for (const QRegularExpressionMatch& m : matches(MarkdownRegex::strikethrough(), u'~')) {
        if (intersectsAny(inLine(m), excluded))
            continue;
        // Leaves the font alone, so bold text inside a strikethrough stays bold.
        canvas.set(inLine(m, 1), [](CharStyle& s) {
            s.strike = true;
            s.ink = InkRole::dim;
        });
        shiftedDim(m);
    }

    // Fenced code: the code font, fences dim or faint by the caret, comments dim.
    for (const TextRange& code : fences.code)
        canvas.font(code, FontRole::code);
    for (const TextRange& part : fences.fenceParts)
        canvas.ink(part, syntaxInk(onCaretLine(pass, {part.location, 0})));
    for (const auto& [contentStart, language] : fences.openBlocks) {
        // Comments of the whole block are offered to every line; the canvas keeps the part on this
        // one. Only the ink changes, so the code font set above stays.
        for (const TextRange& comment : pass.blockComments(contentStart, language))
            canvas.ink(comment, InkRole::dim);
    }

    for (const QRegularExpressionMatch& m : inlineCode) {
        const TextRange whole = inLine(m);
        canvas.font(inLine(m, 1), FontRole::code);
        const InkRole ink = syntaxInk(onCaretLine(pass, whole));
        canvas.ink({whole.location, 1}, ink);
        canvas.ink({whole.end() - 1, 1}, ink);
    }

    // Links: off the caret line only the text shows, with room for the badge before it. A
    // link inside code is code.
    const float hiddenKern = float(linkKern(settings.bodySize));
    for (const QRegularExpressionMatch& m : links) {
        const TextRange whole = inLine(m);
        if (intersectsAny(whole, fences.covered) ||
            std::any_of(inlineCode.begin(), inlineCode.end(), [&](const auto& code) {
                return whole.intersectionLength(inLine(code)) > 0;
            }))
            continue;
        const TextRange label = inLine(m, 1);
        // Returns the label to body text, undoing emphasis, heading size or quote style painted
        // there earlier.
        canvas.set(label, [](CharStyle& s) {
            s.ink = InkRole::ink;
            s.font = FontRole::body;
            s.sizeDelta = 0;
        });
        // Everything from "]" to ")". For "[ab](cd)" at 10 the label is {11, 2}, the tail {13, 5}
        // and the last character is at 17.
        const TextRange tail{label.end(), whole.end() - label.end()};
        const qsizetype last = whole.end() - 1;
        if (onCaretLine(pass, whole)) {
            canvas.ink({whole.location, 1}, InkRole::dim);
            canvas.ink(tail, InkRole::dim);
            canvas.kern(whole.location, 0);
            if (whole.location > 0)
                canvas.kern(whole.location - 1, 0);
            canvas.kern(last, 0);
        } else {
            // The characters stay in the text, so positions do not shift; a tiny font and clear
            // ink make them take up little room and show nothing.
            const auto hide = [](CharStyle& s) {
                s.font = FontRole::tiny;
                s.sizeDelta = 0;
                s.ink = InkRole::clear;
            };
            canvas.set({whole.location, 1}, hide);
            canvas.kern(whole.location, hiddenKern);
            canvas.set(tail, hide);
            // When another link ends right before this one, the 4 replaces the 3 that link put on
            // its last character. At a line's start the position belongs to the previous line and
            // the canvas drops it.
            if (whole.location > 0)
                canvas.kern(whole.location - 1, 4);
            if (text.size() >= whole.end())
                canvas.kern(last, 3);
        }
    }

    // Hex colours: a tooltip and room for the swatch after the literal.
    const std::vector<HexColorDetector::Match> hexes = hexDigitAfterHash
                                                           ? HexColorDetector::matches(line)
                                                           : std::vector<HexColorDetector::Match>();
    for (const HexColorDetector::Match& hex : hexes) {
        TextRange range = hex.range;
        range.location += pos;
        // Only fenced code is skipped, so a colour in inline code still gets its swatch.
        if (intersectsAny(range, fences.covered))
            continue;
        canvas.kern(range.end() - 1, float(settings.swatchKern));
        const ColorFormats formats(hex.hex, hex.color);
        style.tooltips.push_back(
            formats.rgb + u'\n' + formats.hsl +
            QStringLiteral("\nClick the swatch to copy, right-click for more formats"));
        // Characters carry a 16-bit index into the line's tooltip list. The cap keeps it from
        // overflowing; colours past it share entry 32767.
        const auto tip = std::int16_t(std::min<std::size_t>(style.tooltips.size() - 1, 32767));
        canvas.set(range, [&](CharStyle& s) { s.tooltip = tip; });
        if (range.location > 0 && text[range.location - 1] != u'\n')
            canvas.kern(range.location - 1, 4);
    }

    // Task brackets, hidden by the view off the caret; inside code they are code.
    for (const QRegularExpressionMatch& m : matches(MarkdownRegex::checkbox(), u'[')) {
        // Not shifted by `pos`: in "- [ ] a" the bracket range is {2, 3} wherever the line stands.
        if (!intersectsAny(inLine(m), fences.covered))
            style.taskBrackets.push_back(matchRange(m, 1));
    }
    style.runs = canvas.runs();
    return style;
}

// Gives one style per "\n"-separated line, in order, but an empty list when the text is empty or
// longer than the limit, so callers must not assume that each line has an entry.
std::vector<LineStyle> styleText(const QString& text, qsizetype caret, Settings settings) {
    std::vector<LineStyle> lines;
    if (text.isEmpty() || text.size() > styledLengthLimit)
        return lines;
    PassContext pass(text, caret, settings);
    LineState state;
    qsizetype pos = 0;
    // The comparison includes the end of the text, so "a\n" gives two lines, the second one empty.
    while (pos <= text.size()) {
        qsizetype end = text.indexOf(u'\n', pos);
        if (end < 0)
            end = text.size();
        lines.push_back(styleLine(pass, pos, end - pos, state));
        state = lines.back().end;
        pos = end + 1;
    }
    return lines;
}

} // namespace MarkdownStyler
