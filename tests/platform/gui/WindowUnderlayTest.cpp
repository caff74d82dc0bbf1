// The underlay's following logic against the fake window services: what it asks of the window
// manager when its owner moves, hides and comes back.
#include "platform/gui/WindowUnderlay.h"

#include "platform/gui/FakeWindowServices.h"
#include "support/TestEnvironment.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using TestEnvironment::waitUntil;

// Gives each test a shown owner, a halo widget that is not shown yet and the fake services. The
// services are declared first and so destroyed last; the underlay is a local of each test and goes
// before all of them.
class WindowUnderlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        owner->setGeometry(200, 150, 280, 200);
        owner->show();
        ownerWindow = WindowServices::windowOf(owner.get());
        halo = std::make_unique<QWidget>();
    }

    // The stacking list runs from bottom to top, so the owner has to be the entry right after the
    // halo. A halo that is missing from the list, or is topmost, gives false.
    bool directlyBelowOwner() const {
        const QList<QWindow*> stacking = services.stacking();
        const qsizetype at = stacking.indexOf(WindowServices::windowOf(halo.get()));
        return at >= 0 && at + 1 < stacking.size() && stacking[at + 1] == ownerWindow;
    }

    FakeWindowServices services;
    std::unique_ptr<QWidget> owner;
    // Borrowed from the owner widget, so it must not be used after owner.reset().
    QWindow* ownerWindow = nullptr;
    std::unique_ptr<QWidget> halo;
};

TEST_F(WindowUnderlayTest, TheUnderlayNeverTakesFocusOrClicksAndNoWindowManagerSeesIt) {
    WindowUnderlay underlay(halo.get(), services);
    const Qt::WindowFlags flags = halo->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(halo->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(halo->testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST_F(WindowUnderlayTest, AttachedItSitsBelowItsOwnerGrownByTheMargin) {
    WindowUnderlay underlay(halo.get(), services);
    underlay.attach(owner.get(), 56);
    EXPECT_TRUE(halo->isVisible());
    // The margin is added on all four sides: 200 - 56 = 144, 150 - 56 = 94, 280 + 112 = 392 and
    // 200 + 112 = 312.
    EXPECT_EQ(halo->geometry(), QRect(144, 94, 392, 312));
    EXPECT_TRUE(directlyBelowOwner());
    EXPECT_TRUE(services.isWatched(ownerWindow));
    EXPECT_EQ(WindowUnderlay::underlayGeometry(QRect(0, 0, 10, 10), 5), QRect(-5, -5, 20, 20));
}

TEST_F(WindowUnderlayTest, ItFollowsMovesAndResizes) {
    WindowUnderlay underlay(halo.get(), services);
    underlay.attach(owner.get(), 56);
    owner->move(400, 300);
    ASSERT_TRUE(waitUntil([&] { return halo->geometry() == QRect(344, 244, 392, 312); }))
        << halo->geometry().x() << "," << halo->geometry().y();
    owner->resize(300, 22);
    // The position stays and only the size follows: 300 + 112 = 412 and 22 + 112 = 134.
    ASSERT_TRUE(waitUntil([&] { return halo->geometry() == QRect(344, 244, 412, 134); }));
    EXPECT_TRUE(directlyBelowOwner());
}

TEST_F(WindowUnderlayTest, ItHidesWhileTheOwnerIsNotViewable) {
    WindowUnderlay underlay(halo.get(), services);
    underlay.attach(owner.get(), 56);
    // The owner's frame unmapped by the window manager (another desktop).
    services.setViewable(ownerWindow, false);
    // There is no wait: the underlay has to react before setViewable() returns.
    EXPECT_FALSE(halo->isVisible());
    services.clearViewable(ownerWindow);
    EXPECT_TRUE(halo->isVisible());
    EXPECT_TRUE(directlyBelowOwner());

    owner->hide();
    EXPECT_FALSE(halo->isVisible());
    owner->show();
    EXPECT_TRUE(halo->isVisible());
}

TEST_F(WindowUnderlayTest, TheOwnerRaisedAgainGetsItsUnderlayBackBelowIt) {
    WindowUnderlay underlay(halo.get(), services);
    underlay.attach(owner.get(), 56);
    QWindow* haloWindow = WindowServices::windowOf(halo.get());
    // Bottom to top, this puts the halo above its owner. The frame report that follows is what
    // makes the underlay restack itself.
    services.setStacking({ownerWindow, haloWindow});
    services.reportFrameChange(ownerWindow);
    EXPECT_TRUE(directlyBelowOwner());
}

TEST_F(WindowUnderlayTest, DetachingOrLosingTheOwnerHidesIt) {
    WindowUnderlay underlay(halo.get(), services);
    underlay.attach(owner.get(), 56);
    underlay.detach();
    EXPECT_FALSE(halo->isVisible());
    EXPECT_FALSE(services.isWatched(ownerWindow));
    // With the watch gone, a move of the former owner must not bring the halo back.
    owner->move(10, 10);
    EXPECT_FALSE(halo->isVisible());

    underlay.attach(owner.get(), 20);
    EXPECT_TRUE(halo->isVisible());
    // The owner is destroyed while still attached: the underlay has to hide and report a null
    // owner instead of keeping a dangling pointer.
    owner.reset();
    EXPECT_FALSE(halo->isVisible());
    EXPECT_EQ(underlay.owner(), nullptr);
}

TEST_F(WindowUnderlayTest, AttachingToAnotherOwnerLeavesTheFirst) {
    WindowUnderlay underlay(halo.get(), services);
    underlay.attach(owner.get(), 56);
    QWidget other(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    other.setGeometry(600, 400, 100, 100);
    other.show();
    // There is no detach() in between, so attach() itself has to drop the watch on the first
    // owner.
    underlay.attach(&other, 10);
    EXPECT_FALSE(services.isWatched(ownerWindow));
    EXPECT_EQ(halo->geometry(), QRect(590, 390, 120, 120));
    // The halo must keep the other owner's geometry, 600 - 10 = 590 and 100 + 20 = 120, whatever
    // the first one does.
    owner->move(0, 0);
    EXPECT_EQ(halo->geometry(), QRect(590, 390, 120, 120));
}

} // namespace
