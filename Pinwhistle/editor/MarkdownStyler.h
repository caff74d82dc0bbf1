#pragma once

#include "editor/TextRange.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// The live Markdown styling as a pure engine: the styles of one line (split at "\n") from the
// line, the state the previous line left open (a fenced code block) and a few facts about the
// whole text. Every construct the styling knows lies within one line, except fenced blocks and
// the comments inside them, which the pass context answers from the whole text.
//
// Equal begin state, equal line and equal facts give equal styles and equal end state; the
// text view stops restyling on that. Styling every line in order from the default state is the
// whole-text pass.
namespace MarkdownStyler {

// Texts longer than this get only the base style.
inline constexpr qsizetype styledLengthLimit = 200000;

enum class FontRole : std::uint8_t {
    body,       // the editor font at B
    bold,       // the editor font's bold face at B + sizeDelta
    italic,     // at B
    boldItalic, // at B
    code,       // the code font at B - 1, medium weight
    monoSystem, // the monospaced system font at B (task brackets)
    tiny,       // the system font at 0.01 points: collapses hidden syntax
};

enum class InkRole : std::uint8_t {
    ink,   // the note's ink
    dim,   // alpha 0.35: syntax on the caret line
    faint, // alpha 0.15: syntax elsewhere
    quote, // alpha 0.85
    clear, // hidden
};

struct CharStyle {
    FontRole font = FontRole::body;
    std::int8_t sizeDelta = 0; // headings: +4, +2, +1 or 0 over B
    InkRole ink = InkRole::ink;
    bool strike = false;
    float kern = 0;            // extra advance after the character, in points
    std::int16_t tooltip = -1; // index into LineStyle::tooltips

    bool operator==(const CharStyle&) const = default;
    bool isBase() const { return *this == CharStyle(); }
};

// Characters of a line with one style; offsets from the line's start.
struct Run {
    qsizetype start = 0;
    qsizetype length = 0;
    CharStyle style;
    bool operator==(const Run&) const = default;
};

// What a line leaves open for the next one.
struct LineState {
    bool inFence = false;
    QString language;            // the open fence's info text, trimmed of horizontal whitespace
    qsizetype contentStart = -1; // where the open block's code starts; a position, not compared

    bool operator==(const LineState& other) const {
        return inFence == other.inFence && language == other.language;
    }
};

struct LineStyle {
    std::vector<Run> runs; // base-style characters are left out
    // Leading whitespace and marker of a list, task or quote line: wrapped lines are indented
    // by its width in the body font. None for headings and plain lines.
    std::optional<QString> hangingIndentPrefix;
    // The bracket parts of task markers, hidden while the caret is not inside them.
    std::vector<TextRange> taskBrackets; // offsets from the line's start
    std::vector<QString> tooltips;
    LineState end;

    bool operator==(const LineStyle& other) const {
        return runs == other.runs && hangingIndentPrefix == other.hangingIndentPrefix &&
               taskBrackets == other.taskBrackets && tooltips == other.tooltips && end == other.end;
    }
};

struct Settings {
    int bodySize = 12;
    double swatchKern = 23; // room after a hex literal: (line height + 2) rounded, + 4 + 3
};

// B: "editorFontSize" rounded half away from zero, 12 when that is not above 0.
int bodySize(double editorFontSize);
// The room for a colour swatch after a hex literal, from the body font's line height.
double swatchKern(double lineHeight);
// The hidden "[" of a link makes room for the badge: max(B, 10) + 1.
double linkKern(int bodySize);

// The facts about the whole text that one pass shares among its lines. It keeps a reference
// to the text, which must outlive it.
class PassContext {
public:
    PassContext(const QString& text, qsizetype caret, Settings settings);

    const QString& text() const { return m_text; }
    qsizetype caret() const { return m_caret; }
    const Settings& settings() const { return m_settings; }
    // Where the last "```" of the text starts, or -1: a fence opens only when three backticks
    // follow its line.
    qsizetype lastFence() const { return m_lastFence; }
    // The comments of the block whose code starts at `contentStart`, as positions in the text.
    const std::vector<TextRange>& blockComments(qsizetype contentStart, const QString& language);

private:
    const QString& m_text;
    qsizetype m_caret;
    Settings m_settings;
    qsizetype m_lastFence;
    std::map<qsizetype, std::vector<TextRange>> m_comments;
};

// The styles of the line at `lineStart` of `lineLength` UTF-16 units (its "\n" excluded).
LineStyle styleLine(PassContext& pass, qsizetype lineStart, qsizetype lineLength,
                    const LineState& begin);

// The whole text, line by line; for a text longer than the limit, nothing.
std::vector<LineStyle> styleText(const QString& text, qsizetype caret, Settings settings);

// NSString-style line range around a range: from the start of the line holding its first unit
// to the end of the line holding its last, that line's break included. Lines end at LF, CR,
// CR LF, U+0085, U+2028 and U+2029.
TextRange lineRangeAround(const QString& text, TextRange range);
// The characters that end a line of lineRangeAround().
inline bool endsLine(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
}

} // namespace MarkdownStyler
