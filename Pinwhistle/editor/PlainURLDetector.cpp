#include "editor/PlainURLDetector.h"

#include "editor/MarkdownRegex.h"
#include "editor/TextCharacters.h"

namespace PlainURLDetector {
namespace {

const QRegularExpression* expression() {
    static const MarkdownRegex::CachedExpression pattern(uR"((?<!\[)(?<!\]\()https?://[^\s)\]]+)");
    return pattern.get();
}

} // namespace

// A scan that finds exactly the matches of the expression, searched on from the end of each.
std::vector<TextRange> matches(QStringView text) {
    std::vector<TextRange> ranges;
    // The expression finds nothing in a text with a broken surrogate pair; nor does the scan.
    if (!expression() || !TextCharacters::isWellFormed(text))
        return ranges;
    const qsizetype size = text.size();
    qsizetype from = 0;
    while ((from = text.indexOf(u"http", from)) >= 0) {
        qsizetype slashes = from + 4;
        if (slashes < size && text[slashes] == u's')
            ++slashes;
        const bool afterLinkStart = (from >= 1 && text[from - 1] == u'[') ||
                                    (from >= 2 && text[from - 2] == u']' && text[from - 1] == u'(');
        if (afterLinkStart || !text.sliced(slashes).startsWith(u"://")) {
            ++from;
            continue;
        }
        qsizetype end = slashes + 3;
        while (end < size && !TextCharacters::isPatternSpace(text[end]) && text[end] != u')' &&
               text[end] != u']')
            ++end;
        if (end == slashes + 3) {
            ++from;
            continue;
        }
        ranges.push_back(TextRange{from, end - from});
        from = end;
    }
    return ranges;
}

} // namespace PlainURLDetector
