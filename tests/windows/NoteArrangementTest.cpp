/*
 * Checks the arithmetic that lays notes out on a screen, without opening a window. The layout
 * functions take a screen rectangle, the notes and a note size, and return Placed entries whose
 * frames are compared with hand-computed ones. The y axis points up, so the top row has the
 * largest y and a row further down a smaller one. The last tests cover groupByScreen(), which
 * splits frames by screen and returns indices into the input.
 */
#include "windows/NoteArrangement.h"

#include "GeometryPrinting.h"

#include <gtest/gtest.h>

namespace {

using namespace NoteArrangement;

const QSizeF note(280, 200);

// Names run from n0 up to count - 1.
std::vector<QString> ids(int count) {
    std::vector<QString> list;
    for (int i = 0; i < count; ++i)
        list.push_back(QStringLiteral("n%1").arg(i));
    return list;
}

std::vector<QRectF> framesOf(const std::vector<Placed>& placed) {
    std::vector<QRectF> frames;
    for (const Placed& p : placed)
        frames.push_back(p.frame);
    return frames;
}

// ---- Counting what fits ----

struct FitRow {
    const char* name;
    double screenWidth;
    int expectedColumns; // tidy up: padding 10
    int expectedPerRow;  // strip: gap 8
};

// Runs the same check once per FitRow, for tidyUp() and bottomStrip() together, because their
// different gaps can change the count at the same width.
class HowManyFit : public ::testing::TestWithParam<FitRow> {};

TEST_P(HowManyFit, TidyColumnsAndStripRowsFollowTheWidth) {
    const FitRow& row = GetParam();
    const QRectF screen(0, 0, row.screenWidth, 900);
    // Enough notes for two rows; the second row starts where the count of the first ends.
    const int count = 2 * std::max(row.expectedColumns, row.expectedPerRow);
    const std::vector<Placed> tidy = tidyUp(screen, ids(count), note, 10);
    ASSERT_EQ(int(tidy.size()), count);
    EXPECT_EQ(tidy[row.expectedColumns].frame.x(), 10) << "the next row starts at the left";
    // 480: down from the top by the padding and the first row, then by the padding and the second
    // row.
    EXPECT_EQ(tidy[row.expectedColumns].frame.y(), 900 - 10 - 200 - 10 - 200);
    const std::vector<Placed> strip = bottomStrip(screen, ids(count), note);
    // The strip fills from the bottom, so its second row lies above the first, at y 216.
    EXPECT_EQ(strip[row.expectedPerRow].frame.topLeft(), QPointF(8, 8 + 200 + 8));
    if (row.expectedPerRow > 1) {
        EXPECT_EQ(strip[row.expectedPerRow - 1].frame.y(), 8);
    }
}

// The count is the width plus one gap, divided by the note plus one gap, rounded down. At 1440
// that is 1450 / 290 = 5 and 1448 / 288 = 5.03. At 200 it is 210 / 290, which rounds to 0 and is
// raised to one so that a narrow screen still gets a column.
INSTANTIATE_TEST_SUITE_P(
    Widths, HowManyFit,
    ::testing::Values(FitRow{"thousand", 1000, 3, 3},    // 1010 / 290 = 3.48, 1008 / 288 = 3.5
                      FitRow{"exactlyFour", 1150, 4, 4}, // 1160 / 290 = 4, 1158 / 288 = 4.02
                      FitRow{"narrowerThanANote", 200, 1, 1}, FitRow{"screen1440", 1440, 5, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The layouts on a 1440 × 900 screen whose visible frame is the whole screen ----

const QRectF screen(0, 0, 1440, 900);

// The top row sits at 900 - 10 - 200 = 690 and columns step by 280 + 10 = 290.
TEST(Layouts, TidyUpFillsRowsLeftToRightFromTheTop) {
    EXPECT_EQ(
        framesOf(tidyUp(screen, ids(3), note, 10)),
        (std::vector<QRectF>{{10, 690, 280, 200}, {300, 690, 280, 200}, {590, 690, 280, 200}}));
    // Nothing stops the rows at the bottom.
    const std::vector<Placed> many = tidyUp(screen, ids(25), note, 10);
    // 25 notes in five columns make five rows, the last at 690 - 4 * 210 = -150.
    EXPECT_LT(many.back().frame.y(), 0);
}

// The right column starts at 1440 - 8 - 280 = 1152 and steps down by 208. A fifth note would land
// at 68 - 208 = -140, below the screen, so it opens a new column 288 further in, at 864. The left
// side mirrors this from 8 to 296.
TEST(Layouts, SidebarsHangFromTheTopAndGrowTowardTheMiddle) {
    const std::vector<QRectF> right = framesOf(sidebar(screen, ids(5), note, true));
    EXPECT_EQ(right, (std::vector<QRectF>{{1152, 692, 280, 200},
                                          {1152, 484, 280, 200},
                                          {1152, 276, 280, 200},
                                          {1152, 68, 280, 200},
                                          {864, 692, 280, 200}}));
    const std::vector<QRectF> left = framesOf(sidebar(screen, ids(5), note, false));
    EXPECT_EQ(left.front(), QRectF(8, 692, 280, 200));
    EXPECT_EQ(left.back(), QRectF(296, 692, 280, 200));
}

// Five notes fit in a row, so index 5 is the first of the second row, at 8 + 208 = 216.
TEST(Layouts, TheStripGrowsUpwardFromTheBottomLeft) {
    const std::vector<QRectF> strip = framesOf(bottomStrip(screen, ids(6), note));
    EXPECT_EQ(strip[0], QRectF(8, 8, 280, 200));
    EXPECT_EQ(strip[4], QRectF(8 + 4 * 288, 8, 280, 200));
    EXPECT_EQ(strip[5], QRectF(8, 216, 280, 200));
}

TEST(Layouts, ColourStacksCascadeInTheColoursOrderWhateverTheNotesOrder) {
    const std::vector<ColoredNote> items{{QStringLiteral("blue"), NoteColor::blue},
                                         {QStringLiteral("y1"), NoteColor::yellow},
                                         {QStringLiteral("y2"), NoteColor::yellow},
                                         {QStringLiteral("y3"), NoteColor::yellow}};
    // Each further note of a stack moves 22 right and 22 down. Three yellow notes are therefore
    // 280 + 2 * 22 = 324 wide, and blue starts at 15 + 324 + 30 = 369, although it came first in
    // the input.
    const std::vector<Placed> placed = stackByColor(screen, items, colorOrder(), note, 15, 22);
    EXPECT_EQ(placed, (std::vector<Placed>{{QStringLiteral("y1"), {15, 685, 280, 200}},
                                           {QStringLiteral("y2"), {37, 663, 280, 200}},
                                           {QStringLiteral("y3"), {59, 641, 280, 200}},
                                           {QStringLiteral("blue"), {369, 685, 280, 200}}}));
    // The blue note is 30 points right of the yellow stack's right edge.
    EXPECT_EQ(placed[3].frame.x() - (placed[2].frame.x() + 280), 30);
}

TEST(Layouts, ColourStacksWrapBelowTheTallestStackOfTheRow) {
    std::vector<ColoredNote> items;
    // Five colours of one note each on a screen where four stacks fit in a row.
    const std::vector<NoteColor> colours{NoteColor::yellow, NoteColor::pink, NoteColor::blue,
                                         NoteColor::green, NoteColor::purple};
    for (std::size_t i = 0; i < colours.size(); ++i)
        items.push_back({QStringLiteral("c%1").arg(i), colours[i]});
    items.push_back({QStringLiteral("y2"), NoteColor::yellow}); // a second yellow: extent 22
    const std::vector<Placed> placed =
        stackByColor(QRectF(0, 0, 1300, 900), items, colorOrder(), note, 15, 22);
    ASSERT_EQ(placed.size(), 6u);
    // Row 1: yellow (2 notes, 302 wide), pink, blue, green; purple wraps.
    EXPECT_EQ(placed[5].id, QStringLiteral("c4"));
    // The next row starts below the tallest stack, not below the first or last one. Yellow is 200
    // + 22 = 222 high, so purple gets y 885 - 237 - 200 = 448. Green ends at 1247, which leaves no
    // room for another 280 beside it.
    EXPECT_EQ(placed[5].frame, QRectF(15, 885 - (222 + 15) - 200, 280, 200));
}

TEST(Layouts, CollapsedBarsStackOnePointApartAtTheirNotesWidths) {
    // The first bar is at 900 - 24 - 22 = 854, the next at 854 - 1 - 22 = 831. Both keep the left
    // edge at 24 whatever their widths.
    const std::vector<Placed> bars =
        collapsedStack(screen, {{QStringLiteral("a"), 280}, {QStringLiteral("b"), 400}});
    EXPECT_EQ(framesOf(bars), (std::vector<QRectF>{{24, 854, 280, 22}, {24, 831, 400, 22}}));
}

// ---- Screens ----

TEST(ScreenGroups, EachFrameGoesToTheScreenShowingMostOfItElseTheFallback) {
    // Each screen has its full frame first and its visible frame second; the groups below carry
    // the visible one, 875 and 780 high.
    const std::vector<Screen> screens{{{0, 0, 1440, 900}, {0, 0, 1440, 875}},
                                      {{1440, 0, 1000, 800}, {1440, 0, 1000, 780}}};
    const std::vector<QRectF> frames{
        {100, 100, 280, 200},   // first screen
        {1300, 100, 280, 200},  // 140 wide on each: the earlier screen
        {1400, 100, 280, 200},  // mostly the second
        {5000, 5000, 280, 200}, // on none: the fallback
    };
    // The third frame shows 40 points on the first screen and 240 on the second. The last argument
    // is the index of the fallback screen, so only frame 3 changes groups between the two calls.
    EXPECT_EQ(
        groupByScreen(frames, screens, 1),
        (std::vector<ScreenGroup>{{{0, 0, 1440, 875}, {0, 1}}, {{1440, 0, 1000, 780}, {2, 3}}}));
    EXPECT_EQ(
        groupByScreen(frames, screens, 0),
        (std::vector<ScreenGroup>{{{0, 0, 1440, 875}, {0, 1, 3}}, {{1440, 0, 1000, 780}, {2}}}));
}

// An empty screen list must not lose notes: both indices come back in one group of 1440 × 900,
// even for a frame at negative x.
TEST(ScreenGroups, WithoutScreensEverythingIsLaidOutOnADefaultScreen) {
    EXPECT_EQ(groupByScreen({{5, 5, 10, 10}, {-500, 0, 10, 10}}, {}, 0),
              (std::vector<ScreenGroup>{{{0, 0, 1440, 900}, {0, 1}}}));
}

} // namespace
