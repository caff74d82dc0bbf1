/*
 * Pins down where note windows go, in coordinates whose y grows upward: a QRectF's y is the
 * window's bottom edge and y plus height its top, so moving down lowers y. The placement functions
 * take screens, stored frames and taken origins as arguments and return frames, so no window is
 * opened here. A frame that had to be brought back onto a screen also yields its top-left corner,
 * and RescuedPlacements keeps such corners by note id.
 */
#include "windows/WindowPlacement.h"
#include "windows/RescuedPlacements.h"

#include "GeometryPrinting.h"

#include <gtest/gtest.h>

namespace {

using namespace WindowPlacement;

const QRectF visible(0, 0, 1440, 875);

// Two heights matter below: centring uses the 875 high visible part, while stored sizes are capped
// by the 900 high frame.
Screens oneScreen() {
    return {visible, {visible}, QRectF(0, 0, 1440, 900)};
}

// ---- Cascade ----

TEST(Cascade, TheFirstNoteIsCentredAndEachNextOneSteps25RightAndDown) {
    const QSizeF size(280, 200);
    const QPointF near = centeredOrigin(size, visible);
    EXPECT_EQ(near, QPointF(580, 338)); // 437.5 - 100 rounds half away from zero
    EXPECT_EQ(cascadedOrigin(near, size, visible, {}), QPointF(580, 338));
    EXPECT_EQ(cascadedOrigin(near, size, visible, {{580, 338}}), QPointF(605, 313));
    // "Taken" means within 5 points on both axes.
    EXPECT_EQ(cascadedOrigin(near, size, visible, {{584, 334}}), QPointF(605, 313));
    // Exactly 5 points away is no longer taken, so the first spot stays free.
    EXPECT_EQ(cascadedOrigin(near, size, visible, {{585, 338}}), QPointF(580, 338));
}

// Candidates are compared with the taken origins before they are kept inside. From k = 14 the
// listed y is negative (338 - 350 = -12); a candidate already raised to 0 would miss that entry
// and the search would stop at (930, 0).
TEST(Cascade, TwentyTakenCandidatesGo500RightAndDownKeptInside) {
    std::vector<QPointF> taken;
    for (int k = 0; k < 20; ++k)
        taken.emplace_back(580 + 25 * k, 338 - 25 * k);
    // (1080, -162): the bottom is kept on the visible frame; the right edge is not reached.
    EXPECT_EQ(cascadedOrigin({580, 338}, {280, 200}, visible, taken), QPointF(1080, 0));
    EXPECT_EQ(cascadedOrigin({580, 338}, {600, 200}, visible, taken), QPointF(840, 0));
}

// The top is left alone, so y = 2000 stays. On the right, x is pulled back to 1440 - 280 = 1160.
TEST(Cascade, OnlyTheLeftRightAndBottomAreKept) {
    EXPECT_EQ(cascadedOrigin({-50, 2000}, {280, 200}, visible, {}), QPointF(0, 2000));
    EXPECT_EQ(cascadedOrigin({1300.5, 10}, {280, 200}, visible, {}), QPointF(1160, 10));
}

// ---- A new panel ----

TEST(NewPanelFrame, AStoredFrameIsUsedWithTheMinimumSize) {
    NewPanel placed =
        placeNewPanel(NotePoint{100, 300}, NoteSize{280, 200}, false, {280, 200}, oneScreen(), {});
    EXPECT_EQ(placed.frame, QRectF(100, 300, 280, 200));
    EXPECT_FALSE(placed.expandedSize);
    EXPECT_FALSE(placed.rescuedTopLeft);

    // Each side is raised to its own minimum, 150 and 100, not to the default size. The
    // bottom-left corner stays put.
    placed =
        placeNewPanel(NotePoint{100, 300}, NoteSize{100, 50}, false, {280, 200}, oneScreen(), {});
    EXPECT_EQ(placed.frame, QRectF(100, 300, 150, 100));
}

TEST(NewPanelFrame, ACollapsedNoteKeepsItsTopEdgeAndItsSizeToExpandTo) {
    // The strip is 22 high and hangs from the full note's top edge: 20 + 400 - 22 = 398.
    const NewPanel placed =
        placeNewPanel(NotePoint{10, 20}, NoteSize{300, 400}, true, {280, 200}, oneScreen(), {});
    EXPECT_EQ(placed.frame, QRectF(10, 398, 300, 22));
    EXPECT_EQ(placed.expandedSize, QSizeF(300, 400));

    // The top edge comes from the stored height, 20 + 50 - 22 = 48, not from the 100 minimum. The
    // width is raised to 150, yet the size to expand to stays as stored.
    const NewPanel narrow =
        placeNewPanel(NotePoint{10, 20}, NoteSize{100, 50}, true, {280, 200}, oneScreen(), {});
    EXPECT_EQ(narrow.frame, QRectF(10, 48, 150, 22));
    EXPECT_EQ(narrow.expandedSize, QSizeF(100, 50));
}

TEST(NewPanelFrame, WithoutAStoredFrameTheDefaultSizeIsCentredAndCascaded) {
    EXPECT_EQ(placeNewPanel(std::nullopt, std::nullopt, false, {280, 200}, oneScreen(), {}).frame,
              QRectF(580, 338, 280, 200));
    EXPECT_EQ(
        placeNewPanel(std::nullopt, std::nullopt, false, {280, 200}, oneScreen(), {{580, 338}})
            .frame,
        QRectF(605, 313, 280, 200));
    // A stored size without a position is centred by that size.
    EXPECT_EQ(
        placeNewPanel(std::nullopt, NoteSize{400, 300}, false, {280, 200}, oneScreen(), {}).frame,
        QRectF(520, 288, 400, 300));
}

// With no screen to compare against, a stored frame is used as it is and does not count as
// rescued.
TEST(NewPanelFrame, WithoutScreensItGoesTo200By200) {
    const NewPanel placed = placeNewPanel(std::nullopt, std::nullopt, false, {280, 200}, {}, {});
    EXPECT_EQ(placed.frame, QRectF(200, 200, 280, 200));
    const NewPanel away =
        placeNewPanel(NotePoint{5000, 5000}, NoteSize{280, 200}, false, {280, 200}, {}, {});
    EXPECT_EQ(away.frame, QRectF(5000, 5000, 280, 200));
    EXPECT_FALSE(away.rescuedTopLeft);
}

TEST(NewPanelFrame, AFrameNoScreenShowsIsCentredAndRemembered) {
    // The remembered point is the top-left corner, so its y is 338 + 200 = 538, not the frame's
    // own y.
    const NewPanel placed = placeNewPanel(NotePoint{5000, 5000}, NoteSize{280, 200}, false,
                                          {280, 200}, oneScreen(), {});
    EXPECT_EQ(placed.frame, QRectF(580, 338, 280, 200));
    EXPECT_EQ(placed.rescuedTopLeft, QPointF(580, 538));
    // Touching a screen's edge is not being shown on it.
    EXPECT_TRUE(
        placeNewPanel(NotePoint{1440, 100}, NoteSize{280, 200}, false, {280, 200}, oneScreen(), {})
            .rescuedTopLeft);
    // One point of overlap is enough to leave the note where it was stored.
    EXPECT_FALSE(
        placeNewPanel(NotePoint{1439, 100}, NoteSize{280, 200}, false, {280, 200}, oneScreen(), {})
            .rescuedTopLeft);
}

TEST(NewPanelFrame, StoredSizesAreKeptWithinTheScreens) {
    // The cap changes the size without moving the window: it runs past the right edge, which is
    // accepted because part of it is shown.
    const NewPanel wide = placeNewPanel(NotePoint{100, 300}, NoteSize{100000, 200}, false,
                                        {280, 200}, oneScreen(), {});
    EXPECT_EQ(wide.frame, QRectF(100, 300, 1440, 200));
    // With the height capped at 900 the top edge is 300 + 900 = 1200, so the strip spans 1178 to
    // 1200. Centring then uses the strip's height: (875 - 22) / 2 = 426.5, rounded to 427.
    const NewPanel huge = placeNewPanel(NotePoint{100, 300}, NoteSize{100000, 100000}, true,
                                        {280, 200}, oneScreen(), {});
    EXPECT_EQ(huge.expandedSize, QSizeF(1440, 900));
    // The strip's top edge lies above every screen: it is centred.
    EXPECT_EQ(huge.frame, QRectF(0, 427, 1440, 22));
    EXPECT_EQ(huge.rescuedTopLeft, QPointF(0, 449));
}

TEST(DefaultNoteSize, ReadsTheSettingsText) {
    EXPECT_EQ(defaultSize(QStringLiteral("280x200")), QSizeF(280, 200));
    EXPECT_EQ(defaultSize(QStringLiteral("320x240")), QSizeF(320, 240));
    EXPECT_EQ(defaultSize(QStringLiteral("100x50")), QSizeF(100, 50));
    // Zero, negative, infinite, not-a-number and very large widths fall back just like text
    // without two numbers.
    for (const char* bad :
         {"", "wide", "320", "0x200", "-5x200", "infx200", "nanx200", "200000x200"})
        EXPECT_EQ(defaultSize(QString::fromLatin1(bad)), QSizeF(280, 200)) << bad;
}

// ---- Reading order ----

TEST(ReadingOrder, ColumnsLeftToRightAndTopToBottomWithinAColumn) {
    // Within a column x no longer counts: d at x = 0 follows a at x = 10 because their heights are
    // equal and a was given first.
    const std::vector<QString> order = readingOrder(
        {{"c.md", {400, 500}}, {"a.md", {10, 100}}, {"b.md", {15, 600}}, {"d.md", {0, 100}}});
    // a, b and d share a column (within 20 points): the higher first; a and d tie and keep
    // their order.
    EXPECT_EQ(order, (std::vector<QString>{"b.md", "a.md", "d.md", "c.md"}));
    EXPECT_EQ(readingOrder({{"right.md", {115, 900}}, {"left.md", {100, 100}}}),
              (std::vector<QString>{"right.md", "left.md"}));
}

// ---- Screens changed ----

TEST(Reconcile, WindowsWhoseScreenWentAwayAreCentredEachNext20RightAndDown) {
    const QRectF main(0, 0, 1440, 875);
    // An entry holds the id, the frame the window belongs in, and the frame it has now. Steps come
    // back in the same order, including one for a window that needs nothing.
    const std::vector<ReconcileStep> steps =
        reconcile({{"a.md", QRectF(2000, 300, 280, 200), QRectF(2000, 300, 280, 200)},
                   {"b.md", QRectF(2400, 300, 280, 200), QRectF(2400, 300, 280, 200)},
                   {"c.md", QRectF(100, 100, 280, 200), QRectF(100, 100, 280, 200)}},
                  {main}, main, QRectF(0, 0, 1440, 900));
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].frame, QRectF(580, 338, 280, 200));
    EXPECT_EQ(steps[0].rescuedTopLeft, QPointF(580, 538));
    EXPECT_EQ(steps[1].frame, QRectF(600, 318, 280, 200));
    EXPECT_EQ(steps[1].rescuedTopLeft, QPointF(600, 518));
    // Still shown and where it belongs: nothing to do, nothing to remember.
    EXPECT_FALSE(steps[2].frame);
    EXPECT_FALSE(steps[2].rescuedTopLeft);
}

// Returning to the stored frame is not a rescue, so no corner is remembered.
TEST(Reconcile, AWindowMovedByTheSystemGoesBackToItsStoredFrame) {
    const std::vector<ReconcileStep> steps =
        reconcile({{"a.md", QRectF(100, 100, 280, 200), QRectF(130, 90, 280, 200)}}, {visible},
                  visible, std::nullopt);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].frame, QRectF(100, 100, 280, 200));
    EXPECT_FALSE(steps[0].rescuedTopLeft);
}

// Centred, the wide window would span -80 to 1520; keeping its right edge at 1440 moves it to
// -160. The tall one would start below 0, so its bottom is raised to 0 and its top reaches 1200.
// Its x is 580 + 20 because it is the second one rescued.
TEST(Reconcile, LargeWindowsKeepTheRightAndBottomEdgesOnTheArea) {
    const std::vector<ReconcileStep> steps =
        reconcile({{"wide.md", QRectF(3000, 300, 1600, 200), {}},
                   {"tall.md", QRectF(3000, 300, 280, 1200), {}}},
                  {visible}, visible, std::nullopt);
    EXPECT_EQ(steps[0].frame, QRectF(-160, 338, 1600, 200));
    EXPECT_EQ(steps[1].frame, QRectF(600, 0, 280, 1200));
}

// ---- Rescue spots ----

TEST(RescuedPlacementsTest, KeepTheFilePositionOnlyWhileTheWindowSitsThere) {
    RescuedPlacements placements;
    EXPECT_FALSE(placements.keepsFilePosition("a.md", QRectF(580, 338, 280, 200)));
    placements.topLeftById.insert("a.md", QPointF(580, 538));
    // A resize that keeps the top-left corner keeps the spot.
    EXPECT_TRUE(placements.keepsFilePosition("a.md", QRectF(580, 388, 280, 150)));
    EXPECT_TRUE(placements.keepsFilePosition("a.md", QRectF(580, 338, 280, 200)));
    // Asking has a side effect: a window one point off the spot drops the entry, so the next call
    // fails although the window is back at the remembered corner.
    EXPECT_FALSE(placements.keepsFilePosition("a.md", QRectF(581, 338, 280, 200)));
    EXPECT_FALSE(placements.keepsFilePosition("a.md", QRectF(580, 338, 280, 200)));
    EXPECT_TRUE(placements.topLeftById.isEmpty());
}

TEST(RescuedPlacementsTest, MoveWithARenameAndAreForgotten) {
    RescuedPlacements placements;
    placements.topLeftById.insert("a.md", QPointF(1, 2));
    placements.rekey("a.md", "b.md");
    EXPECT_EQ(placements.topLeftById, (QHash<QString, QPointF>{{"b.md", QPointF(1, 2)}}));
    // Renaming an id that has no entry must not create one under the new id.
    placements.rekey("missing.md", "c.md");
    EXPECT_FALSE(placements.topLeftById.contains("c.md"));
    placements.forget("b.md");
    EXPECT_TRUE(placements.topLeftById.isEmpty());
}

} // namespace
