/*
 * Finds fenced code blocks with one regular expression over the whole text and answers which block
 * a selection lies in. blockRanges() and enclosingBlock() both build on blocks(), which keeps no
 * result, so each such call searches the text again.
 */
#include "editor/FencedBlockDetector.h"

#include "editor/MarkdownRegex.h"
#include "editor/TextCharacters.h"

namespace FencedBlockDetector {

std::vector<Block> blocks(const QString& text) {
    std::vector<Block> found;
    for (const QRegularExpressionMatch& match :
         MarkdownRegex::matchAll(MarkdownRegex::fencedBlock(), text)) {
        // Group 0 is the whole block, group 1 the info text and group 2 the code.
        found.push_back(Block{
            TextRange{match.capturedStart(0), match.capturedLength(0)},
            TextRange{match.capturedStart(2), match.capturedLength(2)},
            TextCharacters::trimmedHorizontal(match.capturedView(1)).toString(),
        });
    }
    return found;
}

std::vector<TextRange> blockRanges(const QString& text) {
    std::vector<TextRange> ranges;
    for (const Block& block : blocks(text))
        ranges.push_back(block.fullRange);
    return ranges;
}

std::optional<Block> enclosingBlock(const TextRange& selection, const QString& text) {
    if (selection.length == 0 && selection.location == 0)
        return std::nullopt;
    for (const Block& block : blocks(text)) {
        // A caret has no length to intersect, so its position is tested. A selection that merely
        // touches a block's edge overlaps by 0 and is outside.
        const bool inside = selection.length <= 0
                                ? block.fullRange.contains(selection.location)
                                : block.fullRange.intersectionLength(selection) > 0;
        if (inside)
            return block;
    }
    return std::nullopt;
}

} // namespace FencedBlockDetector
