// The halo's window under a note on a real X server: where it is, what it is stacked against,
// and that it goes and comes with the note.
#include "X11TestSupport.h"

#include "platform/gui/WindowUnderlay.h"

#include <QImage>
#include <QPainter>

namespace {

// Each test gets two plain notes: the owner at a fixed place, and the halo as a tiny 10x10 window
// at the origin. Because the halo starts so far from its goal, a test can only pass if
// WindowUnderlay itself moved, sized and stacked it.
class WindowUnderlayTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        owner = note(QRect(200, 150, 280, 200));
        halo = note(QRect(0, 0, 10, 10));
    }

    // The halo is the root's child right below the owner's frame.
    bool directlyBelowOwner() {
        // The list runs from bottom to top, so the window just above the halo has the next index.
        // The owner is looked up through its top-level window because a window manager may put it
        // inside a frame, while the halo is sought as a root child itself. A halo that is absent
        // or topmost gives false.
        const QList<quint32> children = probe.rootChildren();
        const qsizetype at = children.indexOf(id(halo));
        return at >= 0 && at + 1 < children.size() &&
               children[at + 1] == probe.topLevelOf(id(owner));
    }

    ::testing::AssertionResult following(const QRect& ownerFrame) {
        // The expected frame grows the owner's by 56 on each side, so a move shifts the halo and a
        // resize stretches it.
        const QRect expected = WindowUnderlay::underlayGeometry(ownerFrame, 56);
        // The X server and the window manager act asynchronously, so all three conditions must
        // hold in the same poll. Checking them once straight after a call could see a
        // half-finished state.
        if (waitUntil([&] {
                return probe.isViewable(id(halo)) && probe.geometry(id(halo)) == expected &&
                       directlyBelowOwner();
            }))
            return ::testing::AssertionSuccess();
        const QRect at = probe.geometry(id(halo));
        return ::testing::AssertionFailure()
               << "halo viewable " << probe.isViewable(id(halo)) << " at " << at.x() << ","
               << at.y() << " " << at.width() << "x" << at.height() << ", below its owner "
               << directlyBelowOwner();
    }

    QWidget* owner = nullptr;
    // The compositor test points this at its own widget, and the helpers above then look at that
    // one.
    QWidget* halo = nullptr;
};

TEST_F(WindowUnderlayTest, ItIsAnOverrideRedirectWindowThatLetsClicksThrough) {
    WindowUnderlay underlay(halo, *services);
    owner->show();
    // Waiting for the window manager to take the note over first keeps its initial placement out
    // of what the test measures.
    ASSERT_TRUE(managed(owner));
    underlay.attach(owner, 56);
    ASSERT_TRUE(following(QRect(200, 150, 280, 200)));
    EXPECT_TRUE(probe.isOverrideRedirect(id(halo)));
    // An empty input shape leaves no part of the window to catch the pointer, so clicks reach
    // whatever lies below.
    EXPECT_TRUE(probe.inputShape(id(halo)).isEmpty());
    // Spelled out as numbers, so a mistake in underlayGeometry cannot hide: 200 - 56 = 144, 150 -
    // 56 = 94, 280 + 112 = 392 and 200 + 112 = 312.
    EXPECT_EQ(probe.geometry(id(halo)), QRect(144, 94, 392, 312));
    // Never listed, never focused.
    EXPECT_FALSE(probe.clientStacking().contains(id(halo)));
    EXPECT_NE(probe.activeWindow(), id(halo));
}

TEST_F(WindowUnderlayTest, ItFollowsMovesAndResizesWhoeverMakesThem) {
    WindowUnderlay underlay(halo, *services);
    owner->show();
    ASSERT_TRUE(managed(owner));
    underlay.attach(owner, 56);
    ASSERT_TRUE(following(QRect(200, 150, 280, 200)));

    // This move starts in Qt, the next one outside it. The halo has to follow both, so it cannot
    // depend on the application's own calls alone.
    owner->move(500, 300);
    ASSERT_TRUE(following(QRect(500, 300, 280, 200)));
    // Another client asks the window manager to move the note.
    probe.move(id(owner), QPoint(60, 400));
    ASSERT_TRUE(following(QRect(60, 400, 280, 200)));
    // At a height of 22 the halo is mostly margin: 412x134 at (4, 344).
    owner->resize(300, 22);
    ASSERT_TRUE(following(QRect(60, 400, 300, 22)));
}

TEST_F(WindowUnderlayTest, ItStaysRightBelowItsOwnerWhenOtherWindowsAreRaised) {
    // This note overlaps the owner, so their stacking order matters on screen as well as in the
    // list.
    QWidget* other = note(QRect(300, 200, 280, 200));
    WindowUnderlay underlay(halo, *services);
    services->activate(window(owner));
    ASSERT_TRUE(managed(owner));
    underlay.attach(owner, 56);
    ASSERT_TRUE(following(QRect(200, 150, 280, 200)));

    services->activate(window(other));
    ASSERT_TRUE(managed(other));
    ASSERT_TRUE(waitUntil([&] { return probe.activeWindow() == id(other); }));
    // Activation and stacking can change at different moments, so each gets its own wait before
    // the halo is checked.
    ASSERT_TRUE(waitUntil([&] {
        const QList<quint32> children = probe.rootChildren();
        return children.indexOf(probe.topLevelOf(id(other))) >
               children.indexOf(probe.topLevelOf(id(owner)));
    }));
    // Checked without waiting: raising another window must not come between the pair.
    EXPECT_TRUE(directlyBelowOwner());

    // The owner raised over the other window takes its halo along.
    services->activate(window(owner));
    ASSERT_TRUE(waitUntil([&] {
        const QList<quint32> children = probe.rootChildren();
        return children.indexOf(probe.topLevelOf(id(owner))) >
               children.indexOf(probe.topLevelOf(id(other)));
    }));
    ASSERT_TRUE(following(QRect(200, 150, 280, 200)));
    const QList<quint32> children = probe.rootChildren();
    // The other note must end up below both windows, not between the halo and its owner.
    EXPECT_GT(children.indexOf(id(halo)), children.indexOf(probe.topLevelOf(id(other))));
}

TEST_F(WindowUnderlayTest, ItHidesWithItsOwnerAndComesBackWithIt) {
    WindowUnderlay underlay(halo, *services);
    // A note shown on all desktops would stay viewable after the switch below, and the halo would
    // have no reason to hide.
    services->setOnAllDesktops(window(owner), false);
    owner->show();
    ASSERT_TRUE(managed(owner));
    underlay.attach(owner, 56);
    ASSERT_TRUE(following(QRect(200, 150, 280, 200)));

    owner->hide();
    ASSERT_TRUE(waitUntil([&] { return !probe.isViewable(id(halo)); }));
    owner->show();
    ASSERT_TRUE(following(QRect(200, 150, 280, 200)));

    // The window manager unmaps the note's frame on another desktop.
    probe.switchToDesktop(1);
    // The owner must be gone first, so that the next wait tests the halo's reaction to it.
    ASSERT_TRUE(waitUntil([&] { return !probe.isViewable(id(owner)); }));
    ASSERT_TRUE(waitUntil([&] { return !probe.isViewable(id(halo)); }));
    probe.switchToDesktop(0);
    ASSERT_TRUE(following(QRect(200, 150, 280, 200)));

    // The owner is still on screen here, so it is detaching alone that hides the halo.
    underlay.detach();
    ASSERT_TRUE(waitUntil([&] { return !probe.isViewable(id(halo)); }));
}

TEST_F(WindowUnderlayTest, AttachedBeforeItsOwnerIsShownItWaitsForIt) {
    WindowUnderlay underlay(halo, *services);
    // Attaching to a hidden owner must not show the halo early. It appears later without a second
    // attach.
    underlay.attach(owner, 56);
    EXPECT_FALSE(halo->isVisible());
    owner->show();
    ASSERT_TRUE(following(QRect(200, 150, 280, 200)));
}

} // namespace

namespace {

// A widget of one flat translucent colour, so that single pixels of a screenshot tell whether the
// halo is there.
class Tint : public QWidget {
public:
    explicit Tint(QColor color)
        : m_color(color) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Source mode writes the colour with its alpha as it is. The default mode would blend it
        // with what the buffer already holds.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), m_color);
    }

private:
    QColor m_color;
};

TEST_F(WindowUnderlayTest, UnderACompositorItShowsAroundItsOwnerAndNeverOverIt) {
    ASSERT_TRUE(display().startCompositor()) << display().error().toStdString();
    ASSERT_TRUE(waitUntil([&] { return services->hasCompositor(); }));
    // Declared before the underlay, so it is destroyed after it.
    Tint glow(QColor(255, 0, 0, 160));
    halo = &glow;
    WindowUnderlay underlay(halo, *services);
    owner->show();
    ASSERT_TRUE(managed(owner));
    underlay.attach(owner, 56);
    ASSERT_TRUE(following(QRect(200, 150, 280, 200)));

    const QString shot = QStringLiteral(PW_BUILD_DIR "/x11-underlay-compositor.png");
    QImage image;
    // A screenshot may be taken before the compositor has drawn both windows, so each try takes a
    // new one.
    ASSERT_TRUE(waitUntil([&] {
        if (!display().screenshot(shot) || !image.load(shot))
            return false;
        // (340, 250) is the centre of the owner, and (170, 250) lies in the halo's left margin,
        // which spans x 144 to 199.
        const QColor inside = image.pixelColor(340, 250);
        const QColor around = image.pixelColor(170, 250);
        // The exact note colour proves that no red lies over it. With alpha 160 the halo adds
        // about 160 of red and lets through at most 95 of the desktop's green or blue, so these
        // limits hold on any grey.
        return inside == QColor(0xff, 0xf3, 0xa8) && around.red() > 150 && around.green() < 100 &&
               around.blue() < 100;
    })) << image.pixelColor(340, 250).name().toStdString()
        << " " << image.pixelColor(170, 250).name().toStdString();
    // The desktop shines through the translucent halo, and shows unchanged beyond it.
    const QColor around = image.pixelColor(170, 250);
    // x = 130 is 14 pixels left of the halo's edge at 144.
    const QColor desktop = image.pixelColor(130, 250);
    // An opaque halo would show red 255 and green 0, so both checks need some desktop colour to
    // come through.
    EXPECT_LT(around.red(), 250);
    EXPECT_GT(around.green(), 0);
    // Equal channels mean grey, which even a faint red tint would upset.
    EXPECT_EQ(desktop.red(), desktop.green());
    EXPECT_EQ(desktop.green(), desktop.blue());
}

} // namespace
