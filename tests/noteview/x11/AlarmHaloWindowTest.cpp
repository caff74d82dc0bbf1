// The halo's window on a real X server with a window manager and a compositor: where it is,
// how it is stacked, that clicks go through it and that it keeps drawing.
#include "platform/x11/X11TestSupport.h"

#include "noteview/AlarmHaloWindow.h"
#include "platform/ManualClock.h"
#include "store/DiagnosticLog.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

using namespace std::chrono_literals;

// A window under everything that counts the presses that reach it.
class Backdrop : public QWidget {
public:
    // Frameless, so no title bar takes part of the area set by the test and a click inside that
    // area lands on the widget itself.
    Backdrop()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {}
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(0x40, 0x48, 0x58));
    }
};

class AlarmHaloWindowTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        ASSERT_TRUE(display().startCompositor());
        ASSERT_TRUE(waitUntil([&] { return services->hasCompositor(); }));
    }

    // The halos go before the base fixture is taken down, because each was built with a reference
    // to its services.
    void TearDown() override {
        halos.clear();
        X11Test::TearDown();
    }

    // Builds a halo around the frame the owner has now, without attaching it; the caller does
    // that. The fixture keeps ownership until TearDown, and the returned reference stays good when
    // more halos are added, since the vector moves only the pointers.
    AlarmHaloWindow& haloFor(QWidget* owner, AlarmHaloStyle style = AlarmHaloStyle::aura) {
        halos.push_back(std::make_unique<AlarmHaloWindow>(
            owner->geometry(), NoteColor::yellow, AlarmHaloRun::sustained(), style, *services));
        return *halos.back();
    }

    // Root children are listed from the bottom of the stack up, so the entry after the halo is the
    // window right above it. The halo is a root child under its own id, while the window manager
    // puts the note inside a frame, so the note is compared by its top-level window. With the
    // children [backdrop, halo, note's frame] the halo is at 1 and entry 2 matches. A halo that is
    // not listed gives -1 and false.
    bool directlyBelow(QWidget* halo, QWidget* owner) {
        const QList<quint32> children = probe.rootChildren();
        const qsizetype at = children.indexOf(id(halo));
        return at >= 0 && at + 1 < children.size() &&
               children[at + 1] == probe.topLevelOf(id(owner));
    }

    // Mapping, moving and restacking reach the server at different times, so all three must hold
    // in the same turn of the wait.
    bool following(QWidget* halo, QWidget* owner, const QRect& ownerFrame) {
        return waitUntil([&] {
            return probe.isViewable(id(halo)) &&
                   probe.geometry(id(halo)) == ownerFrame.adjusted(-56, -56, 56, 56) &&
                   directlyBelow(halo, owner);
        });
    }

    std::vector<std::unique_ptr<AlarmHaloWindow>> halos;
};

TEST_F(AlarmHaloWindowTest, ItIsTheNotesFrameGrownBy56RightBelowItEvenAtTheScreensEdge) {
    QWidget* owner = note(QRect(0, 300, 280, 200));
    owner->show();
    ASSERT_TRUE(managed(owner));
    AlarmHaloWindow& halo = haloFor(owner);
    halo.attach(owner);
    ASSERT_TRUE(following(&halo, owner, QRect(0, 300, 280, 200)));
    // The same frame in plain numbers: 0 - 56, 300 - 56, 280 + 112 and 200 + 112. The negative x
    // shows that the halo is not pushed back onto the screen.
    EXPECT_EQ(probe.geometry(id(&halo)), QRect(-56, 244, 392, 312));
    // Override-redirect keeps the window manager from placing or framing the halo; the empty input
    // shape lets the pointer through.
    EXPECT_TRUE(probe.isOverrideRedirect(id(&halo)));
    EXPECT_TRUE(probe.inputShape(id(&halo)).isEmpty());

    // From here on attach is not called again: the halo has to follow moves, resizes, hiding and
    // showing by itself.
    owner->move(600, 100);
    EXPECT_TRUE(following(&halo, owner, QRect(600, 100, 280, 200)));
    owner->resize(320, 240);
    EXPECT_TRUE(following(&halo, owner, QRect(600, 100, 320, 240)));
    owner->hide();
    EXPECT_TRUE(waitUntil([&] { return !probe.isViewable(id(&halo)); }));
    owner->show();
    EXPECT_TRUE(following(&halo, owner, QRect(600, 100, 320, 240)));
}

TEST_F(AlarmHaloWindowTest, ClicksGoThroughItAndItIsNeverActive) {
    Backdrop backdrop;
    backdrop.setGeometry(0, 0, 1280, 800);
    backdrop.show();
    ASSERT_TRUE(managed(&backdrop));
    QWidget* owner = note(QRect(400, 300, 280, 200));
    services->activate(window(owner));
    ASSERT_TRUE(managed(owner));
    ASSERT_TRUE(waitUntil([&] { return probe.activeWindow() == id(owner); }));
    AlarmHaloWindow& halo = haloFor(owner);
    halo.attach(owner);
    ASSERT_TRUE(following(&halo, owner, QRect(400, 300, 280, 200)));
    // The click has to meet a halo that has drawn, not just a mapped window.
    ASSERT_TRUE(waitUntil([&] { return halo.frameCount() > 0; }));

    // 20 points left of the note: on the halo, over the backdrop.
    display().run("xdotool", {"mousemove", "--sync", "380", "400"});
    display().run("xdotool", {"click", "1"});
    EXPECT_TRUE(waitUntil([&] { return backdrop.presses > 0; }));
    // The active window is what the window manager announces and the focus window is where the
    // server sends keys; they can differ, so both are checked.
    EXPECT_NE(probe.activeWindow(), id(&halo));
    EXPECT_NE(probe.focusWindow(), id(&halo));
    EXPECT_FALSE(halo.isActiveWindow());
}

// Counted on a clock of the test's own: how many frames a loaded machine manages to show in a
// second of its time is a matter for the benchmarks.
TEST_F(AlarmHaloWindowTest, ItRedrawsAtLeastFiftyTimesASecond) {
    QWidget* owner = note(QRect(300, 200, 280, 200));
    owner->show();
    ASSERT_TRUE(managed(owner));
    for (AlarmHaloStyle style : {AlarmHaloStyle::aura, AlarmHaloStyle::both}) {
        // A fresh clock for each style, declared before the halo that refers to it so that it
        // outlives the halo.
        ManualClock clock;
        AlarmHaloWindow halo(owner->geometry(), NoteColor::yellow, AlarmHaloRun::sustained(), style,
                             *services, clock);
        halo.attach(owner);
        ASSERT_TRUE(following(&halo, owner, QRect(300, 200, 280, 200)));
        ASSERT_TRUE(waitUntil([&] { return halo.frameCount() > 0; }));
        // A second of the clock in steps of a 60 Hz display, each given the time to show the
        // frame it asks for.
        const int first = halo.frameCount();
        // The steps run from 0 to 992, which makes 63 of them, or 1008 ms. At least 50 must bring
        // a frame, so up to 13 may pass without one.
        for (int ms = 0; ms < 1000; ms += 16) {
            const int before = halo.frameCount();
            clock.advance(16ms);
            // The result is ignored on purpose: a step that shows nothing within 200 ms adds no
            // frame, and the total decides.
            TestEnvironment::waitUntil([&] { return halo.frameCount() > before; }, 200ms);
        }
        EXPECT_GE(halo.frameCount() - first, 50) << rawValue(style).toStdString();
        halo.detach();
    }
}

TEST_F(AlarmHaloWindowTest, WithoutACompositorItStaysHiddenAndSaysSoOnce) {
    display().stopCompositor();
    // The services learn of the compositor's end through the event loop, so attaching before that
    // could still count on one.
    ASSERT_TRUE(waitUntil([&] { return !services->hasCompositor(); }));
    QWidget* owner = note(QRect(300, 200, 280, 200));
    owner->setWindowTitle("Hidden halo");
    owner->show();
    ASSERT_TRUE(managed(owner));
    AlarmHaloWindow& halo = haloFor(owner);
    halo.attach(owner);
    // The second attach is what puts the "once" to the test. The log is shared, so the window's
    // title in the message keeps other halos out of the count.
    halo.attach(owner);
    const QString log = DiagnosticLog::shared().snapshot();
    EXPECT_EQ(log.count("[alarm] no compositor: the alarm halo of \"Hidden halo\" is not shown"),
              1);
    EXPECT_FALSE(halo.isVisible());
    // A compositor that starts later brings it up.
    ASSERT_TRUE(display().startCompositor());
    // There is no new attach here: the hidden halo still knows its owner.
    EXPECT_TRUE(following(&halo, owner, QRect(300, 200, 280, 200)));
}

TEST_F(AlarmHaloWindowTest, AFadeOutEndsDetachedAndHidden) {
    QWidget* owner = note(QRect(300, 200, 280, 200));
    owner->show();
    ASSERT_TRUE(managed(owner));
    AlarmHaloWindow& halo = haloFor(owner, AlarmHaloStyle::rings);
    halo.attach(owner);
    ASSERT_TRUE(following(&halo, owner, QRect(300, 200, 280, 200)));
    bool done = false;
    halo.fadeOut(0.3, [&done] { done = true; });
    EXPECT_TRUE(halo.isFadingOut());
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The note is already gone when the callback has run, while the unmapping still has to reach
    // the server and is waited for.
    EXPECT_EQ(halo.note(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return !probe.isViewable(id(&halo)); }));
}

} // namespace
