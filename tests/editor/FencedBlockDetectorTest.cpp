/*
 * Checks how fenced code blocks are found in a text and which block, if one, a selection belongs
 * to. The detector is called directly on strings, without an editor, and the expected ranges are
 * UTF-16 offsets with lengths. A table of selections covers the borders of a block, and the last
 * tests cover a failed expression and a very long block.
 */
#include "EditorTestPrinting.h"

#include "editor/FencedBlockDetector.h"
#include "editor/MarkdownRegex.h"

#include <gtest/gtest.h>

namespace {

using FencedBlockDetector::Block;

TEST(FencedBlockDetectorTest, AFenceMayOpenInMidLine) {
    const QString text = QStringLiteral("x ```js\nlet a = 1\n``` y");
    const std::vector<Block> blocks = FencedBlockDetector::blocks(text);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].language, QStringLiteral("js"));
    // The block starts after "x " at 2 and ends behind the closing backticks at 21, hence 19
    // units; " y" stays outside.
    EXPECT_EQ(blocks[0].fullRange, (TextRange{2, 19}));
    EXPECT_EQ(text.sliced(blocks[0].contentRange.location, blocks[0].contentRange.length),
              QStringLiteral("let a = 1\n"));
}

TEST(FencedBlockDetectorTest, UnclosedFenceGivesNoBlock) {
    EXPECT_TRUE(FencedBlockDetector::blocks(QStringLiteral("```\nno end")).empty());
}

TEST(FencedBlockDetectorTest, LanguageIsTrimmedOfHorizontalWhitespace) {
    // A no-break space before the name and a tab after it must both go, so trimming covers more
    // than the plain space.
    const auto blocks = FencedBlockDetector::blocks(QString::fromUtf16(u"``` \u00a0py\t\nx\n```"));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].language, QStringLiteral("py"));
}

TEST(FencedBlockDetectorTest, ClosingBackticksMayStandInMidLineAndBlocksNeverOverlap) {
    const QString text = QStringLiteral("```\na ``` b\n```\nc\n```");
    const auto blocks = FencedBlockDetector::blocks(text);
    ASSERT_EQ(blocks.size(), 2u);
    // The backticks after "a " close the first block at 9. The line that looks like its closing
    // fence, at 12, therefore opens the second block.
    EXPECT_EQ(blocks[0].fullRange, (TextRange{0, 9}));
    EXPECT_EQ(blocks[1].fullRange.location, 12);
    EXPECT_EQ(blocks[1].language, QString());
    EXPECT_EQ(FencedBlockDetector::blockRanges(text),
              (std::vector<TextRange>{blocks[0].fullRange, blocks[1].fullRange}));
}

TEST(FencedBlockDetectorTest, EmptyBlockHasEmptyContentAtItsClosingFence) {
    const auto blocks = FencedBlockDetector::blocks(QStringLiteral("```\n```"));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].contentRange, (TextRange{4, 0}));
}

struct EnclosingRow {
    const char* name;
    TextRange selection;
    bool found;
};

void PrintTo(const EnclosingRow& row, std::ostream* os) {
    *os << row.name;
}

class EnclosingBlockTest : public ::testing::TestWithParam<EnclosingRow> {};

// "```\ncode\n```" spans 0..12; the text goes on with "\nafter".
TEST_P(EnclosingBlockTest, FindsTheBlockOfTheSelection) {
    const QString text = QStringLiteral("```\ncode\n```\nafter");
    const auto block = FencedBlockDetector::enclosingBlock(GetParam().selection, text);
    EXPECT_EQ(block.has_value(), GetParam().found);
    // The range is read only when a block was found, so rows that expect none stop at the check
    // above.
    if (block) {
        EXPECT_EQ(block->fullRange, (TextRange{0, 12}));
    }
}

// A caret must stand strictly between 0 and 12, while a selection counts when it shares at least
// one unit with the block: {11, 4} does, {12, 3} only touches it.
INSTANTIATE_TEST_SUITE_P(
    Selections, EnclosingBlockTest,
    ::testing::Values(EnclosingRow{"caret_at_text_start_is_outside", {0, 0}, false},
                      EnclosingRow{"caret_inside", {5, 0}, true},
                      EnclosingRow{"caret_before_closing_backticks", {11, 0}, true},
                      EnclosingRow{"caret_right_after_closing_backticks", {12, 0}, false},
                      EnclosingRow{"selection_from_text_start", {0, 2}, true},
                      EnclosingRow{"selection_touching_the_end_only", {12, 3}, false},
                      EnclosingRow{"selection_overlapping_the_end", {11, 4}, true},
                      EnclosingRow{"selection_after_the_block", {13, 5}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FencedBlockDetectorTest, WithoutItsExpressionFindsNothing) {
    // Has to stay in scope for both calls, which must give empty results and not fail.
    MarkdownRegex::ScopedBuildFailure failure;
    EXPECT_TRUE(FencedBlockDetector::blocks(QStringLiteral("```\nx\n```")).empty());
    EXPECT_EQ(FencedBlockDetector::enclosingBlock({2, 0}, QStringLiteral("```\nx\n```")),
              std::nullopt);
}

TEST(FencedBlockDetectorTest, ALongCodeBlockIsFoundWhole) {
    const QString text = QStringLiteral("```\n") + QString(200000, u'x') + QStringLiteral("\n```");
    const auto blocks = FencedBlockDetector::blocks(text);
    ASSERT_EQ(blocks.size(), 1u);
    // The 200000 letters plus the line break before the closing fence, which belongs to the
    // content.
    EXPECT_EQ(blocks[0].contentRange.length, 200001);
}

} // namespace
