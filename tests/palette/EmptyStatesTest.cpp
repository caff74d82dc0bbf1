/*
 * Checks the palette's empty views, its grip dots and its floating ghost on a manual clock, so
 * animations are stepped exactly and no test waits in real time. Each test builds a widget under
 * the fixture's root, drives it by showing it, giving it a length or moving the clock, and reads
 * its state back. The suites are aliases of one fixture, which installs its own desktop settings
 * before a test and puts the earlier ones back afterwards. The widgets are locals or temporaries,
 * so they leave the root before it is destroyed.
 */
#include "palette/EmptyStates.h"
#include "palette/PaletteGripDots.h"
#include "palette/PaletteScale.h"
#include "palette/PixelGhost.h"
#include "platform/gui/DesktopSettings.h"

#include "PaletteTestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Desktop settings of the test's own, Reduce Motion off unless a test turns it on.
class MotionTest : public ::testing::Test {
protected:
    void SetUp() override { m_previous = DesktopSettings::install(&desktop); }
    // The installed settings are a member of this fixture, so leaving them in place would keep a
    // pointer to a destroyed object.
    void TearDown() override { DesktopSettings::install(m_previous); }

    // Members are destroyed in reverse order, so the root goes before the clock and the settings.
    DesktopSettings desktop;
    ManualClock clock;
    // Hidden until a test shows it. A child's show() makes it visible only when the root is shown
    // too, so tests of coming into view show both.
    QWidget root; // the palette's root: its scale

private:
    DesktopSettings* m_previous = nullptr;
};

using EmptyVault = MotionTest;

TEST_F(EmptyVault, NoNotesYetOrNotesOnTheirWay) {
    EXPECT_EQ(EmptyVaultView(0, clock, &root).texts(),
              (QStringList{"NO NOTES YET", "Type a title to create your first note",
                           "new note from anywhere"}));
    // A count below zero is taken as nothing on its way.
    EXPECT_EQ(EmptyVaultView(-2, clock, &root).texts().value(0), QStringLiteral("NO NOTES YET"));
    EXPECT_EQ(EmptyVaultView(1, clock, &root).texts(),
              (QStringList{"Downloading from iCloud…", "1 note is on their way"}));
    EXPECT_EQ(EmptyVaultView(3, clock, &root).texts().value(1),
              QStringLiteral("3 notes are on their way"));
    EXPECT_EQ(EmptyVaultView(0, clock, &root).findChildren<PixelGhost*>().size(), 1);
}

using NoResults = MotionTest;

TEST_F(NoResults, OneOfSixCaptionsPickedEachTimeItComesIntoView) {
    EXPECT_EQ(NoResultsView::quips(), (QStringList{"NO NOTES FOUND", "GHOST TOWN", "NOTHING HERE",
                                                   "NO MATCHES", "OUT OF NOTES", "GAME OVER"}));
    NoResultsView view(0, clock, &root);
    root.show();
    QSet<QString> seen;
    // The caption is random, so the loop goes on until all six have been seen. If the picks are
    // even, the chance that 200 of them miss one is far below one in a billion.
    for (int i = 0; i < 200 && seen.size() < 6; ++i) {
        view.show();
        seen.insert(view.caption());
        // Hidden again, so that the next show counts as coming into view and picks anew.
        view.hide();
    }
    EXPECT_EQ(seen.size(), 6);
    EXPECT_EQ(view.texts().size(), 1) << "no iCloud line";
    EXPECT_EQ(NoResultsView(2, clock, &root).texts().value(1),
              QStringLiteral("2 notes still downloading from iCloud…"));
    EXPECT_EQ(NoResultsView(1, clock, &root).texts().value(1),
              QStringLiteral("1 note still downloading from iCloud…"));
}

using GripDots = MotionTest;

TEST_F(GripDots, EachLengthLightsItsColumnForAMoment) {
    PaletteGripDots dots(clock, &root);
    dots.setKeystrokeCount(0); // the first value lights nothing
    EXPECT_TRUE(dots.litDots().isEmpty());
    dots.setKeystrokeCount(1);
    // The eight dots form two rows of four, so column c holds dots c and c + 4. The column is the
    // length modulo 4: 1 lights column 1, 5 lights it again, and 4 and 0 light column 0.
    EXPECT_EQ(dots.litDots(), (QSet<int>{1, 5}));
    clock.advance(std::chrono::milliseconds(100));
    dots.setKeystrokeCount(2);
    EXPECT_EQ(dots.litDots(), (QSet<int>{1, 5, 2, 6}));
    clock.advance(std::chrono::milliseconds(200));
    // 300 ms have passed since column 1 lit but only 200 since column 2 did, so each column keeps
    // its own time.
    EXPECT_EQ(dots.litDots(), (QSet<int>{2, 6})) << "column 1 dark 0.3 s after it lit";
    dots.setKeystrokeCount(4);
    EXPECT_TRUE(dots.litDots().contains(0)) << "four characters light the first column";
    dots.setKeystrokeCount(0);
    EXPECT_TRUE(dots.litDots().contains(4)) << "so does clearing";
}

TEST_F(GripDots, AColumnLitTwiceGoesDarkAfterItsFirstLighting) {
    PaletteGripDots dots(clock, &root);
    dots.setKeystrokeCount(0);
    dots.setKeystrokeCount(1);
    clock.advance(std::chrono::milliseconds(200));
    dots.setKeystrokeCount(5); // column 1 again
    clock.advance(std::chrono::milliseconds(100));
    // Lit at 0 and again at 200 ms, the column still goes dark at 300: a second lighting does not
    // extend the first.
    EXPECT_FALSE(dots.litDots().contains(1));
    clock.advance(std::chrono::milliseconds(300));
    // Now at 600 ms, past the end of the second lighting at 500, which must not have brought the
    // column back.
    EXPECT_FALSE(dots.litDots().contains(1));
}

TEST_F(GripDots, LitAndDarkDotsAndTheirEasing) {
    PaletteGripDots dots(clock, &root);
    EXPECT_DOUBLE_EQ(dots.dotOpacity(0), 0.35);
    EXPECT_DOUBLE_EQ(dots.dotScale(0), 0.85);
    dots.setKeystrokeCount(0);
    dots.setKeystrokeCount(4);
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_GT(dots.dotOpacity(0), 0.35);
    EXPECT_LT(dots.dotOpacity(0), 0.95);
    // 230 ms after lighting, the easing has to be complete, while the dot is still short of the
    // 300 ms at which it goes dark.
    clock.advance(std::chrono::milliseconds(130));
    EXPECT_DOUBLE_EQ(dots.dotOpacity(0), 0.95);
    EXPECT_DOUBLE_EQ(dots.dotScale(0), 1.2);
}

TEST_F(GripDots, ComingIntoViewSweepsLeftToRight) {
    PaletteGripDots dots(clock, &root);
    root.show();
    dots.show();
    // The first column is lit by work due on the clock, not inside show(), so the clock has to run
    // once without moving.
    clock.runDue();
    EXPECT_EQ(dots.litDots(), (QSet<int>{0, 4}));
    clock.advance(std::chrono::milliseconds(40));
    EXPECT_EQ(dots.litDots(), (QSet<int>{0, 4, 1, 5}));
    // The columns light at 0, 40, 80 and 120 ms and each goes dark 300 ms later, at 300, 340, 380
    // and 420. This step reaches 120, the next ones 300 and 420.
    clock.advance(std::chrono::milliseconds(80));
    EXPECT_EQ(dots.litDots().size(), 8);
    clock.advance(std::chrono::milliseconds(180));
    EXPECT_EQ(dots.litDots(), (QSet<int>{1, 5, 2, 6, 3, 7})) << "the first column went at 0.3 s";
    clock.advance(std::chrono::milliseconds(120));
    EXPECT_TRUE(dots.litDots().isEmpty()) << "the last at 0.42 s";
}

TEST_F(GripDots, NothingLightsWithReduceMotion) {
    desktop.setReduceMotion(true);
    PaletteGripDots dots(clock, &root);
    root.show();
    dots.show();
    // Both things that light dots are tried, coming into view and a changed length; the 0 only
    // sets the starting value.
    dots.setKeystrokeCount(0);
    dots.setKeystrokeCount(1);
    clock.runDue();
    EXPECT_TRUE(dots.litDots().isEmpty());
}

using Ghost = MotionTest;

TEST_F(Ghost, FloatsUpAndDownWhileShown) {
    PaletteScale::setEnvironment(&root, 1.15);
    PixelGhost ghost(48, clock, &root);
    // The width is 48 * 1.15 = 55.2, rounded up to 56 so that the sprite is not cut.
    EXPECT_EQ(ghost.sizeHint(), QSize(56, 65));
    // Positive offsets are downwards, and the 4 points of travel grow with the palette's scale to
    // 4.6.
    EXPECT_DOUBLE_EQ(ghost.bobOffset(), 4 * 1.15) << "rests low";
    root.show();
    ghost.show();
    clock.advance(std::chrono::milliseconds(550));
    EXPECT_NEAR(ghost.bobOffset(), 0, 1e-6) << "half way up";
    clock.advance(std::chrono::milliseconds(550));
    EXPECT_NEAR(ghost.bobOffset(), -4 * 1.15, 1e-6) << "at the top after 1.1 s";
    clock.advance(std::chrono::milliseconds(1100));
    EXPECT_NEAR(ghost.bobOffset(), 4 * 1.15, 1e-6) << "and back down";
}

TEST_F(Ghost, RestsWithReduceMotion) {
    desktop.setReduceMotion(true);
    PixelGhost ghost(48, clock, &root);
    root.show();
    ghost.show();
    clock.advance(std::chrono::milliseconds(550));
    // The clock has moved as far as it does for the half-way point above, so an unchanged 4 means
    // no movement. No scale is set here, so the offset is the plain 4.
    EXPECT_DOUBLE_EQ(ghost.bobOffset(), 4);
    EXPECT_FALSE(ghost.isBobbing());
}

TEST_F(Ghost, TheSpriteShipsAndItsDarkFormIsInverted) {
    const QImage& sprite = PixelGhost::ghostSprite();
    // Must stop the test here: if the image failed to load, the comparison below could pass on two
    // null images.
    ASSERT_FALSE(sprite.isNull()) << "Resources/ghost_note.png";
    EXPECT_EQ(PixelGhost::ghostSpriteInverted(), PixelGhost::inverted(sprite));
}

} // namespace
