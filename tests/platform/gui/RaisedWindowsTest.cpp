/*
 * Checks how raised windows are lowered for a while, so that something else can come in front, and
 * are put back afterwards. lower and restore work as nested pairs counted by depth, and windows
 * return when the count is back at zero. That count and the record of lowered windows are shared
 * by the whole process, so each test must end with depth at 0 or it would upset the next.
 */
#include "platform/gui/RaisedWindows.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A widget with its level set before it is first shown. It owns the widget, so destroying it
// stands for a window closing.
struct Window {
    explicit Window(int level, bool shown = true) {
        widget = std::make_unique<QWidget>();
        RaisedWindows::setLevel(widget.get(), level);
        if (shown)
            widget->show();
    }
    int level() const { return RaisedWindows::level(widget.get()); }
    std::unique_ptr<QWidget> widget;
};

TEST(RaisedWindowsTest, OnlyVisibleWindowsAtTheRaisedLevelAreLoweredAndNestedCallsRestoreOnce) {
    Window about(RaisedWindows::raisedLevel);
    Window hidden(RaisedWindows::raisedLevel, false);
    Window panel(RaisedWindows::raisedLevel - 1); // a note panel: another level, never touched
    Window plain(RaisedWindows::normalLevel);
    EXPECT_TRUE(about.widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    RaisedWindows::lower();
    EXPECT_EQ(about.level(), RaisedWindows::normalLevel);
    // Reads the flag from the QWindow, since a shown window has to change there to have an effect
    // on screen.
    EXPECT_FALSE(about.widget->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(hidden.level(), RaisedWindows::raisedLevel);
    EXPECT_EQ(panel.level(), RaisedWindows::raisedLevel - 1);

    RaisedWindows::lower();
    EXPECT_EQ(RaisedWindows::depth(), 2);
    // Depth goes from 2 to 1, so the windows stay lowered; the next restore reaches 0 and raises
    // them.
    RaisedWindows::restore();
    EXPECT_EQ(about.level(), RaisedWindows::normalLevel);
    RaisedWindows::restore();
    EXPECT_EQ(RaisedWindows::depth(), 0);
    EXPECT_EQ(about.level(), RaisedWindows::raisedLevel);
    EXPECT_TRUE(about.widget->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(plain.level(), RaisedWindows::normalLevel);

    RaisedWindows::restore(); // unmatched: nothing happens
    EXPECT_EQ(RaisedWindows::depth(), 0);
}

TEST(RaisedWindowsTest, AWindowGoneOrHiddenOrMovedMeanwhileIsNotRaisedAgain) {
    auto gone = std::make_unique<Window>(RaisedWindows::raisedLevel);
    Window hiddenLater(RaisedWindows::raisedLevel);
    Window movedLater(RaisedWindows::raisedLevel);
    Window notListed(RaisedWindows::raisedLevel);

    // With a list given, windows not in it are left alone even when they are visible and raised.
    RaisedWindows::lower(
        QList<QWidget*>{gone->widget.get(), hiddenLater.widget.get(), movedLater.widget.get()});
    EXPECT_EQ(notListed.level(), RaisedWindows::raisedLevel);
    // Destroyed while recorded as lowered, so the restore below must cope with a widget that no
    // longer exists.
    gone.reset();
    hiddenLater.widget->hide();
    // The window was lowered to the normal level and now has a level of its own choosing, which
    // restore must not overwrite.
    RaisedWindows::setLevel(movedLater.widget.get(), 3);
    RaisedWindows::restore();
    EXPECT_EQ(hiddenLater.level(), RaisedWindows::normalLevel);
    EXPECT_EQ(movedLater.level(), 3);
}

TEST(RaisedWindowsTest, AWindowRaisedWhileLoweredStaysUpAndAFurtherLoweringTakesIt) {
    Window about(RaisedWindows::raisedLevel);
    RaisedWindows::lower();
    Window preferences(RaisedWindows::raisedLevel); // opened while the alert is on screen
    EXPECT_EQ(preferences.level(), RaisedWindows::raisedLevel);
    // about is already down, so this call takes just preferences. Both are recorded by then, and
    // both come back after the second restore.
    RaisedWindows::lower();
    EXPECT_EQ(preferences.level(), RaisedWindows::normalLevel);
    RaisedWindows::restore();
    RaisedWindows::restore();
    EXPECT_EQ(RaisedWindows::depth(), 0);
    EXPECT_EQ(about.level(), RaisedWindows::raisedLevel);
    EXPECT_EQ(preferences.level(), RaisedWindows::raisedLevel);

    // An unmatched restore leaves a later pair working.
    RaisedWindows::restore();
    // The extra restore above left depth at 0. Had it gone to -1, this call would only reach 0 and
    // the pair would be out of step.
    RaisedWindows::lower();
    EXPECT_EQ(about.level(), RaisedWindows::normalLevel);
    RaisedWindows::restore();
    EXPECT_EQ(about.level(), RaisedWindows::raisedLevel);
}

} // namespace
