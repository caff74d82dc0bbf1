#pragma once

#include "editor/TextRange.h"

#include <QString>

#include <optional>
#include <vector>

// Fenced code blocks: three backticks, an info line, the code, three backticks. Blocks are
// found anywhere, not only at line starts; the first three backticks after the opening line
// close a block, and an opening fence without a closing one makes none.
namespace FencedBlockDetector {

struct Block {
    TextRange fullRange;    // opening through closing backticks
    TextRange contentRange; // after the opening line, through the last line break
    QString language;       // the info text trimmed of horizontal whitespace
    bool operator==(const Block&) const = default;
};

std::vector<Block> blocks(const QString& text);
std::vector<TextRange> blockRanges(const QString& text);

// The block a selection lies in: for a caret, the block holding its location (the position
// right after the closing backticks is outside); for a selection, the first block it overlaps.
// A caret at the very start of the text is in no block.
std::optional<Block> enclosingBlock(const TextRange& selection, const QString& text);

} // namespace FencedBlockDetector
