/*
 * Writes a note's attributes as a text header between two "---" lines and reads such a header
 * back. scanHeader() finds the header lines and the start of the body, scan() adds the body text,
 * and parseBlock() turns the lines into Metadata. Lines it does not recognise are collected in
 * extraLines, and serialize() accepts such lines as extras, so they can survive a rewrite. The
 * functions keep no state between calls.
 */
#include "store/FrontMatter.h"

#include "store/DecimalText.h"
#include "store/ISO8601.h"
#include "store/LineBreaks.h"

#include <cmath>
#include <string_view>

namespace FrontMatter {
namespace {

// Used for both writing and reading, so a coordinate that serialize() writes is within the range
// that parseBlock() accepts.
bool writableCoordinate(double value) {
    return std::isfinite(value) && std::fabs(value) <= coordinateLimit;
}

const QString delimiter = QStringLiteral("---");

// Whether `value` lower-cased is `word` (lower-case ASCII), without making the lower-cased copy:
// no letter beyond ASCII lowers to one of "true" and "false".
bool isWordInAnyCase(QStringView value, std::u16string_view word) {
    if (value.size() != qsizetype(word.size()))
        return false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        char16_t c = value[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
        if (c != word[std::size_t(i)])
            return false;
    }
    return true;
}

QString bool_(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A coordinate line's value: a number, or invalid.
std::optional<double> coordinate(QStringView value) {
    const std::optional<double> number = DecimalText::parse(value);
    if (!number || !writableCoordinate(*number))
        return std::nullopt;
    return number;
}

QString unquotedTitle(QStringView value) {
    // The size test keeps a lone quote from counting as both the opening and the closing one. The
    // outer quotes go before unescaping; otherwise the closing quote of a title ending in a
    // backslash would be taken for an escaped one.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.sliced(1, value.size() - 2);
    QString title = value.toString();
    title.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    title.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return title;
}

} // namespace

QString quotedTitle(const QString& title) {
    QString escaped = title;
    for (QChar& c : escaped) {
        // CR, LF, NEL, LS and PS would end the header line; VT and FF do not.
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == 0x85 || u == 0x2028 || u == 0x2029)
            c = u' ';
    }
    // Backslashes are doubled first. In the other order, the backslash added before each quote
    // would itself be doubled, and a"b would no longer read back as a"b.
    escaped.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    escaped.replace(QStringLiteral("\""), QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

QString serialize(const Note& note, const QStringList& extras) {
    QString out;
    const auto line = [&out](QStringView key, const QString& value) {
        out += key;
        out += u": ";
        out += value;
        out += u'\n';
    };
    out += delimiter + u'\n';
    line(u"title", quotedTitle(note.title));
    line(u"created", ISO8601::string(note.createdAt));
    // Written as a pair or not at all, since parseBlock() ignores a position with only one usable
    // coordinate; the size follows the same rule.
    if (note.position && writableCoordinate(note.position->x) &&
        writableCoordinate(note.position->y)) {
        line(u"position_x", DecimalText::shortest(note.position->x));
        line(u"position_y", DecimalText::shortest(note.position->y));
    }
    if (note.size && writableCoordinate(note.size->width) &&
        writableCoordinate(note.size->height)) {
        line(u"size_width", DecimalText::shortest(note.size->width));
        line(u"size_height", DecimalText::shortest(note.size->height));
    }
    line(u"pinned", bool_(note.isPinned));
    line(u"open", bool_(note.isOpen));
    line(u"collapsed", bool_(note.isCollapsed));
    line(u"color", note.color.rawValue());
    line(u"opacity", DecimalText::fixed(note.opacity, 2));
    // Only false is written; without the line, parseBlock() leaves the initial value of Metadata
    // in place.
    if (!note.showOnAllSpaces)
        line(u"allSpaces", bool_(false));
    if (note.reminderDate)
        line(u"reminder", ISO8601::string(*note.reminderDate));
    for (const QString& extra : extras) {
        const QStringView trimmed = LineBreaks::trimmedOfWhitespace(extra);
        // A "---" among the extras would end the header early when the file is read back, and the
        // lines after it would become body text.
        if (!trimmed.isEmpty() && trimmed != delimiter) {
            out += extra;
            out += u'\n';
        }
    }
    out += delimiter;
    out += u"\n\n";
    return out;
}

QStringView withoutByteOrderMark(QStringView text) {
    return text.startsWith(QChar(0xFEFF)) ? text.sliced(1) : text;
}

// Returns nothing when the first line is not the delimiter, has no line feed after it, or no
// closing delimiter follows; such a text has no header. For "---\na: 1\n---\n\nHi" it collects "a:
// 1" and sets bodyStart to 14, the index of "H".
std::optional<Block> scanHeader(QStringView text) {
    const QStringView view = withoutByteOrderMark(text);
    // 1 when a byte order mark was skipped, otherwise 0; it makes bodyStart an index into the text
    // as passed in.
    const qsizetype offset = text.size() - view.size();
    const qsizetype firstEnd = view.indexOf(u'\n');
    if (firstEnd < 0 || LineBreaks::trimmedOfWhitespace(view.first(firstEnd)) != delimiter)
        return std::nullopt;
    Block block;
    qsizetype start = firstEnd + 1;
    // start may equal the size when the text ends in a line feed; the remaining empty line is then
    // taken as the last one and the loop ends.
    while (start <= view.size()) {
        qsizetype end = view.indexOf(u'\n', start);
        const bool last = end < 0;
        if (last)
            end = view.size();
        QStringView line = view.sliced(start, end - start);
        if (LineBreaks::trimmedOfWhitespace(line) == delimiter) {
            // Skips every line break after the closing delimiter, including the blank line
            // serialize() writes, so blank lines at the start of a body are not part of it.
            qsizetype body = last ? view.size() : end + 1;
            while (body < view.size() && LineBreaks::isLineBreak(view[body]))
                ++body;
            block.bodyStart = offset + body;
            return block;
        }
        // Lines are split at the line feed, so a file with CRLF endings leaves a carriage return
        // to remove here.
        if (line.endsWith(u'\r'))
            line.chop(1);
        block.lines << line.toString();
        if (last)
            break;
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<Block> scan(const QString& text) {
    std::optional<Block> block = scanHeader(text);
    if (block)
        block->body = text.sliced(block->bodyStart);
    return block;
}

QString strippingLeadingNewlines(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && LineBreaks::isLineBreak(text[i]))
        ++i;
    return text.sliced(i);
}

Metadata parse(const QString& text) {
    return parseBlock(scan(text));
}

Metadata parseBlock(const std::optional<Block>& block) {
    Metadata m;
    if (!block)
        return m;

    // Each coordinate: absent, valid or invalid; a later line of the same key overrides.
    std::optional<std::optional<double>> x, y, width, height;
    for (const QString& line : block->lines) {
        const QStringView trimmed = LineBreaks::trimmedOfWhitespace(line);
        if (trimmed.isEmpty())
            continue;
        // Splits at the first colon only, so a value such as a title or a time may contain more of
        // them.
        const qsizetype colon = trimmed.indexOf(u':');
        if (colon < 0) {
            // The untrimmed line is kept, so its indentation is still there if it is written back.
            m.extraLines << line;
            continue;
        }
        const QStringView key = LineBreaks::trimmedOfSpacesAndTabs(trimmed.first(colon));
        const QStringView value = LineBreaks::trimmedOfSpacesAndTabs(trimmed.sliced(colon + 1));
        if (key == u"title") {
            const QString title = unquotedTitle(value);
            // An empty title is ignored, leaving an earlier title line or the initial value in
            // force.
            if (!title.isEmpty())
                m.title = title;
        } else if (key == u"position_x") {
            x = coordinate(value);
        } else if (key == u"position_y") {
            y = coordinate(value);
        } else if (key == u"size_width") {
            width = coordinate(value);
        } else if (key == u"size_height") {
            height = coordinate(value);
        } else if (key == u"pinned") {
            m.isPinned = isWordInAnyCase(value, u"true");
        } else if (key == u"open") {
            m.isOpen = isWordInAnyCase(value, u"true");
        } else if (key == u"collapsed") {
            m.isCollapsed = isWordInAnyCase(value, u"true");
        } else if (key == u"color") {
            m.color = NoteColor::fromRawValue(value).value_or(NoteColor::yellow);
        } else if (key == u"opacity") {
            const std::optional<double> number = DecimalText::parse(value);
            // Finite numbers are clamped to the allowed range. DecimalText::parse() also accepts
            // "inf" and "nan", which get 0.85 like unreadable text instead of being clamped.
            m.opacity =
                number && std::isfinite(*number)
                    ? std::max(std::min(*number, Note::maximumOpacity), Note::minimumOpacity)
                    : 0.85;
        } else if (key == u"allSpaces") {
            // The reverse of the other flags: anything except "false" reads as true, whereas
            // pinned, open and collapsed need the word "true".
            m.showOnAllSpaces = !isWordInAnyCase(value, u"false");
        } else if (key == u"reminder") {
            m.reminderDate = ISO8601::date(value);
        } else if (key == u"created") {
            m.createdDate = ISO8601::date(value);
        } else {
            m.extraLines << line;
        }
    }
    // The outer optional says that a line was seen, the inner one that its number was usable. A
    // valid position_x followed by an invalid one therefore leaves the position unset; the earlier
    // number does not come back.
    if (x && *x && y && *y)
        m.position = NotePoint{**x, **y};
    if (width && *width && height && *height)
        m.size = NoteSize{**width, **height};
    return m;
}

} // namespace FrontMatter
