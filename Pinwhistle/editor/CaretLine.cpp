/*
 * Steps the line's end back over a trailing break, then accepts the caret between both ends
 * inclusive, so an empty line still holds its start.
 */
#include "editor/CaretLine.h"

#include "editor/TextCharacters.h"

namespace CaretLine {

bool contains(qsizetype caret, const TextRange& lineRange, const QString& text) {
    qsizetype end = lineRange.end();
    if (lineRange.length > 0) {
        const qsizetype last = end - 1;
        if (last >= 0 && last < text.size() && !text[last].isSurrogate() &&
            TextCharacters::isLineBreak(text[last]))
            --end;
    }
    return lineRange.location <= caret && caret <= end;
}

} // namespace CaretLine
