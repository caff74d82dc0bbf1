/*
 * These tests send mouse events to a drag handle inside a plain window and check how it tells a
 * click from a drag. The system move is replaced by a function that counts its calls and returns a
 * chosen result, so both the window manager's move and the fallback by hand can be tested. Press,
 * move and release have to come in that order, as the handle measures movement from the press.
 */
#include "palette/WindowDragHandle.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class WindowDragHandleTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.setGeometry(200, 100, 300, 100);
        // The window is the parent and deletes the handle, so the fixture does not.
        handle = new WindowDragHandle(&window);
        handle->setGeometry(0, 0, 40, 44);
        handle->onClick = [this] { ++clicks; };
        handle->startSystemMove = [this](QWindow*, const QPoint&) {
            ++systemMoves;
            return systemMoveWorks;
        };
        window.show();
        // Taken after show(), so that the tests compare with the position the window really got.
        start = window.pos();
    }
    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons = Qt::LeftButton) {
        // The handle sits at the window's origin, so one point serves as the local position of
        // both.
        const QPointF global = window.mapToGlobal(at);
        QMouseEvent event(type, at, at, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &event);
    }
    void pressMoveRelease(QPointF from, QPointF to) {
        send(QEvent::MouseButtonPress, from);
        send(QEvent::MouseMove, to);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    QWidget window;
    WindowDragHandle* handle = nullptr;
    int clicks = 0;
    int systemMoves = 0;
    bool systemMoveWorks = true;
    QPoint start;
};

TEST_F(WindowDragHandleTest, AClickWithinThreePointsNeverMovesTheWindow) {
    pressMoveRelease({10, 10}, {10, 10});
    // A distance of exactly 3 is still a click, sideways or upward; the next test crosses the
    // limit with 3.1.
    pressMoveRelease({10, 10}, {13, 10});
    pressMoveRelease({10, 10}, {10, 7});
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(systemMoves, 0);
    EXPECT_EQ(window.pos(), start);
    EXPECT_FALSE(handle->pressedAt());
}

TEST_F(WindowDragHandleTest, MoreThanThreePointsIsADragAndNoClick) {
    pressMoveRelease({10, 10}, {13.1, 10});
    EXPECT_EQ(systemMoves, 1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(WindowDragHandleTest, WithoutAWindowManagerTheWindowFollowsThePointer) {
    systemMoveWorks = false;
    send(QEvent::MouseButtonPress, {10, 10});
    send(QEvent::MouseMove, {20, 15});
    EXPECT_TRUE(handle->isMovingByHand());
    EXPECT_EQ(window.pos(), start + QPoint(10, 5));
    // The window has moved under the pointer: positions are read in screen terms.
    const QPointF global = window.mapToGlobal(QPointF(0, 0)) + QPointF(50, 35);
    QMouseEvent move(QEvent::MouseMove, window.mapFromGlobal(global), window.mapFromGlobal(global),
                     global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    // The pointer is now at start + (10, 5) + (50, 35) = start + (60, 40), and the press was at
    // start + (10, 10), so the window is moved by (50, 30) in total.
    EXPECT_EQ(window.pos(), start + QPoint(50, 30));
    send(QEvent::MouseButtonRelease, window.mapFromGlobal(global), Qt::NoButton);
    EXPECT_FALSE(handle->isMovingByHand());
    EXPECT_EQ(clicks, 0);
}

TEST_F(WindowDragHandleTest, OtherButtonsAreLeftAlone) {
    const QPointF at(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, window.mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    EXPECT_FALSE(handle->pressedAt());
}

} // namespace
