/*
 * Checks which grip dots are lit at chosen milliseconds of each animation, and where a note view
 * reports the dots' frame. The animation tests start a wave or a bump on the fixture's clock, step
 * that clock and compare the lit indices; even work due now appears only once the clock runs. The
 * frame tests read StickyPanelDots::dotsRectByNoteId, a map shared by the views and keyed by file
 * name, which has to follow layout, hiding, renaming and destruction.
 */
#include "support/NoteViewTestSupport.h"

#include "noteview/GripDotsView.h"

namespace {

using namespace std::chrono_literals;

class GripDots : public NoteViewFixture {
protected:
    // The lit dots at each of the given times (ms after the start), stepping the clock.
    std::vector<QSet<int>> litAt(StickyNoteView& view, const std::vector<int>& times) {
        std::vector<QSet<int>> seen;
        int now = 0;
        // The times must not decrease. A first 0 leaves the clock in place and runs only what is
        // already due, which shows the steps scheduled without delay; {0, 79, 80} then advances by
        // 79 and 1 ms.
        for (int t : times) {
            if (t > now)
                advance(Clock::Milliseconds(t - now));
            else
                clock.runDue();
            now = t;
            seen.push_back(view.gripAnimDots());
        }
        return seen;
    }
};

TEST_F(GripDots, WavesLightInTurnAndClearAtTheirTime) {
    writeNote("W.md", "W", "");
    StickyNoteView& view = open("W.md");
    view.animateGripDots(QStringLiteral("center"));
    EXPECT_EQ(
        litAt(view, {0, 79, 80, 259, 260}),
        (std::vector<QSet<int>>{
            {1, 2, 5, 6}, {1, 2, 5, 6}, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}, {}}));
    view.animateGripDots(QStringLiteral("right"));
    // Four dots make a row, so column c holds c and c + 4. One column joins every 50 ms: 50 ms
    // gives {0, 4} and {1, 5}, and 150 ms completes the eight.
    EXPECT_EQ(litAt(view, {0, 50, 150, 299, 300}),
              (std::vector<QSet<int>>{
                  {0, 4}, {0, 1, 4, 5}, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}, {}}));
    view.animateGripDots(QStringLiteral("both"));
    EXPECT_EQ(
        litAt(view, {0, 200, 349, 350}),
        (std::vector<QSet<int>>{{0}, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}, {}}));
    view.animateGripDots(QStringLiteral("top-edge"));
    EXPECT_EQ(litAt(view, {0, 99, 100}), (std::vector<QSet<int>>{{0, 1, 2, 3}, {0, 1, 2, 3}, {}}));
}

// A new wave empties the dots at once; what the earlier one scheduled still runs.
TEST_F(GripDots, ALaterWaveDoesNotCancelTheStepsOfAnEarlierOne) {
    writeNote("W.md", "W", "");
    StickyNoteView& view = open("W.md");
    view.animateGripDots(QStringLiteral("right"));
    advance(100ms);
    EXPECT_EQ(view.gripAnimDots(), (QSet<int>{0, 1, 2, 4, 5, 6}));
    view.animateGripDots(QStringLiteral("top-edge"));
    EXPECT_TRUE(view.gripAnimDots().isEmpty());
    clock.runDue();
    EXPECT_EQ(view.gripAnimDots(), (QSet<int>{0, 1, 2, 3}));
    advance(50ms); // the first wave's last column
    // The old wave adds {3, 7} at 150 ms, and 3 was already lit by the edge, so 7 is the only new
    // one.
    EXPECT_EQ(view.gripAnimDots(), (QSet<int>{0, 1, 2, 3, 7}));
    advance(50ms); // the edge's clear at 0.1 s
    EXPECT_TRUE(view.gripAnimDots().isEmpty());
}

TEST_F(GripDots, TheBumpLightsAtMostFiveAndIsOverAt0_48s) {
    writeNote("B.md", "B", "");
    StickyNoteView& view = open("B.md");
    view.animateGripDotsSequentialBump();
    std::size_t most = 0;
    for (int ms = 0; ms < 480; ms += 5) {
        clock.runDue();
        most = std::max<std::size_t>(most, view.gripAnimDots().size());
        if (ms == 200) {
            EXPECT_EQ(view.gripAnimDots(), (QSet<int>{1, 2, 3, 4, 5}));
        }
        // Sampling comes before the step, so the loop reads 0 to 475 ms and leaves the clock at
        // 480 for the last check.
        advance(5ms);
    }
    EXPECT_EQ(most, 5u);
    EXPECT_EQ(view.gripAnimDots(), QSet<int>{});
}

TEST_F(GripDots, AViewDestroyedWithStepsPendingLeavesThemHarmless) {
    writeNote("Gone.md", "Gone", "");
    StickyNoteView& view = open("Gone.md");
    view.animateGripDotsSequentialBump();
    view.animateGripDots(QStringLiteral("center"));
    view.scheduleDebouncedSave();
    advance(20ms);
    services->calls.clear();
    services->closeWindow("Gone.md");
    settle();
    ASSERT_EQ(services->view("Gone.md"), nullptr);
    // Runs the clock past the centre wave's steps at 80 and 260 ms and past the waiting save,
    // after their view is gone.
    advance(2s);
    EXPECT_EQ(services->count("onSave"), 0);
}

TEST_F(GripDots, TheDotsFrameIsInTheWindowWhileShownAndGoneOnHideAndDestruction) {
    writeNote("Map.md", "Map", "");
    StickyNoteView& view = open("Map.md");
    settle();
    QWidget* panel = services->panel("Map.md");
    const TitlebarSlot& slot = view.titleBar().gripDotsSlot();
    const QRectF expected(QPointF(slot.mapTo(panel, QPoint())), QSizeF(48, 22));
    ASSERT_TRUE(StickyPanelDots::dotsRectByNoteId.contains("Map.md"));
    EXPECT_EQ(StickyPanelDots::dotsRectByNoteId.value("Map.md"), expected);
    EXPECT_EQ(view.dotsFrameInWindow(), expected);
    EXPECT_EQ(view.shareAnchorRect(), expected);
    EXPECT_EQ(expected.x(), panel->width() - 28 - 48);

    panel->resize(400, 250);
    settle();
    EXPECT_EQ(StickyPanelDots::dotsRectByNoteId.value("Map.md").x(), 400 - 28 - 48);

    panel->hide();
    // Checked with no settle in between: the entry has to go during the hide itself.
    EXPECT_FALSE(StickyPanelDots::dotsRectByNoteId.contains("Map.md"));
    panel->show();
    settle();
    EXPECT_TRUE(StickyPanelDots::dotsRectByNoteId.contains("Map.md"));

    ASSERT_TRUE(view.callbacks().onRename(QStringLiteral("Moved")));
    settle();
    EXPECT_FALSE(StickyPanelDots::dotsRectByNoteId.contains("Map.md"));
    EXPECT_TRUE(StickyPanelDots::dotsRectByNoteId.contains("Moved.md"));

    delete panel; // the view goes with it, never hidden first
    // Only the shared map is read here, as view no longer exists; its destruction has to remove
    // the entry without a hide before it.
    EXPECT_FALSE(StickyPanelDots::dotsRectByNoteId.contains("Moved.md"));
}

TEST_F(GripDots, WithoutTheDotsFrameTheShareAnchorSitsLeftOfTheRightEdge) {
    NoteViewModel model(Note::make({.filename = "Loose.md"}));
    StickyNoteView view(model, {}, StickyNoteView::Services{&clock, nullptr, {}, {}});
    view.resize(300, 200);
    EXPECT_EQ(view.shareAnchorRect(), QRectF(300 - 80, 2, 44, 20));
}

} // namespace
