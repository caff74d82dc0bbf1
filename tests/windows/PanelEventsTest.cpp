/*
 * Sends wheel and mouse events to note panels and checks what the manager makes of them: opacity,
 * frame, focus, window level and desktop. Most tests start from plan(), which writes one note of
 * 280 × 200 and shows it. Events go in at the native window, so they take the same way through Qt
 * as real input, and results are read from the panel, the recorded window calls and the file on
 * disk. Event positions count down from the panel's top left, while note frames count up from the
 * bottom of the screen.
 */
#include "WindowsTestSupport.h"

#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>

namespace {

using namespace std::chrono_literals;

class PanelEventsTest : public WindowsFixture {
protected:
    // Leaves the panel at (100, 300) with the default opacity. The file is written before the
    // store opens, so that the store finds it while loading.
    StickyPanel& plan() {
        writeNote(QStringLiteral("Plan.md"), frameLines(100, 300, 280, 200) + "open: true\n",
                  QStringLiteral("# Plan\ntext"));
        openStore();
        return show(QStringLiteral("Plan.md"));
    }

    // A wheel with notches fills only the angle, 120 per notch; a touchpad fills the pixels as
    // well. Sending is synchronous, so results can be checked right after the call.
    void wheel(StickyPanel& panel, const QPointF& at, QPoint pixels, QPoint angle,
               Qt::ScrollPhase phase = Qt::NoScrollPhase) {
        QWheelEvent event(at, panel.mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier,
                          phase, false);
        QCoreApplication::sendEvent(panel.windowHandle(), &event);
    }

    // The button is the one that changed, while the buttons are those still held afterwards, so a
    // release passes NoButton for the second.
    void mouse(StickyPanel& panel, QEvent::Type type, Qt::MouseButton button,
               Qt::MouseButtons buttons, const QPointF& at,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, at, panel.mapToGlobal(at), button, buttons, modifiers);
        QCoreApplication::sendEvent(panel.windowHandle(), &event);
    }

    double opacity() { return manager->viewModel(QStringLiteral("Plan.md"))->opacity(); }
};

TEST_F(PanelEventsTest, AWheelNotchOnTheTitleStripChangesTheOpacityAndWritesIt) {
    StickyPanel& panel = plan();
    ASSERT_DOUBLE_EQ(opacity(), 0.85);
    // Drops the writes made while opening, so that the count below belongs to the notch alone.
    writes->reset();
    wheel(panel, {100, 10}, {}, {0, 120});
    EXPECT_NEAR(opacity(), 0.90, 1e-9);
    EXPECT_TRUE(fileOf(QStringLiteral("Plan.md")).contains("opacity: 0.90"));
    EXPECT_EQ(writes->writesOf(QStringLiteral("Plan.md")), 1);
    // Two notches down at 0.05 each: 0.90 - 0.10 = 0.80.
    wheel(panel, {100, 10}, {}, {0, -240});
    EXPECT_NEAR(opacity(), 0.80, 1e-9);
    // A touchpad's ten points are a twentieth.
    wheel(panel, {100, 10}, {0, 10}, {0, 80});
    // The pixels win over the angle when both are there; 80 of 120 would have given only about
    // 0.033.
    EXPECT_NEAR(opacity(), 0.85, 1e-9);
}

TEST_F(PanelEventsTest, TheOpacityStaysWithinItsRangeAndIsStillWritten) {
    StickyPanel& panel = plan();
    manager->adjustOpacity(QStringLiteral("Plan.md"), 1);
    EXPECT_DOUBLE_EQ(opacity(), 1.0);
    writes->reset();
    wheel(panel, {100, 10}, {}, {0, 120});
    EXPECT_DOUBLE_EQ(opacity(), 1.0);
    // The value was already at its upper end and did not change, yet the notch is saved.
    EXPECT_EQ(writes->writesOf(QStringLiteral("Plan.md")), 1);
    manager->viewModel(QStringLiteral("Plan.md"))->setOpacity(0.2);
    manager->adjustOpacity(QStringLiteral("Plan.md"), -0.1);
    // 0.2 - 0.1 would be 0.1, which is raised to the lower end of the range.
    EXPECT_DOUBLE_EQ(opacity(), 0.15);
}

// Momentum events arrive after the fingers have left the touchpad and must not carry the opacity
// further. The second event lies at y 120, in the note's text, where the wheel belongs to
// scrolling.
TEST_F(PanelEventsTest, MomentumAndTheBodyLeaveTheOpacityAlone) {
    StickyPanel& panel = plan();
    writes->reset();
    wheel(panel, {100, 10}, {0, 30}, {0, 120}, Qt::ScrollMomentum);
    wheel(panel, {100, 120}, {}, {0, 120});
    EXPECT_DOUBLE_EQ(opacity(), 0.85);
    EXPECT_EQ(writes->writesOf(QStringLiteral("Plan.md")), 0);
}

TEST_F(PanelEventsTest, AMiddleClickOnTheGripDotsOrTheirFallbackAsksForTheSharePicker) {
    StickyPanel& panel = plan();
    QStringList shared;
    NotificationCenter::Token token =
        center.addObserver(NotificationName::StickyShareNote,
                           [&shared](const Notification& n) { shared << n.object; });
    // The map is static and keyed by note, so it can be filled here without the real dots being
    // laid out. The click at (20, 40) lies inside this rectangle.
    StickyPanelDots::dotsRectByNoteId.insert(QStringLiteral("Plan.md"), QRectF(10, 30, 40, 20));
    mouse(panel, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, {20, 40});
    mouse(panel, QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, {20, 40});
    // Press and release together ask once, not twice.
    EXPECT_EQ(shared.size(), 1);
    // The fallback: 76 to 28 points from the right end of the strip.
    StickyPanelDots::dotsRectByNoteId.remove(QStringLiteral("Plan.md"));
    // Both ends of the fallback range count, x 204 and x 252 on a note 280 wide. The third press
    // at x 100 lies outside and adds nothing.
    mouse(panel, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, {280 - 76, 5});
    mouse(panel, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, {280 - 28, 5});
    mouse(panel, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, {100, 5});
    EXPECT_EQ(shared, (QStringList{"Plan.md", "Plan.md"}));
}

TEST_F(PanelEventsTest, ADragOnTheTitleStripMovesTheNoteAndEveryStepIsWritten) {
    StickyPanel& panel = plan();
    writes->reset();
    const QPointF start(100, 10);
    // Taken before the panel moves; computed later, it would already contain the steps made so
    // far.
    const QPointF globalStart = panel.mapToGlobal(start);
    mouse(panel, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
    ASSERT_TRUE(panel.dragStartMouse);
    for (int step = 1; step <= 3; ++step) {
        // The pointer moves with the note: it stays over the same spot of it.
        QMouseEvent move(QEvent::MouseMove, start, globalStart + QPointF(10 * step, 5 * step),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel.windowHandle(), &move);
    }
    // Three steps of (10, 5) move the pointer 30 right and 15 down. Down lowers y in note frames,
    // so (100, 300) becomes (130, 285).
    EXPECT_EQ(panel.frame(), QRectF(130, 285, 280, 200));
    EXPECT_EQ(frameOf(onDisk(QStringLiteral("Plan.md"))), QRectF(130, 285, 280, 200));
    EXPECT_EQ(writes->writesOf(QStringLiteral("Plan.md")), 3);
    // The release ends the drag even though its position is no longer over the starting spot.
    mouse(panel, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {0, 0});
    EXPECT_FALSE(panel.dragStartMouse);
}

TEST_F(PanelEventsTest, APressOutsideTheTitleStripStartsNoDrag) {
    StickyPanel& panel = plan();
    mouse(panel, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {100, 120});
    EXPECT_FALSE(panel.dragStartMouse);
    mouse(panel, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {100, 120});
}

TEST_F(PanelEventsTest, EdgesAndCornersResizeDownToTheMinimum) {
    StickyPanel& panel = plan();
    // The right edge, then the bottom-left corner; the offscreen platform runs no resize itself.
    mouse(panel, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {278, 100});
    // Two points from the right edge the press belongs to the resize, so the title strip's drag
    // must not start as well.
    EXPECT_FALSE(panel.dragStartMouse);
    // 20 points to the right of the press, so the width goes from 280 to 300 while the left edge
    // and the height stay.
    QMouseEvent wider(QEvent::MouseMove, QPointF(298, 100), panel.mapToGlobal(QPointF(298, 100)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.windowHandle(), &wider);
    mouse(panel, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {298, 100});
    EXPECT_EQ(panel.frame(), QRectF(100, 300, 300, 200));
    EXPECT_EQ(frameOf(onDisk(QStringLiteral("Plan.md"))), QRectF(100, 300, 300, 200));

    const QPointF corner(1, 198);
    // Fixed before the resize for the same reason as in the drag test: the panel's own origin
    // moves while its left edge does.
    const QPoint globalCorner = panel.mapToGlobal(corner.toPoint());
    mouse(panel, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, corner);
    QMouseEvent smaller(QEvent::MouseMove, corner, QPointF(globalCorner) + QPointF(400, -300),
                        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.windowHandle(), &smaller);
    mouse(panel, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, corner);
    // The top-right corner stays where it was.
    EXPECT_EQ(panel.frame(), QRectF(250, 400, 150, 100));
}

TEST_F(PanelEventsTest, ACollapsedNoteDoesNotResize) {
    writeNote(QStringLiteral("Strip.md"),
              frameLines(100, 300, 280, 200) + "open: true\ncollapsed: true\n");
    openStore();
    StickyPanel& panel = show(QStringLiteral("Strip.md"));
    // The same distance from the right edge that starts a resize on an open note.
    mouse(panel, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {278, 10});
    EXPECT_TRUE(panel.dragStartMouse); // the strip's drag, not a resize
    mouse(panel, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {278, 10});
}

TEST_F(PanelEventsTest, WhileThePaletteIsOpenPanelsTakeNoFocusAndStartNothing) {
    StickyPanel& panel = plan();
    // Must reach the panels that are already open as well as those shown later.
    manager->setSearchActive(true);
    EXPECT_TRUE(panel.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(panel.canBecomeKey());
    writes->reset();
    mouse(panel, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {100, 10});
    EXPECT_FALSE(panel.dragStartMouse);
    mouse(panel, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {100, 10});
    wheel(panel, {100, 10}, {}, {0, 120});
    EXPECT_DOUBLE_EQ(opacity(), 0.85);

    // A note shown meanwhile takes no focus either.
    writeNote(QStringLiteral("Other.md"), frameLines(600, 300, 280, 200));
    // The file was written after the store had opened, so the store has to read the folder again
    // before the note can be shown.
    store->loadNotes();
    StickyPanel& other = show(QStringLiteral("Other.md"));
    EXPECT_TRUE(other.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(windows.callCount(QStringLiteral("activate"), other.windowHandle()), 0);

    // Both panels take focus again, including the one that was created while the palette was open.
    manager->setSearchActive(false);
    EXPECT_FALSE(panel.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(other.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

TEST_F(PanelEventsTest, FocusingTheEditorPutsTheCaretAtTheEnd) {
    StickyPanel& panel = plan();
    manager->focusEditor(QStringLiteral("Plan.md"), 20);
    QTextEdit* text = StickyPanel::findTextView(panel.content());
    ASSERT_NE(text, nullptr);
    // The character count includes the closing paragraph mark, so the last caret position is one
    // less.
    EXPECT_EQ(text->textCursor().position(), text->document()->characterCount() - 1);
    // Focus arrives through the event loop and not within the call, hence the wait.
    EXPECT_TRUE(TestEnvironment::waitUntil([&] { return text->hasFocus(); }));
}

TEST_F(PanelEventsTest, ANoteWithoutAnEditorGivesUpAfterItsAttempts) {
    plan();
    // Plain content without a text editor, so each search for one comes back empty.
    manager->panel(QStringLiteral("Plan.md"))->setContent(new QWidget);
    manager->focusEditor(QStringLiteral("Plan.md"), 20);
    // 500 ms in small steps, so that a retry set up in one step can run in the next, until the
    // attempts are used up and the failure is logged.
    for (int i = 0; i < 25; ++i)
        advance(20ms);
    EXPECT_TRUE(lastLogLines(1).contains(
        QStringLiteral("[window] New note: editor never appeared, caret not placed")));
}

TEST_F(PanelEventsTest, WithoutACompositorTheCornersAreMasked) {
    StickyPanel& panel = plan();
    QWindow* window = panel.windowHandle();
    // Nothing blends transparent corners here, so the window itself is cut to a rounded shape with
    // radius 8.
    EXPECT_EQ(windows.shapeOf(window), WindowServices::roundedRectShape(QSize(280, 200), 8));
    windows.setCompositor(true);
    // With a compositor the mask must go, and this has to happen on the change itself, without the
    // panel being shown again.
    EXPECT_TRUE(windows.shapeOf(window).isEmpty());
    windows.setCompositor(false);
    // A resize needs a new mask; the old one would cut off the added 20 points.
    panel.setFrame(QRectF(100, 300, 300, 220));
    EXPECT_EQ(windows.shapeOf(window), WindowServices::roundedRectShape(QSize(300, 220), 8));
}

TEST_F(PanelEventsTest, AttentionIsAskedForUntilTheNoteIsActivated) {
    StickyPanel& panel = plan();
    QWindow other;
    other.show();
    other.requestActivate();
    // The panel has to lose the focus first, since attention lasts only until the note is active.
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return !panel.isKey(); }));
    manager->requestUserAttention(QStringLiteral("Plan.md"));
    EXPECT_TRUE(windows.isUrgent(panel.windowHandle()));
    // A name without a panel must simply be ignored.
    manager->requestUserAttention(QStringLiteral("Missing.md"));
    panel.makeKeyAndOrderFront();
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return panel.isKey(); }));
    EXPECT_FALSE(windows.isUrgent(panel.windowHandle()));
}

// ---- Levels and Spaces ----

TEST_F(PanelEventsTest, PinnedNotesAndFloatOnTopFloat) {
    StickyPanel& panel = plan();
    QWindow* window = panel.windowHandle();
    // The note is passed as not pinned, so only the global setting can keep it above the others.
    manager->updatePinLevel(QStringLiteral("Plan.md"), false);
    EXPECT_TRUE(windows.isAbove(window)); // float on top is on at start
    EXPECT_TRUE(manager->levelIsFloating(false));
}

TEST_F(PanelEventsTest, NotesLeaveAllDesktopsOnlyWhenTheSettingAndTheNoteSaySo) {
    AppSettings::setValue(SettingsKey::defaultAllSpaces, false);
    writeNote(QStringLiteral("Here.md"),
              frameLines(100, 300, 280, 200) + "open: true\nallSpaces: false\n");
    writeNote(QStringLiteral("Everywhere.md"), frameLines(500, 300, 280, 200) + "open: true\n");
    // Set before the notes are shown, so that the one bound to a single desktop lands on 2.
    windows.setCurrentDesktop(2);
    openStore();
    QWindow* here = show(QStringLiteral("Here.md")).windowHandle();
    QWindow* everywhere = show(QStringLiteral("Everywhere.md")).windowHandle();
    EXPECT_EQ(windows.desktopOf(here), 2u);
    // This note has no allSpaces line, which counts as yes; with the setting off, only a note that
    // says no stays on one desktop.
    EXPECT_EQ(windows.desktopOf(everywhere), 0xFFFFFFFFu);

    // The setting turned on: every note on every desktop, nothing saved.
    writes->reset();
    AppSettings::setValue(SettingsKey::defaultAllSpaces, true);
    // Writing the setting is followed by this notification, which makes the open panels apply it.
    center.post(NotificationName::GlobalSpacesBehaviorChanged);
    EXPECT_EQ(windows.desktopOf(here), 0xFFFFFFFFu);
    EXPECT_EQ(writes->writesOf(QStringLiteral("Here.md")), 0);

    AppSettings::setValue(SettingsKey::defaultAllSpaces, false);
    center.post(NotificationName::GlobalSpacesBehaviorChanged);
    // The note's own choice was kept while the setting overruled it, so it returns to a single
    // desktop.
    EXPECT_EQ(windows.desktopOf(here), 2u);

    // The note's own switch is saved.
    manager->updateSpaceBehavior(QStringLiteral("Here.md"), true);
    EXPECT_EQ(windows.desktopOf(here), 0xFFFFFFFFu);
    // The setting is off again, so only the note's own flag can have put the window everywhere,
    // and the file must no longer say otherwise.
    EXPECT_FALSE(fileOf(QStringLiteral("Here.md")).contains("allSpaces: false"));
}

TEST_F(PanelEventsTest, ShowingANoteOnAnotherDesktopBringsItHere) {
    AppSettings::setValue(SettingsKey::defaultAllSpaces, false);
    writeNote(QStringLiteral("Here.md"),
              frameLines(100, 300, 280, 200) + "open: true\nallSpaces: false\n");
    openStore();
    StickyPanel& panel = show(QStringLiteral("Here.md"));
    windows.setCurrentDesktop(3);
    // The panel already exists on another desktop; showing it again moves that window to the user
    // instead of switching desktops.
    manager->showWindow(note(QStringLiteral("Here.md")));
    EXPECT_EQ(windows.callCount(QStringLiteral("moveToCurrentDesktop"), panel.windowHandle()), 1);
    EXPECT_EQ(windows.desktopOf(panel.windowHandle()), 3u);
    AppSettings::setValue(SettingsKey::defaultAllSpaces, true);
    windows.setCurrentDesktop(4);
    manager->showWindow(note(QStringLiteral("Here.md")));
    // Still one call: with the setting on, the note belongs to every desktop and needs no move.
    EXPECT_EQ(windows.callCount(QStringLiteral("moveToCurrentDesktop"), panel.windowHandle()), 1);
}

} // namespace
