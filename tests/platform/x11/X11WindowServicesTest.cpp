// The window services against openbox on a private Xvfb, read back as a pager would.
#include "X11TestSupport.h"

#include "platform/gui/FakeWindowServices.h"

#include <QSignalSpy>

namespace {

using WindowServicesTest = X11Test;

// State names as the probe's netWmState() lists them.
const QString above = QStringLiteral("_NET_WM_STATE_ABOVE");
const QString skipTaskbar = QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR");
const QString skipPager = QStringLiteral("_NET_WM_STATE_SKIP_PAGER");
const QString demandsAttention = QStringLiteral("_NET_WM_STATE_DEMANDS_ATTENTION");

// With the fake chosen here, the other tests in this suite would say nothing about a real server.
TEST_F(WindowServicesTest, TheX11ServicesServeTheXcbPlatform) {
    EXPECT_EQ(dynamic_cast<FakeWindowServices*>(services.get()), nullptr);
}

TEST_F(WindowServicesTest, AboveIsSetAndClearedWithoutUnmappingTheWindow) {
    QWidget* panel = note(QRect(100, 100, 280, 200));
    panel->show();
    ASSERT_TRUE(managed(panel));
    // Remembered to show at the end that the native window is still the same one; a re-created
    // window would have a new id.
    const quint32 before = id(panel);

    services->setAbove(window(panel), true);
    // The window manager applies the state in its own time, so the test polls the property instead
    // of reading it once.
    ASSERT_TRUE(waitUntil([&] { return probe.netWmState(before).contains(above); }))
        << probe.netWmState(before).join(u' ').toStdString();
    EXPECT_TRUE(probe.isViewable(before));

    services->setAbove(window(panel), false);
    ASSERT_TRUE(waitUntil([&] { return !probe.netWmState(before).contains(above); }));
    EXPECT_TRUE(probe.isViewable(before));
    EXPECT_EQ(id(panel), before) << "the window was re-created";
}

TEST_F(WindowServicesTest, QtKnowsWhereTheWindowManagerPutAShownWindow) {
    // openbox places the frame after Qt may have read the position, and says nothing more.
    QWidget* panel = note(QRect(200, 150, 280, 200));
    panel->show();
    ASSERT_TRUE(managed(panel));
    // The server's view is settled first, so the wait below is only about Qt's own copy of the
    // geometry.
    ASSERT_EQ(probe.geometry(id(panel)), QRect(200, 150, 280, 200));
    EXPECT_TRUE(waitUntil([&] { return panel->geometry() == QRect(200, 150, 280, 200); }))
        << panel->x() << "," << panel->y();
}

TEST_F(WindowServicesTest, AllDesktopsHoldsFromTheFirstShowAndAcrossHideAndShow) {
    QWidget* panel = note(QRect(100, 100, 280, 200));
    // Set before the first show, so the window has to be on all desktops as soon as it is managed.
    services->setOnAllDesktops(window(panel), true);
    panel->show();
    ASSERT_TRUE(managed(panel));
    // 0xFFFFFFFF is the desktop number that stands for all desktops in _NET_WM_DESKTOP.
    EXPECT_EQ(probe.desktopOf(id(panel)), 0xFFFFFFFFu);

    probe.switchToDesktop(2);
    // Without this wait the next checks could pass simply because the old desktop is still
    // showing.
    ASSERT_TRUE(waitUntil([&] { return probe.currentDesktop() == 2u; }));
    EXPECT_TRUE(probe.isViewable(id(panel)));
    EXPECT_TRUE(services->isOnActiveDesktop(window(panel)));

    panel->hide();
    // The hide has to reach the server before the next show, or the window would never be seen as
    // withdrawn and mapped anew.
    ASSERT_TRUE(waitUntil([&] { return !probe.isViewable(id(panel)); }));
    panel->show();
    ASSERT_TRUE(managed(panel));
    // A window manager slow to forget the hidden window may drop what was written for the new
    // show; the services put it back once the window is shown.
    EXPECT_TRUE(waitUntil([&] { return probe.desktopOf(id(panel)) == 0xFFFFFFFFu; }));
}

TEST_F(WindowServicesTest, AWindowOfOneDesktopStaysBehindUntilMovedToTheCurrentOne) {
    QWidget* panel = note(QRect(100, 100, 280, 200));
    services->setOnAllDesktops(window(panel), false);
    panel->show();
    ASSERT_TRUE(managed(panel));
    // Desktops are numbered from 0, and the window lands on the one that is current when it is
    // shown.
    EXPECT_EQ(probe.desktopOf(id(panel)), 0u);
    EXPECT_TRUE(services->isOnActiveDesktop(window(panel)));

    probe.switchToDesktop(1);
    // The window manager takes windows of other desktops off the screen, so this is how the switch
    // shows.
    ASSERT_TRUE(waitUntil([&] { return !probe.isViewable(id(panel)); }));
    EXPECT_FALSE(services->isOnActiveDesktop(window(panel)));

    // The window comes to the user and not the reverse: its desktop changes from 0 to 1 while the
    // current desktop stays 1.
    services->moveToCurrentDesktop(window(panel));
    ASSERT_TRUE(waitUntil([&] { return probe.isViewable(id(panel)); }));
    EXPECT_EQ(probe.desktopOf(id(panel)), 1u);
    EXPECT_TRUE(services->isOnActiveDesktop(window(panel)));

    // Joining every desktop while shown.
    services->setOnAllDesktops(window(panel), true);
    ASSERT_TRUE(waitUntil([&] { return probe.desktopOf(id(panel)) == 0xFFFFFFFFu; }));
    probe.switchToDesktop(3);
    ASSERT_TRUE(waitUntil([&] { return probe.currentDesktop() == 3u; }));
    EXPECT_TRUE(probe.isViewable(id(panel)));
}

TEST_F(WindowServicesTest, TaskbarsAndPagersLeaveTheWindowOutAcrossHideAndShow) {
    QWidget* panel = note(QRect(100, 100, 280, 200));
    // One call covers both states, the taskbar's and the pager's.
    services->setSkipTaskbar(window(panel), true);
    panel->show();
    ASSERT_TRUE(managed(panel));
    EXPECT_TRUE(probe.netWmState(id(panel)).contains(skipTaskbar));
    EXPECT_TRUE(probe.netWmState(id(panel)).contains(skipPager));

    panel->hide();
    ASSERT_TRUE(waitUntil([&] { return !probe.isViewable(id(panel)); }));
    panel->show();
    ASSERT_TRUE(managed(panel));
    // Polled, unlike after the first show, because the state may only be restored some time after
    // the window is mapped again.
    EXPECT_TRUE(waitUntil([&] { return probe.netWmState(id(panel)).contains(skipTaskbar); }));

    services->setSkipTaskbar(window(panel), false);
    ASSERT_TRUE(waitUntil([&] { return !probe.netWmState(id(panel)).contains(skipTaskbar); }));
    EXPECT_FALSE(probe.netWmState(id(panel)).contains(skipPager));
}

TEST_F(WindowServicesTest, ShowingWithoutFocusRaisesTheWindowAndLeavesTheFocusWhereItWas) {
    QWidget* first = note(QRect(100, 100, 280, 200));
    QWidget* second = note(QRect(200, 150, 280, 200));
    // activate() also shows the window: there is no show() call for it in this test.
    services->activate(window(first));
    ASSERT_TRUE(managed(first));
    ASSERT_TRUE(waitUntil([&] { return probe.activeWindow() == id(first); }));

    services->showWithoutActivating(window(second));
    ASSERT_TRUE(managed(second));
    ASSERT_TRUE(waitUntil([&] {
        // The list runs from bottom to top, so a larger index means nearer to the front.
        const QList<quint32> stacking = probe.clientStacking();
        return stacking.indexOf(id(second)) > stacking.indexOf(id(first));
    }));
    EXPECT_EQ(probe.activeWindow(), id(first));
    EXPECT_EQ(services->activeWindow(), WId(id(first)));
    // The windows are passed in the opposite order to the result, so returning the input unchanged
    // would fail.
    EXPECT_EQ(services->frontToBack({window(first), window(second)}),
              (QList<QWindow*>{window(second), window(first)}));

    // Raising an already shown window without focus.
    services->activate(window(first));
    ASSERT_TRUE(waitUntil([&] {
        return services->frontToBack({window(first), window(second)}).first() == window(first);
    }));
    // The second window takes the focus so that raising the first one below can be told apart from
    // activating it.
    services->activate(window(second));
    ASSERT_TRUE(waitUntil([&] { return probe.activeWindow() == id(second); }));
    services->showWithoutActivating(window(first));
    ASSERT_TRUE(waitUntil([&] {
        return services->frontToBack({window(first), window(second)}).first() == window(first);
    }));
    EXPECT_EQ(probe.activeWindow(), id(second));
}

TEST_F(WindowServicesTest, ActivationReachesWindowsOfOtherClientsAndFailsForGoneOnes) {
    QWidget* first = note(QRect(100, 100, 280, 200));
    QWidget* second = note(QRect(200, 150, 280, 200));
    first->show();
    second->show();
    ASSERT_TRUE(managed(first));
    ASSERT_TRUE(managed(second));
    // Takes a plain window id instead of a QWindow, so it is not limited to windows that Qt
    // created here.
    ASSERT_TRUE(services->activateWindow(id(first)));
    ASSERT_TRUE(waitUntil([&] { return probe.activeWindow() == id(first); }));
    EXPECT_TRUE(services->activateWindow(id(second)));
    ASSERT_TRUE(waitUntil([&] { return probe.activeWindow() == id(second); }));
    // An id that belongs to no window has to be reported as false.
    EXPECT_FALSE(services->activateWindow(0x7ffffff));
}

TEST_F(WindowServicesTest, AWindowIsRestackedDirectlyBelowAnother) {
    QWidget* bottom = note(QRect(100, 100, 280, 200));
    QWidget* middle = note(QRect(150, 120, 280, 200));
    QWidget* top = note(QRect(200, 150, 280, 200));
    // Each window must be active before the next is activated; this fixes the order from bottom to
    // top as bottom, middle, top.
    for (QWidget* w : {bottom, middle, top}) {
        services->activate(window(w));
        ASSERT_TRUE(managed(w));
        ASSERT_TRUE(waitUntil([&] { return probe.activeWindow() == id(w); }));
    }
    const QList<QWindow*> all{window(bottom), window(middle), window(top)};
    ASSERT_EQ(services->frontToBack(all),
              (QList<QWindow*>{window(top), window(middle), window(bottom)}));
    // The front window goes right under the rearmost one, so front to back the order changes from
    // top, middle, bottom to middle, bottom, top.
    services->restackBelow(window(top), window(bottom));
    ASSERT_TRUE(waitUntil([&] {
        return services->frontToBack(all) ==
               QList<QWindow*>{window(middle), window(bottom), window(top)};
    }));
    // Read back as the window manager lists it.
    const QList<quint32> stacking = probe.clientStacking();
    // Bottom to top, a difference of exactly one means that no other window lies between the two.
    EXPECT_EQ(stacking.indexOf(id(top)) + 1, stacking.indexOf(id(bottom)));
}

TEST_F(WindowServicesTest, TheCompositorIsSeenComingAndGoing) {
    // Created before the compositor starts, or its first signal would be missed. The test relies
    // on starting without a compositor, which the fixture's TearDown() sees to.
    QSignalSpy changes(services.get(), &WindowServices::compositorChanged);
    EXPECT_FALSE(services->hasCompositor());
    ASSERT_TRUE(display().startCompositor()) << display().error().toStdString();
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 1; }));
    EXPECT_TRUE(changes[0][0].toBool());
    EXPECT_TRUE(services->hasCompositor());
    // A second instance sees it from the start.
    EXPECT_TRUE(WindowServices::create()->hasCompositor());

    display().stopCompositor();
    // Two signals in total, so each start and stop is reported once.
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 2; }));
    EXPECT_FALSE(changes[1][0].toBool());
    EXPECT_FALSE(services->hasCompositor());
}

TEST_F(WindowServicesTest, TheUrgencyHintIsSetAndCleared) {
    QWidget* focused = note(QRect(500, 100, 200, 200));
    QWidget* ringing = note(QRect(100, 100, 280, 200));
    ringing->show();
    ASSERT_TRUE(managed(ringing));
    // Another window takes the focus, so the urgency is asked for a window the user is not in.
    services->activate(window(focused));
    ASSERT_TRUE(managed(focused));
    ASSERT_TRUE(waitUntil([&] { return probe.activeWindow() == id(focused); }));

    services->setUrgent(window(ringing), true);
    ASSERT_TRUE(
        waitUntil([&] { return probe.netWmState(id(ringing)).contains(demandsAttention); }));
    // 0x100 is the urgency flag of WM_HINTS. setUrgent() has to show both here and in the window
    // manager's own state.
    EXPECT_TRUE(probe.wmHintsFlags(id(ringing)) & 0x100);

    services->setUrgent(window(ringing), false);
    ASSERT_TRUE(
        waitUntil([&] { return !probe.netWmState(id(ringing)).contains(demandsAttention); }));
    EXPECT_FALSE(probe.wmHintsFlags(id(ringing)) & 0x100);
}

TEST_F(WindowServicesTest, AShapeMaskCutsTheCornersUntilItIsRemoved) {
    QWidget* panel = note(QRect(100, 100, 280, 200));
    panel->show();
    ASSERT_TRUE(managed(panel));
    services->setShape(window(panel), WindowServices::roundedRectShape(QSize(280, 200), 8));
    // An unshaped window reports a single rectangle, so more than one means that the mask has
    // arrived.
    ASSERT_TRUE(waitUntil([&] { return probe.boundingShape(id(panel)).size() > 1; }));
    QRegion shape;
    for (const QRect& rect : probe.boundingShape(id(panel)))
        shape += rect;
    EXPECT_EQ(shape.boundingRect(), QRect(0, 0, 280, 200));
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_TRUE(shape.contains(QPoint(140, 0)));

    // An empty region takes the mask away; it does not make the window empty. The shape returns to
    // one full rectangle.
    services->setShape(window(panel), QRegion());
    ASSERT_TRUE(waitUntil(
        [&] { return probe.boundingShape(id(panel)) == QList<QRect>{QRect(0, 0, 280, 200)}; }));
}

TEST_F(WindowServicesTest, FrameChangesAreReportedForWatchedWindows) {
    QWidget* panel = note(QRect(100, 100, 280, 200));
    // Bound to one desktop, so the switch further down takes it off the screen.
    services->setOnAllDesktops(window(panel), false);
    panel->show();
    ASSERT_TRUE(managed(panel));
    QSignalSpy frames(services.get(), &WindowServices::frameChanged);
    services->watchFrame(window(panel));

    probe.move(id(panel), QPoint(300, 200));
    ASSERT_TRUE(waitUntil([&] { return !frames.isEmpty(); }));
    EXPECT_EQ(frames.last()[0].value<QWindow*>(), window(panel));

    // Dropped so that the wait below can only be met by reports that come after the move.
    frames.clear();
    probe.switchToDesktop(1);
    ASSERT_TRUE(
        waitUntil([&] { return !frames.isEmpty() && !services->isViewable(window(panel)); }));
    probe.switchToDesktop(0);
    ASSERT_TRUE(waitUntil([&] { return services->isViewable(window(panel)); }));

    services->unwatchFrame(window(panel));
    // Cleared after the watch is removed, so only later reports would count.
    frames.clear();
    probe.move(id(panel), QPoint(400, 250));
    // Qt knowing the new position proves that the move has been processed; an empty list right
    // after the request would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return panel->pos() == QPoint(400, 250); }));
    EXPECT_TRUE(frames.isEmpty());
}

TEST_F(WindowServicesTest, WithoutAWindowManagerEverythingStillAnswers) {
    // Stopped before any window is shown, so none of them gets a frame; TearDown() starts it
    // again.
    display().stopWindowManager();
    QWidget* first = note(QRect(100, 100, 280, 200));
    QWidget* second = note(QRect(200, 150, 280, 200));
    services->setOnAllDesktops(window(first), false);
    first->show();
    second->show();
    // Without a window manager managed() asks only for an exposed and viewable window, not for a
    // frame.
    ASSERT_TRUE(managed(first));
    ASSERT_TRUE(managed(second));
    EXPECT_TRUE(services->isOnActiveDesktop(window(first)));
    // Nothing is checked afterwards: the call only has to return when no window manager is there
    // to act on it.
    services->moveToCurrentDesktop(window(first));

    services->activate(window(first));
    // The input focus is read directly, because the active window property is kept by a window
    // manager.
    ASSERT_TRUE(waitUntil([&] { return probe.focusWindow() == id(first); }));
    EXPECT_EQ(services->activeWindow(), WId(id(first)));
    EXPECT_EQ(services->frontToBack({window(second), window(first)}),
              (QList<QWindow*>{window(first), window(second)}));
    services->restackBelow(window(first), window(second));
    ASSERT_TRUE(waitUntil([&] {
        return services->frontToBack({window(second), window(first)}).first() == window(second);
    }));
}

} // namespace
