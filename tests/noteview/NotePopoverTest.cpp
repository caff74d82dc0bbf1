/*
 * Checks the placement calculation against a table, then how a view's show flags and its real
 * popovers keep in step. Setting a flag opens the popover of that kind, and closing it from
 * outside sets the flag back at once, while the object itself goes later, so the tests settle
 * before they expect a null pointer. A flag may also stay set with nothing on screen, when the
 * anchor is hidden or no content is supplied.
 */
#include "support/NoteViewTestSupport.h"

#include "noteview/NotePopover.h"

#include <QTest>

namespace {

struct PlaceRow {
    const char* name;
    QRect anchor;
    QRect frame;
    NotePopover::Edge edge;
    // Counted from the frame's left edge and kept 17 from either end. The right-hand anchor has
    // its centre at 986, which is 186 from a frame starting at 800, and is held at 200 - 17 = 183.
    int arrowX;
};

void PrintTo(const PlaceRow& row, std::ostream* os) {
    *os << row.name;
}

class PopoverPlacement : public ::testing::TestWithParam<PlaceRow> {};

// Content of 200 × 100 on a 1000 × 800 screen; the window adds the 8-point arrow.
TEST_P(PopoverPlacement, GoesBelowItsAnchorUnlessThereIsNoRoom) {
    const PlaceRow& row = GetParam();
    const NotePopover::Placement p =
        NotePopover::place(row.anchor, QSize(200, 100), QRect(0, 0, 1000, 800));
    EXPECT_EQ(p.frame, row.frame);
    EXPECT_EQ(p.edge, row.edge);
    EXPECT_EQ(p.arrowX, row.arrowX);
}

// The first row centres on 400 + 24 = 424, so the frame starts at 424 - 100 = 324. In the second,
// a frame below would run from 772 to 880, past 800, so it ends at the anchor's top instead: 750 -
// 108 = 642.
INSTANTIATE_TEST_SUITE_P(
    Table, PopoverPlacement,
    ::testing::Values(PlaceRow{"centred below", QRect(400, 100, 48, 22), QRect(324, 122, 200, 108),
                               NotePopover::Edge::below, 100},
                      PlaceRow{"flipped above at the bottom", QRect(400, 750, 48, 22),
                               QRect(324, 642, 200, 108), NotePopover::Edge::above, 100},
                      PlaceRow{"kept on the screen at the left", QRect(0, 100, 28, 22),
                               QRect(0, 122, 200, 108), NotePopover::Edge::below, 17},
                      PlaceRow{"kept on the screen at the right", QRect(972, 100, 28, 22),
                               QRect(800, 122, 200, 108), NotePopover::Edge::below, 183}));

class PopoverPresentationTest : public NoteViewFixture {};

TEST_F(PopoverPresentationTest, AnOutsideCloseClearsTheFlagAndFalseCloses) {
    writeNote("P.md", "P", "");
    StickyNoteView& view = open("P.md");
    view.setShowColorPicker(true);
    NotePopover* popover = view.popover(NotePopoverKind::colorPicker).popover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->edge(), NotePopover::Edge::below);
    const QRect anchor(view.titleBar().gripDotsSlot().mapToGlobal(QPoint()), QSize(48, 22));
    EXPECT_EQ(popover->geometry().top(), anchor.bottom() + 1);
    EXPECT_EQ(popover->geometry().center().x(), anchor.center().x());
    popover->close(); // what a click elsewhere does
    EXPECT_FALSE(view.showColorPicker());
    settle();
    EXPECT_EQ(view.popover(NotePopoverKind::colorPicker).popover(), nullptr);

    view.setShowDeleteConfirm(true);
    QPointer<NotePopover> confirm = view.popover(NotePopoverKind::deleteConfirm).popover();
    ASSERT_TRUE(confirm);
    QTest::keyClick(confirm, Qt::Key_Escape);
    EXPECT_FALSE(view.showDeleteConfirm());
    view.setShowDeleteConfirm(true);
    confirm = view.popover(NotePopoverKind::deleteConfirm).popover();
    view.setShowDeleteConfirm(false);
    settle();
    EXPECT_TRUE(confirm.isNull());
}

TEST_F(PopoverPresentationTest, APressOnTheAnchorOnlyClosesIt) {
    writeNote("P.md", "P", "");
    StickyNoteView& view = open("P.md");
    const auto pressAt = [&](QWidget& target) {
        view.setShowColorPicker(true);
        QPointer<NotePopover> popover = view.popover(NotePopoverKind::colorPicker).popover();
        EXPECT_TRUE(popover);
        const QPoint global = target.mapToGlobal(QPoint(5, 5));
        // An open popup receives presses made outside it, so the event goes to the popover, in its
        // own coordinates, with the global point saying what was hit.
        QMouseEvent press(QEvent::MouseButtonPress, popover->mapFromGlobal(QPointF(global)),
                          QPointF(global), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(popover, &press);
        EXPECT_FALSE(view.showColorPicker());
        // Qt can replay the press that closed a popup to the widget below unless this is set. On
        // the anchor a replay could open the popover again; on the close slot it must be let
        // through. It is read before settle, which may destroy the popover.
        const bool noReplay = popover->testAttribute(Qt::WA_NoMouseReplay);
        settle();
        return noReplay;
    };
    EXPECT_TRUE(pressAt(view.titleBar().gripDotsSlot()));
    EXPECT_FALSE(pressAt(view.titleBar().closeSlot()));
}

TEST_F(PopoverPresentationTest, APopoverWhoseAnchorIsHiddenOpensWhenItShows) {
    writeNote("P.md", "P", "");
    AppSettings::setValue(SettingsKey::defaultAllSpaces, false);
    StickyNoteView& view = open("P.md");
    view.viewModel().setShowOnAllSpaces(false); // no badge
    view.setShowAllSpacesPopover(true);
    PopoverPresentation& spaces = view.popover(NotePopoverKind::allSpaces);
    EXPECT_TRUE(spaces.isWaitingForAnchor());
    EXPECT_EQ(spaces.popover(), nullptr);
    // Showing the badge is enough to open it: the flag is still set from before.
    view.viewModel().setShowOnAllSpaces(true);
    settle();
    ASSERT_NE(spaces.popover(), nullptr);
    EXPECT_EQ(spaces.popover()->anchor(), &view.titleBar().allSpacesBadge());
}

TEST_F(PopoverPresentationTest, WithoutContentNothingOpensAndTheStateStays) {
    writeNote("P.md", "P", "");
    openStore();
    // Replaced before open, so that the view is made with hooks that supply no content.
    services->hooks = StickyNoteView::Hooks{};
    StickyNoteView& view = open("P.md");
    view.setShowColorPicker(true);
    EXPECT_EQ(view.popover(NotePopoverKind::colorPicker).popover(), nullptr);
    EXPECT_TRUE(view.showColorPicker());
}

TEST_F(PopoverPresentationTest, ClosingTheViewTakesItsPopoversAlong) {
    writeNote("P.md", "P", "");
    StickyNoteView& view = open("P.md");
    view.setShowColorPicker(true);
    QPointer<NotePopover> popover = view.popover(NotePopoverKind::colorPicker).popover();
    ASSERT_TRUE(popover);
    services->closeWindow("P.md");
    settle();
    EXPECT_TRUE(popover.isNull());
}

} // namespace
