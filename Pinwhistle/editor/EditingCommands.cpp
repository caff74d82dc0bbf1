/*
 * Works out formatting commands from the text and selection alone and returns the range to
 * replace, the new text and, for most commands, the new selection. The line commands widen the
 * selection to whole lines, have LineMarker::split() part a line into leading whitespace, marker
 * and content, and put it together again with the marker changed. Breaks are set aside before a
 * line is rewritten. transformCode() instead clips the lines to a fenced block and hands the code
 * to a callback such as indentCode(). Commands that may not apply return no edit.
 */
#include "editor/EditingCommands.h"

#include "editor/CodeCommentToggle.h"
#include "editor/CodeIndent.h"
#include "editor/HeadingCycle.h"
#include "editor/LineMarker.h"
#include "editor/MarkdownStyler.h"
#include "editor/PasteListMarker.h"
#include "editor/TextCharacters.h"

#include <algorithm>
#include <vector>

namespace EditingCommands {
namespace {

using MarkdownStyler::endsLine;
using MarkdownStyler::lineRangeAround;

// One line of a block and the break that ends it (empty on a last line without one). The
// lines are joined again with their own breaks, so a command keeps CR LF as it found it.
struct Line {
    QString content;
    QString terminator;
};

// Length of the break that starts at `at`: 2 for CR LF, 1 for any other break, 0 for an ordinary
// character or the end of the text.
qsizetype terminatorLength(QStringView text, qsizetype at) {
    if (at >= text.size() || !endsLine(text[at]))
        return 0;
    return text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
}

std::vector<Line> splitLines(QStringView block) {
    std::vector<Line> lines;
    qsizetype start = 0;
    // `i` also takes the value block.size(), so that a last line without a break is still added.
    // For "a\r\nb" the lines are "a" with CR LF and "b" with nothing; an empty block gives one
    // empty line.
    for (qsizetype i = 0; i <= block.size();) {
        const qsizetype breakLength = terminatorLength(block, i);
        if (breakLength == 0 && i < block.size()) {
            ++i;
            continue;
        }
        if (breakLength == 0 && start == i && !lines.empty())
            break; // the block ended with a break: no empty last line of its own
        lines.push_back(
            {block.sliced(start, i - start).toString(), block.sliced(i, breakLength).toString()});
        // At the end of the block the break length is 0; the step of at least 1 then carries `i`
        // past the end and stops the loop.
        i += std::max<qsizetype>(breakLength, 1);
        start = i;
    }
    return lines;
}

QString joinLines(const std::vector<Line>& lines) {
    QString joined;
    for (const Line& line : lines)
        joined += line.content + line.terminator;
    return joined;
}

bool containsLineBreak(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return endsLine(c); });
}

QStringView withoutLineBreaks(QStringView text) {
    while (!text.isEmpty() && endsLine(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && endsLine(text.back()))
        text.chop(1);
    return text;
}

// The line's text without its break.
QString lineText(const QString& text, const TextRange& line) {
    qsizetype length = line.length;
    while (length > 0 && endsLine(text[line.location + length - 1]))
        --length;
    return text.mid(line.location, length);
}

bool hasSuffix(QStringView text, QStringView suffix) {
    return text.endsWith(suffix) && TextCharacters::isBoundary(text, text.size() - suffix.size());
}

// Starts and ends with the delimiter and holds something between the two.
bool isWrapped(QStringView text, const QString& delimiter) {
    // Strictly longer than two delimiters: "****" is not wrapped in "**", since nothing would be
    // left between them.
    return text.size() > 2 * delimiter.size() && TextCharacters::hasPrefix(text, delimiter) &&
           hasSuffix(text, delimiter);
}

// `text` must have passed isWrapped(): the slice needs room for both delimiters.
QString unwrapped(QStringView text, const QString& delimiter) {
    const qsizetype n = delimiter.size();
    return text.sliced(n, text.size() - 2 * n).toString();
}

bool isTaskMarker(QStringView marker) {
    return marker == u"- [ ] " || marker == u"- [x] " || marker == u"- [X] ";
}

bool isBulletMarker(QStringView marker) {
    return marker == u"- " || marker == u"* " || marker == u"+ ";
}

// Looks at the first character only, which is enough for a marker that LineMarker::split() has
// already recognised.
bool isNumberedMarker(QStringView marker) {
    return !marker.isEmpty() && marker.front().isDigit();
}

// The markers the list and task commands replace or take away; "+ " and the rest are
// replaced like a line without marker.
bool inToggleSet(QStringView marker) {
    return isTaskMarker(marker) || marker == u"- " || marker == u"* ";
}

// Runs `transform` on the content of every line the selection touches. It never sees the line's
// break, and the new selection covers all the rewritten lines, with the last break if there is
// one.
template<typename Transform>
Edit transformLines(const QString& text, TextRange selection, Transform transform) {
    const TextRange range = lineRangeAround(text, selection);
    std::vector<Line> lines = splitLines(QStringView(text).sliced(range.location, range.length));
    for (Line& line : lines)
        line.content = transform(line.content);
    const QString replacement = joinLines(lines);
    return {range, replacement, TextRange{range.location, replacement.size()}};
}

} // namespace

Edit wrapSelection(const QString& text, TextRange selection, const QString& delimiter) {
    const qsizetype p = selection.location;
    const qsizetype q = selection.length;
    const qsizetype n = delimiter.size();
    const QString selected = text.mid(p, q);

    // Delimiters are put around each line rather than around the whole selection, except for code,
    // which gets a fence.
    if (q > 0 && containsLineBreak(selected)) {
        if (delimiter == u"`") {
            // The opening fence and its line feed are four units, so the same `q` characters stay
            // selected from p + 4.
            return {selection, QStringLiteral("```\n") + selected + QStringLiteral("\n```"),
                    TextRange{p + 4, q}};
        }
        std::vector<Line> lines = splitLines(selected);
        for (Line& line : lines) {
            const QStringView trimmed = TextCharacters::trimmedHorizontal(line.content);
            if (trimmed.isEmpty())
                continue;
            // Each line is judged by itself, so a mixed selection flips line by line: with "**",
            // the lines "a" and "**b**" become "**a**" and "b".
            line.content = isWrapped(trimmed, delimiter) ? unwrapped(trimmed, delimiter)
                                                         : delimiter + line.content + delimiter;
        }
        const QString replacement = joinLines(lines);
        return {selection, replacement, TextRange{p, replacement.size()}};
    }

    if (q > 0) {
        if (isWrapped(selected, delimiter))
            return {selection, unwrapped(selected, delimiter), TextRange{p, q - 2 * n}};
        // Delimiters just outside the selection are taken away. The text before is only read
        // when there is room for a whole delimiter before the selection.
        const qsizetype b = p - n;
        const bool before = p >= n && QStringView(text).sliced(b, n) == delimiter;
        const bool after =
            p + q + n <= text.size() && QStringView(text).sliced(p + q, n) == delimiter;
        // For "**ab**" with "ab" selected, p, q and n are 2 and b is 0: the six units from 0 are
        // replaced by "ab", which stays selected at 0.
        if (before && after)
            return {TextRange{b, q + 2 * n}, selected, TextRange{b, q}};
        // The selection stays on the text inside the new delimiters, so running the command again
        // finds them just outside and removes them.
        return {selection, delimiter + selected + delimiter, TextRange{p + n, q}};
    }

    // A caret: the content of its line after any list marker.
    const TextRange line = lineRangeAround(text, {p, 0});
    const LineMarker::Parts parts = LineMarker::split(lineText(text, line));
    // For the line "  - abc" at 10 the content starts at 10 + 2 + 2 = 14; leading whitespace and
    // marker stay outside the delimiters.
    const qsizetype contentStart =
        line.location + parts.leading.size() + (parts.marker ? parts.marker->size() : 0);
    const qsizetype c = parts.content.size();
    const TextRange content{contentStart, c};
    // Without content the pair is inserted at the caret itself, which ends up between the two
    // delimiters, ready for typing.
    if (c < 1)
        return {TextRange{p, 0}, delimiter + delimiter, TextRange{p + n, 0}};
    if (isWrapped(parts.content, delimiter))
        return {content, unwrapped(parts.content, delimiter), TextRange{contentStart, c - 2 * n}};
    return {content, delimiter + parts.content + delimiter, TextRange{contentStart + n, c}};
}

Edit insertLink(const QString& text, TextRange selection) {
    const qsizetype p = selection.location;
    const qsizetype q = selection.length;
    if (q > 0) {
        // The three extra units are "[" and "](": for "ab" at 0 the result is "[ab](url)", with
        // "url" at 5.
        return {selection, u'[' + text.mid(p, q) + QStringLiteral("](url)"),
                TextRange{p + q + 3, 3}};
    }
    return {selection, QStringLiteral("[link text](url)"), TextRange{p + 1, 9}};
}

Edit toggleListPrefix(const QString& text, TextRange selection, const QString& prefix) {
    return transformLines(text, selection, [&](const QString& line) {
        const LineMarker::Parts parts = LineMarker::split(line);
        // A line with nothing after its marker is left alone, so empty lines inside the selection
        // gain no marker.
        if (TextCharacters::isBlank(parts.content))
            return line;
        if (!parts.marker || !inToggleSet(*parts.marker))
            return parts.leading + prefix + parts.content;
        // The "- " command also takes a whole task marker away, so "- [x] a" becomes "a". The task
        // command on the same line falls through to the replacement below and gives "- [ ] a".
        if (*parts.marker == prefix || (prefix == u"- " && isTaskMarker(*parts.marker)))
            return parts.leading + parts.content;
        return parts.leading + prefix + parts.content;
    });
}

Edit cycleHeading(const QString& text, TextRange selection) {
    return transformLines(text, selection, [](const QString& line) {
        const LineMarker::Parts parts = LineMarker::split(line);
        if (parts.content.isEmpty())
            return line;
        // HeadingCycle::next() reads the level from the "#"s, so these three markers are put back
        // before the call. Any other marker is dropped first: "- a" becomes "# a".
        const bool keptLevel = parts.marker && (*parts.marker == u"# " || *parts.marker == u"## " ||
                                                *parts.marker == u"### ");
        const QString heading = keptLevel ? *parts.marker + parts.content : parts.content;
        return parts.leading + HeadingCycle::next(heading);
    });
}

std::optional<Edit> toggleCheckbox(const QString& text, qsizetype location) {
    if (text.size() > MarkdownStyler::styledLengthLimit || location < 0 || location > text.size())
        return std::nullopt;
    const TextRange line = lineRangeAround(text, {location, 0});
    const LineMarker::Parts parts = LineMarker::split(
        withoutLineBreaks(QStringView(text).sliced(line.location, line.length)).toString());
    if (!parts.marker || !isTaskMarker(*parts.marker))
        return std::nullopt;
    const qsizetype k = parts.leading.size();
    // A task marker is six units long. With two leading spaces, offsets 0 to 7 toggle it and
    // offset 8, the first character of the content, does not.
    if (location - line.location >= k + 6)
        return std::nullopt;
    const qsizetype marker = line.location + k;
    // Fenced code is shown as code: a click there must not edit it.
    for (const TextRange& block : FencedBlockDetector::blockRanges(text)) {
        if (block.contains(marker))
            return std::nullopt;
    }
    const QString replacement =
        *parts.marker == u"- [ ] " ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ");
    // Old and new marker have the same length, so no position in the text moves and no new
    // selection is needed.
    return Edit{TextRange{marker, 6}, replacement, std::nullopt};
}

std::optional<Edit> continueList(const QString& text, TextRange selection) {
    const qsizetype p = selection.location;
    if (p == 0)
        return std::nullopt;
    const TextRange line = lineRangeAround(text, {p, 0});
    // At the start of a line there is no item before the caret to continue.
    if (line.location == p)
        return std::nullopt;
    const LineMarker::Parts parts = LineMarker::split(
        withoutLineBreaks(QStringView(text).sliced(line.location, line.length)).toString());
    if (!parts.marker)
        return std::nullopt;
    const QString& marker = *parts.marker;
    const auto& continued = PasteListMarker::markers();
    const bool numbered = isNumberedMarker(marker);
    if (!numbered && std::find(continued.begin(), continued.end(), marker) == continued.end())
        return std::nullopt;
    // The marker goes together with the line's own break, and one "\n" takes their place: the item
    // becomes an empty line with the caret at its start.
    if (TextCharacters::isBlank(parts.content))
        return Edit{line, QStringLiteral("\n"), TextRange{line.location, 0}};

    QString next = marker;
    if (numbered) {
        const std::optional<LineMarker::Numbered> number = LineMarker::numberedMarker(marker);
        if (!number)
            return std::nullopt;
        next = QString::number(number->number + 1) + number->separator + u' ';
    } else if (marker == u"- [x] " || marker == u"- [X] ") {
        next = QStringLiteral("- [ ] ");
    }
    // The new item repeats the indentation. After "  9. a" the insertion is "\n  10. ", seven
    // units, and the caret goes behind it. Selected text is replaced, as the edit covers the
    // selection.
    const QString insertion = u'\n' + parts.leading + next;
    return Edit{selection, insertion, TextRange{p + insertion.size(), 0}};
}

Indentation indentLines(const QString& text, TextRange selection, bool outdent) {
    const TextRange range = lineRangeAround(text, selection);
    // Also keeps block.back() below from reading an empty block.
    if (range.length == 0)
        return {};
    QStringView block = QStringView(text).sliced(range.location, range.length);
    const qsizetype breakAt = block.size() - (block.endsWith(u"\r\n") ? 2 : 1);
    const QString finalBreak =
        endsLine(block.back()) ? block.sliced(breakAt).toString() : QString();
    block.chop(finalBreak.size());

    std::vector<Line> lines = splitLines(block);
    const auto isListLine = [](const QString& line) {
        const std::optional<QString> marker = LineMarker::split(line).marker;
        return marker &&
               (isBulletMarker(*marker) || isTaskMarker(*marker) || isNumberedMarker(*marker));
    };
    // One list line is enough to claim the key; the other lines in the range are then passed over
    // unchanged.
    if (std::none_of(lines.begin(), lines.end(),
                     [&](const Line& line) { return isListLine(line.content); }))
        return {};
    for (Line& line : lines) {
        if (!isListLine(line.content))
            continue;
        if (!outdent) {
            line.content.prepend(QStringLiteral("    "));
        } else if (line.content.startsWith(u'\t')) {
            line.content.remove(0, 1);
        } else {
            qsizetype spaces = 0;
            while (spaces < 4 && spaces < line.content.size() && line.content[spaces] == u' ')
                ++spaces;
            line.content.remove(0, spaces);
        }
    }
    const QString replacement = joinLines(lines) + finalBreak;
    // Still handled: Shift-Tab on a list line without indentation changes nothing, but must not
    // act as an ordinary key either.
    if (replacement == QStringView(text).sliced(range.location, range.length))
        return {true, std::nullopt};

    const qsizetype newLength = replacement.size();
    TextRange after{range.location, newLength};
    if (selection.length == 0) {
        // The caret shifts by the change in length but not before the line start. Outdenting "  -
        // a" at 10 with the caret at 11 gives 11 + 3 - 5 = 9, which is raised to 10.
        const qsizetype caret =
            std::min(range.location + newLength, selection.location + newLength - range.length);
        after = {std::max(caret, range.location), 0};
    }
    return {true, Edit{range, replacement, after}};
}

std::optional<Edit> transformCode(const QString& text, TextRange selection,
                                  const CodeTransform& transform) {
    const TextRange range = lineRangeAround(text, selection);
    const std::optional<FencedBlockDetector::Block> block =
        FencedBlockDetector::enclosingBlock(range, text);
    if (!block)
        return std::nullopt;
    // For "```\nab\n```" selected whole, the lines run from 0 to 10 and the code from 4 to 7, so
    // only "ab\n" reaches the transform and the fences stay untouched.
    const qsizetype from = std::max(range.location, block->contentRange.location);
    const qsizetype to = std::min(range.end(), block->contentRange.end());
    if (to <= from)
        return std::nullopt;
    const QString code = text.mid(from, to - from);
    const QString changed = transform(code, *block);
    if (changed == code)
        return std::nullopt;
    return Edit{TextRange{from, to - from}, changed, TextRange{from, changed.size()}};
}

QString toggleComment(const QString& code, const FencedBlockDetector::Block& block) {
    std::optional<QString> language;
    // A fence without an info text passes no language at all rather than an empty name.
    if (!block.language.isEmpty())
        language = block.language;
    return CodeCommentToggle::toggle(code, language).text;
}

// The block goes unused; the parameter is there to fit CodeTransform.
QString indentCode(const QString& code, const FencedBlockDetector::Block&) {
    return CodeIndent::indent(code);
}

QString outdentCode(const QString& code, const FencedBlockDetector::Block&) {
    return CodeIndent::outdent(code);
}

} // namespace EditingCommands
