// The window services off X11: what the app gets on the offscreen platform and what other
// tests drive in place of a window manager.
#include "platform/gui/FakeWindowServices.h"

#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The widget comes back hidden and owned by the caller. A QWindow taken from it dies with it, so
// keep the widget as long as that pointer is used.
std::unique_ptr<QWidget> topLevel() {
    auto widget = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    widget->resize(280, 200);
    return widget;
}

TEST(FakeWindowServicesTest, IsWhatTheAppGetsOffX11) {
    // The factory chooses by the running platform, so this holds while the tests run on one other
    // than X11.
    const auto services = WindowServices::create();
    EXPECT_NE(dynamic_cast<FakeWindowServices*>(services.get()), nullptr);
}

TEST(FakeWindowServicesTest, DesktopsFollowTheCurrentOne) {
    FakeWindowServices services;
    auto pinned = topLevel();
    auto single = topLevel();
    QWindow* all = WindowServices::windowOf(pinned.get());
    QWindow* one = WindowServices::windowOf(single.get());
    // A window never given a desktop counts as on the active one.
    EXPECT_TRUE(services.isOnActiveDesktop(one));

    services.setOnAllDesktops(all, true);
    services.setOnAllDesktops(one, false);
    // This value stands for all desktops. Taking a window off all desktops puts it on the current
    // one, which is 0 at the start.
    EXPECT_EQ(services.desktopOf(all), 0xFFFFFFFFu);
    EXPECT_EQ(services.desktopOf(one), 0u);

    // Switching desktops does not carry windows along: one stays on 0 and drops out of view, while
    // all belongs to any desktop.
    services.setCurrentDesktop(2);
    EXPECT_TRUE(services.isOnActiveDesktop(all));
    EXPECT_FALSE(services.isOnActiveDesktop(one));
    services.moveToCurrentDesktop(one);
    // Moving a window that is on all desktops leaves it there; it is not pinned down to desktop 2.
    services.moveToCurrentDesktop(all);
    EXPECT_TRUE(services.isOnActiveDesktop(one));
    EXPECT_EQ(services.desktopOf(one), 2u);
    EXPECT_EQ(services.desktopOf(all), 0xFFFFFFFFu);
}

TEST(FakeWindowServicesTest, ShowingWithoutFocusRaisesButKeepsTheActiveWindow) {
    FakeWindowServices services;
    auto first = topLevel();
    auto second = topLevel();
    QWindow* a = WindowServices::windowOf(first.get());
    QWindow* b = WindowServices::windowOf(second.get());

    // Activating also shows the window, which was still hidden.
    services.activate(a);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(services.activeWindow(), a->winId());

    services.showWithoutActivating(b);
    EXPECT_TRUE(second->isVisible());
    // If the attribute stayed set, a later plain show() of this widget would not take the focus
    // either.
    EXPECT_FALSE(second->testAttribute(Qt::WA_ShowWithoutActivating)) << "left as it was";
    EXPECT_EQ(services.activeWindow(), a->winId());
    // The list is given as a, b and comes back sorted with the front window first. b is in front
    // although a is still the active one.
    EXPECT_EQ(services.frontToBack({a, b}), (QList<QWindow*>{b, a}));

    // Puts the first window under the second, so a is in front again.
    services.restackBelow(b, a);
    EXPECT_EQ(services.frontToBack({a, b}), (QList<QWindow*>{a, b}));
    // Takes a window id instead of a QWindow and tells whether such a window was found. Unlike
    // showWithoutActivating, it moves the focus as well as raising.
    EXPECT_TRUE(services.activateWindow(b->winId()));
    EXPECT_EQ(services.activeWindow(), b->winId());
    EXPECT_EQ(services.frontToBack({a, b}), (QList<QWindow*>{b, a}));
}

TEST(FakeWindowServicesTest, HiddenAndUnknownWindowsComeLastInTheirOrder) {
    FakeWindowServices services;
    auto first = topLevel();
    auto second = topLevel();
    auto third = topLevel();
    QWindow* a = WindowServices::windowOf(first.get());
    QWindow* b = WindowServices::windowOf(second.get());
    QWindow* c = WindowServices::windowOf(third.get());
    services.showWithoutActivating(a);
    services.showWithoutActivating(b);
    second->hide();
    // b was raised last, yet being hidden it loses its place in front. a is the one visible window
    // and comes first; c, never shown, and b follow in the order they were passed in.
    EXPECT_EQ(services.frontToBack({c, b, a}), (QList<QWindow*>{a, c, b}));
    EXPECT_FALSE(services.activateWindow(0x7fffffff));
}

TEST(FakeWindowServicesTest, AWindowDestroyedIsForgotten) {
    FakeWindowServices services;
    auto kept = topLevel();
    QWindow* a = WindowServices::windowOf(kept.get());
    {
        // The inner block destroys this widget while services lives on, so b must not be used
        // after it.
        auto gone = topLevel();
        QWindow* b = WindowServices::windowOf(gone.get());
        services.showWithoutActivating(b);
        services.setAbove(b, true);
        // a was never shown or raised; naming it here is what brings it into the stacking, which
        // makes two.
        services.restackBelow(a, b);
        EXPECT_EQ(services.stacking().size(), 2);
    }
    EXPECT_EQ(services.stacking(), (QList<QWindow*>{a}));
}

// The fake keeps two things: the latest state of each window, answered by the queries, and a log
// of the calls with their arguments in order.
TEST(FakeWindowServicesTest, RecordsWhatWasAskedOfEachWindow) {
    FakeWindowServices services;
    auto widget = topLevel();
    QWindow* window = WindowServices::windowOf(widget.get());
    services.setAbove(window, true);
    services.setSkipTaskbar(window, true);
    services.setUrgent(window, true);
    const QRegion shape = WindowServices::roundedRectShape(QSize(280, 200), 8);
    services.setShape(window, shape);
    EXPECT_TRUE(services.isAbove(window));
    EXPECT_TRUE(services.skipsTaskbar(window));
    EXPECT_TRUE(services.isUrgent(window));
    EXPECT_EQ(services.shapeOf(window), shape);
    services.setAbove(window, false);
    services.setUrgent(window, false);
    EXPECT_FALSE(services.isAbove(window));
    EXPECT_FALSE(services.isUrgent(window));
    // Counts calls by name and window whatever the argument, so setting and clearing make two.
    EXPECT_EQ(services.callCount(QStringLiteral("setAbove"), window), 2);
    // The queries made since then are not logged, so the last entry is still the clearing of
    // urgent.
    EXPECT_EQ(services.calls().back().name, QStringLiteral("setUrgent"));
    EXPECT_EQ(services.calls().back().argument, QVariant(false));
}

TEST(FakeWindowServicesTest, CompositorChangesAreReportedOnce) {
    FakeWindowServices services;
    QSignalSpy changes(&services, &WindowServices::compositorChanged);
    EXPECT_FALSE(services.hasCompositor());
    services.setCompositor(true);
    services.setCompositor(true);
    services.setCompositor(false);
    // Off to on and on to off are the two reports; the repeated true sends none.
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0][0].toBool(), true);
    EXPECT_EQ(changes[1][0].toBool(), false);
}

TEST(FakeWindowServicesTest, ViewabilityFollowsVisibilityUnlessATestSaysOtherwise) {
    FakeWindowServices services;
    auto widget = topLevel();
    QWindow* window = WindowServices::windowOf(widget.get());
    QSignalSpy frames(&services, &WindowServices::frameChanged);
    EXPECT_FALSE(services.isViewable(window));
    widget->show();
    EXPECT_TRUE(services.isViewable(window));
    // From here the set answer hides the real one: the widget is still shown, but it counts as not
    // viewable until clearViewable.
    services.setViewable(window, false); // not watched: no report
    EXPECT_FALSE(services.isViewable(window));
    EXPECT_EQ(frames.size(), 0);
    services.watchFrame(window);
    // Watching is counted, so two watches need two unwatches, yet a change is still reported once.
    services.watchFrame(window);
    // Drops the set answer, so visibility decides again. The answer goes from false to true on a
    // watched window, which is the one report.
    services.clearViewable(window);
    EXPECT_TRUE(services.isViewable(window));
    EXPECT_EQ(frames.size(), 1);
    services.unwatchFrame(window);
    EXPECT_TRUE(services.isWatched(window));
    services.unwatchFrame(window);
    EXPECT_FALSE(services.isWatched(window));
}

} // namespace
