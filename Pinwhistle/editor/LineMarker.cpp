/*
 * Cuts a line into indentation, marker and content, trying the fixed prefixes first and the
 * numbered pattern last. The other functions work on marker text alone, such as the marker split
 * returns, and answer none or false if it starts with a space or tab. Numbers are read by hand in
 * numberedMarker, which also yields the value and separator that split leaves out.
 */
#include "editor/LineMarker.h"

#include "editor/MarkdownRegex.h"
#include "editor/TextCharacters.h"

#include <array>

namespace LineMarker {
namespace {

// Tried in order: the longest heading first, a task before the bullet that begins it.
const std::array<QStringView, 13> prefixes = {
    u"###### ", u"##### ", u"#### ", u"### ", u"## ", u"# ", u"- [ ] ",
    u"- [x] ",  u"- [X] ", u"- ",    u"* ",   u"+ ",  u"> ",
};

} // namespace

const QRegularExpression* numberedRegex() {
    static const MarkdownRegex::CachedExpression expression(uR"(^\d{1,3}[.)] )");
    return expression.get();
}

Parts split(const QString& line) {
    const QStringView whole(line);
    const QStringView leading = TextCharacters::leadingSpacesAndTabs(whole);
    const QStringView rest = whole.sliced(leading.size());
    Parts parts{leading.toString(), std::nullopt, QString()};

    for (QStringView prefix : prefixes) {
        if (TextCharacters::hasPrefix(rest, prefix)) {
            parts.marker = prefix.toString();
            break;
        }
    }
    // Without a compiled expression numbered items go unrecognised, while the fixed prefixes still
    // work.
    if (!parts.marker) {
        if (const QRegularExpression* numbered = numberedRegex()) {
            const QRegularExpressionMatch match = numbered->match(rest);
            if (match.hasMatch() && TextCharacters::isBoundary(rest, match.capturedLength()))
                parts.marker = match.captured();
        }
    }
    // Leading, marker and content joined give the line back: "  - [ ] buy" becomes "  ", "- [ ] "
    // and "buy".
    parts.content = rest.sliced(parts.marker ? parts.marker->size() : 0).toString();
    return parts;
}

std::optional<int> headingLevel(QStringView marker) {
    // This also turns away an empty marker, so chopped(1) has a character to remove.
    if (!marker.endsWith(u' '))
        return std::nullopt;
    const QStringView hashes = marker.chopped(1);
    if (hashes.isEmpty() || hashes.size() > 6)
        return std::nullopt;
    for (QChar c : hashes) {
        if (c != u'#')
            return std::nullopt;
    }
    return int(hashes.size());
}

// Text after the marker is accepted. "12. " gives number 12, separator "." and markerLength 4;
// "1234. " fails at its fourth digit.
std::optional<Numbered> numberedMarker(QStringView marker) {
    Numbered numbered;
    qsizetype position = 0;
    int digits = 0;
    while (position < marker.size()) {
        const qsizetype width = TextCharacters::codePointLength(marker, position);
        const int value = QChar::digitValue(TextCharacters::codePointAt(marker, position));
        if (value < 0)
            break;
        if (++digits > 3)
            return std::nullopt;
        numbered.number = numbered.number * 10 + value;
        position += width;
    }
    // Both the separator and the space must still follow the digits, which keeps the two reads
    // below in range.
    if (digits == 0 || position + 1 >= marker.size())
        return std::nullopt;
    const QChar separator = marker[position];
    if ((separator != u'.' && separator != u')') || marker[position + 1] != u' ')
        return std::nullopt;
    if (!TextCharacters::isBoundary(marker, position + 2))
        return std::nullopt;
    numbered.separator = separator;
    numbered.markerLength = digits + 2;
    return numbered;
}

bool isListMarker(QStringView marker) {
    return marker == u"- " || marker == u"* " || marker == u"+ " ||
           numberedMarker(marker).has_value();
}

} // namespace LineMarker
