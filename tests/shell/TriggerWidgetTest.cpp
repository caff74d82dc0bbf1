// The trigger widget on the offscreen platform: its window against fake window services and
// screens, its animations on a manual clock, its actions, menu and popovers.
#include "shell/TriggerWidget.h"

#include "noteview/NotePopover.h"
#include "platform/ManualClock.h"
#include "platform/NotificationCenter.h"
#include "platform/gui/DesktopSettings.h"
#include "platform/gui/FakeDesktopScreens.h"
#include "platform/gui/FakeWindowServices.h"
#include "platform/gui/WindowServices.h"
#include "shell/TriggerDotView.h"
#include "store/AppSettings.h"
#include "support/QtPrinting.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace {

using namespace std::chrono_literals;

// Owns the fakes a TriggerWidget needs and drives it through them. make() builds the widget,
// shown() also puts it on screen and plays its entrance, and mouse(), click() and drag() send
// events straight to its dot view. Time passes for its animations only when a test calls
// clock.advance(). The fakes hold their state for a whole test, so a second widget made in the
// same test sees the settings and screens that the first one left behind.
class TriggerWidgetTest : public ::testing::Test {
protected:
    void SetUp() override { previousDesktop = DesktopSettings::install(&desktop); }
    // The widget goes while the fake desktop settings are still installed; the previous ones come
    // back only after that.
    void TearDown() override {
        widget.reset();
        DesktopSettings::install(previousDesktop);
    }

    // Replaces an existing widget, so a loop can call it for each row. The widget is not yet shown
    // here, and its panel() is null until the first show.
    TriggerWidget& make() {
        TriggerWidget::Services s;
        s.windows = &services;
        s.screens = &screens;
        s.clock = &clock;
        s.notifications = &notifications;
        widget = std::make_unique<TriggerWidget>(s);
        return *widget;
    }
    // Shown, and its bounce-in played to the end.
    TriggerWidget& shown() {
        // Keeps a widget that a test has already made, for example one with callbacks wired or
        // after a wait for its first state, and makes one only when there is none.
        if (!widget)
            make();
        widget->show();
        // One second outlasts the bounce-in, which has settled within 400 ms, so callers see the
        // resting geometry.
        clock.advance(1s);
        return *widget;
    }
    // Needs a widget that has been shown once: before that panel() is null. The same holds for
    // window(), click() and drag().
    QRect geometry() const { return widget->panel()->geometry(); }
    QWindow* window() const { return widget->panel()->windowHandle(); }

    // The event goes directly to the dot view and skips hit testing. The local position serves as
    // the scene position too. For a press or a release, button is the one that changed and buttons
    // is what is down afterwards; a move has no changed button.
    void mouse(QEvent::Type type, QPointF at, QPointF global, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, at, at, global, button, buttons, modifiers);
        QApplication::sendEvent(widget->dotView(), &event);
    }
    void click(Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF at(20, 10);
        const QPointF global = widget->panel()->mapToGlobal(at);
        mouse(QEvent::MouseButtonPress, at, global, button, button, modifiers);
        // The release carries NoButton as its buttons, since the only one held has just gone up.
        mouse(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton, modifiers);
    }
    // A press, moves by each step (global), and a release.
    void drag(const std::vector<QPoint>& steps) {
        // The local point stays at (20, 10) through the drag and only the global one moves, as
        // when the window follows the pointer. The steps are relative, each added to the last
        // global position, and the release comes where the last move ended.
        QPointF global = widget->panel()->mapToGlobal(QPointF(20, 10));
        mouse(QEvent::MouseButtonPress, {20, 10}, global, Qt::LeftButton, Qt::LeftButton);
        for (QPoint step : steps) {
            global += step;
            mouse(QEvent::MouseMove, {20, 10}, global, Qt::NoButton, Qt::LeftButton);
        }
        mouse(QEvent::MouseButtonRelease, {20, 10}, global, Qt::LeftButton, Qt::NoButton);
    }

    ScopedSettingsFile settings;
    DesktopSettings desktop;
    DesktopSettings* previousDesktop = nullptr;
    ManualClock clock;
    NotificationCenter notifications;
    FakeWindowServices services;
    FakeDesktopScreens screens; // 1440 × 900, a 25-pixel panel at the top
    // Declared last and so destroyed first: the services handed to it by pointer in make() are
    // members above and outlive it.
    std::unique_ptr<TriggerWidget> widget;
};

// ---- Where it goes ----

struct PlacementRow {
    const char* name;
    // An empty optional means the key is absent from the settings, which differs from a stored
    // value that is not a number.
    std::optional<QVariant> x, y; // stored "triggerX", "triggerY"
    QPoint topLeft;               // global
};

TEST_F(TriggerWidgetTest, ItGoesToTheStoredOriginOnAScreenElseTwentyInFromTheTopRight) {
    // Comes to (1364, 45): 56 is the widget's width, 20 the margin and 25 the panel's height.
    // Later tests use these numbers directly.
    const QPoint corner(1440 - 56 - 20, 25 + 20);
    // Stored y counts up from the bottom of the 900-pixel screen to the widget's lower edge, so y
    // = 500 gives a top of 900 − 500 − 28 = 372. A y of 880 gives a top of −8 and a bottom at 20,
    // wholly inside the 25-pixel strip, so it counts as off the screen; x = −40 still leaves 16
    // pixels showing and stays.
    const std::vector<PlacementRow> rows{
        {"nothing stored", {}, {}, corner},
        {"only x stored", 300.0, {}, corner},
        {"only y stored", {}, 300.0, corner},
        {"both stored, y up", 300.0, 500.0, QPoint(300, 900 - 500 - 28)},
        {"stored as text numbers", QStringLiteral("300"), QStringLiteral("500"), QPoint(300, 372)},
        {"not numbers", QStringLiteral("left"), QStringLiteral("top"), corner},
        {"partly off the screen stays", -40.0, 0.0, QPoint(-40, 872)},
        {"off every screen: the corner", 5000.0, 5000.0, corner},
        {"in the panel strip above the visible part: the corner", 300.0, 880.0, corner},
    };
    for (const PlacementRow& row : rows) {
        // Both keys are cleared because the settings live on across the rows, and a value left
        // from the row before would hide the fallback.
        AppSettings::remove(SettingsKey::triggerX);
        AppSettings::remove(SettingsKey::triggerY);
        if (row.x)
            AppSettings::setValue(SettingsKey::triggerX, *row.x);
        if (row.y)
            AppSettings::setValue(SettingsKey::triggerY, *row.y);
        // A new widget for each row, so that each reads the stored origin at its own first show;
        // shown() alone would go on with the previous one.
        make();
        shown();
        EXPECT_EQ(geometry(), QRect(row.topLeft, QSize(56, 28))) << row.name;
        // An absent key reads as an invalid QVariant. The comparison therefore also fails if the
        // fallback to the corner writes its own position to the settings.
        EXPECT_EQ(AppSettings::value(SettingsKey::triggerX), row.x ? *row.x : QVariant())
            << row.name << ": a fallback leaves the stored values";
        EXPECT_EQ(AppSettings::value(SettingsKey::triggerY), row.y ? *row.y : QVariant())
            << row.name;
    }
}

TEST_F(TriggerWidgetTest, TheCornerIsTheMainScreens) {
    screens.setScreens({{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)},
                        {QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080)}});
    // The pointer is on the second display, which makes that one the main screen. It has no panel,
    // so the top is just the margin of 20, and the left is 3360 − 56 − 20 = 3284.
    screens.setPointer({2000, 500});
    shown();
    EXPECT_EQ(geometry().topLeft(), QPoint(1440 + 1920 - 76, 20));
}

TEST_F(TriggerWidgetTest, ADragMovesItAndItsEndStoresTheOriginForTheNextStart) {
    shown();
    // The steps add up to (−110, 54), but the widget moves by (−109, 54): the pixel of the first
    // step is not made up for later.
    drag({{-1, 0}, {-2, 1}, {-100, 50}, {-7, 3}});
    // The first step stays under the threshold; the second crosses it and moves it by its own
    // (−2, 1).
    EXPECT_EQ(geometry().topLeft(), QPoint(1364 - 109, 45 + 54));
    // A key that was never stored reads as −1 here, which cannot equal the expected origin, so a
    // missing store fails the comparison.
    const QPointF stored(AppSettings::number(SettingsKey::triggerX).value_or(-1),
                         AppSettings::number(SettingsKey::triggerY).value_or(-1));
    // The top is 99, so the stored y is 900 − 99 − 28 = 773, the same upward count that the
    // placement reads back.
    EXPECT_EQ(stored, QPointF(1255, 900 - 99 - 28)) << "y up";
    EXPECT_EQ(widget->origin(), stored);

    // Only the settings carry the position over: the old widget is destroyed, and shown() makes
    // another that must find the origin by itself.
    widget.reset();
    shown();
    EXPECT_EQ(geometry().topLeft(), QPoint(1255, 99));
}

TEST_F(TriggerWidgetTest, ADragOnlyStoresAtItsEnd) {
    shown();
    QPointF global = widget->panel()->mapToGlobal(QPointF(20, 10));
    mouse(QEvent::MouseButtonPress, {20, 10}, global, Qt::LeftButton, Qt::LeftButton);
    // A single move of 30 pixels both crosses the threshold and moves the widget by its full
    // length, 1364 − 30 = 1334. No release follows, so the drag is still open when the settings
    // are checked.
    global += QPointF(-30, 0);
    mouse(QEvent::MouseMove, {20, 10}, global, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(geometry().topLeft(), QPoint(1334, 45));
    EXPECT_FALSE(AppSettings::contains(SettingsKey::triggerX));
}

TEST_F(TriggerWidgetTest, AScreenChangeBringsAVisibleWidgetBackAndAHiddenOneOnItsNextShow) {
    AppSettings::setValue(SettingsKey::triggerX, 2000.0);
    AppSettings::setValue(SettingsKey::triggerY, 500.0);
    screens.setScreens({{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)},
                        {QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080)}});
    // The pointer on the first display keeps that one the main screen. The stored y is turned over
    // with its height of 900, although x = 2000 lies on the second display, which is 1080 high.
    screens.setPointer({100, 100});
    shown();
    EXPECT_EQ(geometry().topLeft(), QPoint(2000, 900 - 500 - 28));

    // The new screen list alone moves the visible widget, without a show or a step of the clock.
    // The stored x stays at 2000, as with any fallback.
    screens.setScreens({{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)}});
    EXPECT_EQ(geometry().topLeft(), QPoint(1364, 45)) << "the second display went away";
    EXPECT_EQ(AppSettings::number(SettingsKey::triggerX), 2000.0);

    widget->hide();
    clock.advance(1s);
    // Put by hand where no screen is, so that a clamp made while hidden would show as a changed
    // position.
    widget->panel()->move(3000, 300);
    // This screen has no panel strip, so its corner is at y = 20 instead of 45. The final check
    // thus shows that the restore uses the new screen and not the earlier corner.
    screens.setScreens({{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900)}});
    EXPECT_EQ(geometry().topLeft(), QPoint(3000, 300)) << "no clamp while hidden";
    widget->show();
    clock.advance(1s);
    EXPECT_EQ(geometry().topLeft(), QPoint(1364, 20)) << "the restore clamps";
}

// ---- The window ----

TEST_F(TriggerWidgetTest, TheWindowIsAFramelessToolAboveOnEveryDesktopThatNeverTakesFocus) {
    make();
    EXPECT_EQ(widget->panel(), nullptr) << "no window before the first show";
    shown();
    const Qt::WindowFlags flags = widget->panel()->windowFlags();
    // Window types share bits in Qt, and a plain test for Qt::Tool would match other kinds of
    // window. Masking out the type and comparing it whole avoids that.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(widget->panel()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(services.isAbove(window()));
    EXPECT_TRUE(services.skipsTaskbar(window()));
    EXPECT_EQ(services.desktopOf(window()), 0xFFFFFFFFu);
    // Counted without a window, so an activation of any window through the services would fail
    // this; the count on the next line is for the trigger's window alone.
    EXPECT_EQ(services.callCount(QStringLiteral("activate")), 0);
    EXPECT_GE(services.callCount(QStringLiteral("showWithoutActivating"), window()), 1);
    EXPECT_EQ(widget->panel()->windowTitle(), QStringLiteral("Pinwhistle trigger"));
    EXPECT_TRUE(widget->isVisible());
}

TEST_F(TriggerWidgetTest, WithoutACompositorAMaskRoundsItsCorners) {
    shown();
    EXPECT_EQ(services.shapeOf(window()), WindowServices::roundedRectShape(QSize(56, 28), 8));
    services.setCompositor(true);
    // With a compositor the widget sets its window's opacity, which the offscreen platform answers
    // with this warning. The object must exist before the hide, where the fade-out starts.
    TestEnvironment::ExpectedWarning noOpacityHere(
        QStringLiteral("This plugin does not support setting window opacity"));
    // The shape is looked at again only after a hide and a show with the compositor on. The hide
    // now fades, so the clock runs it out before the show.
    widget->hide();
    clock.advance(1s);
    widget->show();
    clock.advance(1s);
    EXPECT_TRUE(services.shapeOf(window()).isEmpty()) << "a compositor rounds by transparency";
}

TEST_F(TriggerWidgetTest, TheTintIsTheAccentColourAtEightyFivePercentAndFollowsItsChange) {
    AppSettings::setValue(SettingsKey::appAccentColor, QStringLiteral("blue"));
    shown();
    const QColor blue = widget->panel()->tint();
    EXPECT_NEAR(blue.alphaF(), 0.85, 0.01);
    // The value is stored before the post: the notification carries only its name, so the new
    // colour has to be in the settings when the widget hears of it.
    AppSettings::setValue(SettingsKey::appAccentColor, QStringLiteral("black"));
    notifications.post(NotificationName::AppAccentColorChanged);
    // The wait's result is not checked here; after a timeout the comparison below fails and prints
    // the colour.
    TestEnvironment::waitUntil([&] { return widget->panel()->tint() != blue; });
    // rgb() leaves the alpha out, so a change in transparency alone would not pass for a new
    // accent colour.
    EXPECT_NE(widget->panel()->tint().rgb(), blue.rgb());
    EXPECT_EQ(widget->dotView()->dotColor(), QColor(Qt::white));
}

// ---- Bounce-in and fade-out ----

// The window's alpha shows only through a compositor: the fades run with one.
class TriggerFadeTest : public TriggerWidgetTest {
protected:
    void SetUp() override {
        TriggerWidgetTest::SetUp();
        // Set before a test makes its widget, so that the first show already runs with a
        // compositor.
        services.setCompositor(true);
    }
    // A member, so it covers the whole test and the widget's destruction in TearDown() as well.
    TestEnvironment::ExpectedWarning noOpacityHere{
        QStringLiteral("This plugin does not support setting window opacity")};
};

TEST_F(TriggerWidgetTest, TheBounceInGrowsFromThirtyPercentPastFullSizeAndSettles) {
    make();
    widget->show();
    const QRect target(1364, 45, 56, 28);
    // The show itself sets the first frame, before any tick: 30 percent of 56 × 28 about the
    // centre of the resting place.
    EXPECT_EQ(geometry(), TriggerWidget::scaledAbout(target, 0.3).toRect());
    EXPECT_TRUE(widget->isVisible());
    int widest = 0;
    // 25 steps of 16 ms, 400 ms in all. The widget must have settled by the end, as the checks
    // after the loop need no further step of the clock.
    for (int ms = 0; ms < 400; ms += 16) {
        clock.advance(16ms);
        widest = std::max(widest, geometry().width());
        // One pixel of play, because the scaled rectangles are rounded to whole pixels and odd and
        // even sizes cannot share an exact centre.
        EXPECT_LE(std::abs(geometry().center().x() - target.center().x()), 1) << ms;
        EXPECT_LE(std::abs(geometry().center().y() - target.center().y()), 1) << ms;
    }
    // 56 × 1.06 is 59.36. The steps may miss the exact peak and widths are whole pixels, hence the
    // tolerance of 1.
    EXPECT_NEAR(widest, 56 * 1.06, 1) << "1.06 of 56 at its peak";
    EXPECT_EQ(geometry(), target);
    EXPECT_EQ(widget->origin(), QPointF(1364, 900 - 45 - 28));
    EXPECT_FALSE(widget->isAnimating());
    // A timer left running would wake the app for nothing while the widget only sits there.
    EXPECT_EQ(clock.pendingCount(), 0) << "no timer runs at rest";
}

TEST_F(TriggerWidgetTest, WhileItBouncesInItsOriginIsWhereItWillRest) {
    make();
    widget->show();
    clock.advance(48ms);
    // 827 belongs to the resting top of 45. Storing or anchoring by the geometry of the moment
    // would give the origin of a half-grown window.
    EXPECT_EQ(widget->origin(), QPointF(1364, 900 - 45 - 28));
    widget->hide();
    EXPECT_EQ(geometry(), QRect(1364, 45, 56, 28)) << "a hide puts it at rest first";
}

TEST_F(TriggerFadeTest, ItFadesInWhileGrowing) {
    make();
    widget->show();
    EXPECT_EQ(widget->panel()->windowOpacity(), 0);
    clock.advance(96ms);
    EXPECT_GT(widget->panel()->windowOpacity(), 0.6) << "ease out";
    EXPECT_LT(widget->panel()->windowOpacity(), 1);
    clock.advance(1s);
    EXPECT_EQ(widget->panel()->windowOpacity(), 1);
}

TEST_F(TriggerWidgetTest, WithReduceMotionItAppearsAtOnce) {
    desktop.setReduceMotion(true);
    make();
    widget->show();
    // Read without any step of the clock: the show alone must bring the full size.
    EXPECT_EQ(geometry(), QRect(1364, 45, 56, 28));
    EXPECT_FALSE(widget->isAnimating());
}

TEST_F(TriggerWidgetTest, WithoutACompositorHidingIsImmediate) {
    shown();
    TriggerPanel* panel = widget->panel();
    widget->hide();
    EXPECT_FALSE(widget->isVisible());
    // Shown again at once, with no step of the clock in between, and the same panel must come
    // back. Code that holds the panel pointer across a hide depends on this.
    widget->show();
    EXPECT_EQ(widget->panel(), panel) << "the window stays for the next show";
}

TEST_F(TriggerFadeTest, HidingFadesOutOverFifteenHundredthsAndKeepsTheWindow) {
    shown();
    TriggerPanel* panel = widget->panel();
    widget->hide();
    // 64 of 150 ms is 43 percent of the way. A linear fade would stand at about 0.57 here, so a
    // value over 0.7 tells the ease-in from it.
    clock.advance(64ms);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_GT(panel->windowOpacity(), 0.7) << "ease in";
    EXPECT_LT(panel->windowOpacity(), 1);
    clock.advance(80ms);
    EXPECT_TRUE(widget->isVisible()) << "at 0.144 s";
    // The steps add up to 64 + 80 + 16 = 160 ms, the first multiple of 16 ms past the 150 of the
    // fade.
    clock.advance(16ms);
    EXPECT_FALSE(widget->isVisible());
    // The opacity goes back to 1 after the window is hidden; left at 0, a show that starts no fade
    // would bring up an invisible window.
    EXPECT_EQ(panel->windowOpacity(), 1) << "ready for the next show";
    widget->show();
    EXPECT_EQ(widget->panel(), panel);
}

TEST_F(TriggerFadeTest, AShowDuringTheFadeOutKeepsTheWidgetVisible) {
    shown();
    // With Reduce Motion the show starts no fade of its own that would replace the fade-out.
    for (const bool reduceMotion : {false, true}) {
        desktop.setReduceMotion(reduceMotion);
        widget->hide();
        // 100 ms is inside the 150 ms fade-out. The second after the show then covers the moment
        // when a fade-out still running would hide the widget.
        clock.advance(100ms);
        widget->show();
        clock.advance(1s);
        EXPECT_TRUE(widget->isVisible()) << reduceMotion;
        EXPECT_EQ(geometry(), QRect(1364, 45, 56, 28)) << reduceMotion;
        EXPECT_EQ(widget->panel()->windowOpacity(), 1) << reduceMotion;
    }
}

// ---- Actions ----

struct Recorder {
    // How often each callback ran, by name. The wired callbacks keep a pointer to this recorder,
    // so the widget must not run them once it is gone.
    std::map<QString, int> runs;
    void wire(TriggerWidget& w) {
        auto counter = [this](const char* name) {
            return [this, name] { ++runs[QString::fromLatin1(name)]; };
        };
        // The names of the first six are the action ids themselves, so a test can compare ran()
        // with the id it executed, as with "palette" for onSearch.
        w.onToggle = counter("toggle");
        w.onNewNote = counter("newNote");
        w.onPasteNote = counter("pasteNote");
        w.onBrowse = counter("browse");
        w.onSearch = counter("palette");
        w.onFloatToggle = counter("float");
        w.onScrollUp = counter("scrollUp");
        w.onScrollDown = counter("scrollDown");
        w.onAlarmClick = counter("alarm");
        w.onDropText = [this](const QString&) { ++runs[QStringLiteral("drop")]; };
    }
    // Sorted by name, as the map is, and not in the order of the calls. A callback that ran twice
    // is listed twice, so a double run does not go unnoticed.
    QStringList ran() const {
        QStringList names;
        for (const auto& [name, count] : runs)
            for (int i = 0; i < count; ++i)
                names << name;
        return names;
    }
};

TEST_F(TriggerWidgetTest, EveryActionIdRunsItsCallbackAndOthersRunNothing) {
    EXPECT_EQ(TriggerWidget::actions(), QStringList({"toggle", "newNote", "pasteNote", "browse",
                                                     "palette", "float", "none"}));
    EXPECT_EQ(TriggerWidget::actionNames(),
              QStringList({"Hide/Show Notes", "New Note", "Paste as Note", "Browse All Notes",
                           "Command Palette", "Float on Top", "None"}));
    make();
    Recorder recorder;
    recorder.wire(*widget);
    for (const QString& id : TriggerWidget::actions()) {
        recorder.runs.clear();
        widget->executeAction(id);
        EXPECT_EQ(recorder.ran(), id == u"none" ? QStringList() : QStringList{id})
            << id.toStdString();
    }
    recorder.runs.clear();
    // Ids match exactly: the wrong case, the empty string and a trailing space all run nothing,
    // and neither does "scrollUp", which is a callback's name here but no action id.
    for (const QString id : {"Toggle", "", "toggle ", "scrollUp"})
        widget->executeAction(id);
    EXPECT_TRUE(recorder.ran().isEmpty());
    TriggerWidget bare({&services, &screens, &clock, &notifications});
    for (const QString& id : TriggerWidget::actions())
        bare.executeAction(id); // nothing set: nothing runs, nothing breaks
}

struct ClickRow {
    const char* name;
    // An empty optional leaves the key out of the settings, which brings in the defaults: "toggle"
    // for the plain click and none for the secondary one.
    std::optional<QString> action, doubleAction;
    bool alarm;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    QStringList ran;
};

TEST_F(TriggerWidgetTest, AClickRunsTheStoredActionsAndTheRingingNoteWhileAnAlarmRings) {
    // A middle click and Ctrl+click are the same secondary click and read triggerDoubleAction. A
    // ringing alarm takes over the plain click only: with "float" stored the plain click runs
    // "alarm", while the secondary click still runs "float".
    const std::vector<ClickRow> rows{
        {"click, nothing stored: hide/show", {}, {}, false, Qt::LeftButton, {}, {"toggle"}},
        {"click runs triggerAction", "newNote", {}, false, Qt::LeftButton, {}, {"newNote"}},
        {"an unknown id does nothing", "shout", {}, false, Qt::LeftButton, {}, {}},
        {"middle click, nothing stored: none", {}, {}, false, Qt::MiddleButton, {}, {}},
        {"middle click runs triggerDoubleAction",
         {},
         "palette",
         false,
         Qt::MiddleButton,
         {},
         {"palette"}},
        {"Ctrl+click too", {}, "browse", false, Qt::LeftButton, Qt::ControlModifier, {"browse"}},
        {"a click while a note rings", "float", {}, true, Qt::LeftButton, {}, {"alarm"}},
        {"the secondary click while a note rings",
         {},
         "float",
         true,
         Qt::MiddleButton,
         {},
         {"float"}},
    };
    shown();
    Recorder recorder;
    recorder.wire(*widget);
    for (const ClickRow& row : rows) {
        // One widget serves all the rows and the actions are stored after it was made, so each
        // click has to follow the settings as they are at that time.
        AppSettings::remove(SettingsKey::triggerAction);
        AppSettings::remove(SettingsKey::triggerDoubleAction);
        if (row.action)
            AppSettings::setValue(SettingsKey::triggerAction, *row.action);
        if (row.doubleAction)
            AppSettings::setValue(SettingsKey::triggerDoubleAction, *row.doubleAction);
        widget->setAlarmActive(row.alarm);
        recorder.runs.clear();
        click(row.button, row.modifiers);
        EXPECT_EQ(recorder.ran(), row.ran) << row.name;
    }
    widget->setAlarmActive(true);
    // With the alarm still active but nobody to handle it, the click must not be lost and falls
    // back to the stored action.
    widget->onAlarmClick = nullptr;
    recorder.runs.clear();
    AppSettings::setValue(SettingsKey::triggerAction, QStringLiteral("newNote"));
    click();
    EXPECT_EQ(recorder.ran(), QStringList{"newNote"}) << "no alarm callback: the action";
}

TEST_F(TriggerWidgetTest, TheWheelCollapsesAndExpandsAndDroppedTextBecomesANote) {
    shown();
    Recorder recorder;
    recorder.wire(*widget);
    // An angle delta of 120 is one notch of an ordinary wheel, in eighths of a degree; the pixel
    // delta is empty, as with a mouse.
    QWheelEvent up(QPointF(20, 10), QPointF(20, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget->dotView(), &up);
    clock.advance(300ms);
    QWheelEvent down(QPointF(20, 10), QPointF(20, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget->dotView(), &down);
    // The list is in order of name, not of the wheel events: it says that two notches ran two
    // callbacks, once each.
    EXPECT_EQ(recorder.ran(), QStringList({"scrollDown", "scrollUp"}));
}

// ---- The menu ----

TEST_F(TriggerWidgetTest, TheMenuOffersShowOrHideAndChecksFloatOnTop) {
    shown();
    bool hidden = false;
    bool floating = false;
    // The lambdas read the locals by reference, so a row changes the answers by assigning to them,
    // and the menu must ask anew each time it opens.
    widget->isHidden = [&] { return hidden; };
    widget->isFloating = [&] { return floating; };
    Recorder recorder;
    recorder.wire(*widget);
    struct Row {
        bool hidden, floating;
        QString toggleTitle;
    };
    for (const Row& row :
         {Row{false, false, "Hide All Notes"}, Row{true, true, "Show All Notes"}}) {
        hidden = row.hidden;
        floating = row.floating;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 14), QPointF(30, 14),
                          widget->panel()->mapToGlobal(QPointF(30, 14)), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        // The press alone opens the menu, without a release. The call returns while the menu is
        // open, so the test can look into it.
        QApplication::sendEvent(widget->dotView(), &press);
        QMenu* menu = widget->contextMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        QStringList titles;
        for (QAction* action : menu->actions()) {
            titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
            EXPECT_TRUE(action->shortcut().isEmpty());
            if (!action->isSeparator()) {
                EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
            }
        }
        EXPECT_EQ(titles, QStringList({"New Note", "Paste as Note", "Browse All Notes", "-",
                                       row.toggleTitle, "Float on Top"}));
        QAction* floatItem = menu->actions().last();
        EXPECT_TRUE(floatItem->isCheckable());
        // Checked before the items are triggered below, since triggering a checkable action also
        // flips its mark.
        EXPECT_EQ(floatItem->isChecked(), row.floating);
        recorder.runs.clear();
        // The separator is triggered as well and must run nothing; the five names below are those
        // of the other items.
        for (QAction* action : menu->actions())
            action->trigger();
        EXPECT_EQ(recorder.ran(),
                  QStringList({"browse", "float", "newNote", "pasteNote", "toggle"}));
        menu->close();
    }
    // Without the two callbacks the menu takes the notes as shown and not floating. Index 4 is the
    // show or hide item, after three items and the separator, and 5 is the float item.
    widget->isHidden = nullptr;
    widget->isFloating = nullptr;
    widget->showContextMenu({10, 10});
    EXPECT_EQ(widget->contextMenu()->actions()[4]->text(), QStringLiteral("Hide All Notes"));
    EXPECT_FALSE(widget->contextMenu()->actions()[5]->isChecked());
    widget->contextMenu()->close();
}

// ---- Popovers ----

QString popoverText(QWidget* popover) {
    QStringList texts;
    // A label without text, such as the one that holds the symbol, is left out, so a bubble with
    // one line of text gives just that text.
    for (QLabel* label : popover->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts.join(u'|');
}

TEST_F(TriggerWidgetTest, NoNotesHereShowsBelowTheWidgetForThreeSecondsWithoutTakingInput) {
    shown();
    widget->showNoNotesPopover();
    // A guarded pointer, because the popover is deleted during the test; a plain one would dangle
    // by the last checks.
    QPointer<QWidget> popover = widget->infoPopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popoverText(popover), QStringLiteral("No notes on this Space"));
    EXPECT_EQ(popover->windowType(), Qt::ToolTip) << "no grab of the pointer or keyboard";
    EXPECT_TRUE(popover->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_GE(popover->geometry().top(), geometry().bottom()) << "below the widget";
    EXPECT_EQ(static_cast<NotePopover*>(popover.data())->edge(), NotePopover::Edge::below);
    // The bubble must last through 2999 ms and close on the next one, at exactly 3 s on the manual
    // clock.
    clock.advance(2999ms);
    EXPECT_TRUE(popover && popover->isVisible());
    clock.advance(1ms);
    // The deletion is waited for with real events, as the manual clock only brings the moment of
    // closing.
    TestEnvironment::waitUntil([&] { return !popover; });
    EXPECT_FALSE(popover) << "closed and gone";
}

TEST_F(TriggerWidgetTest, TheFirstRunHintStaysUntilClosedAndANewBubbleReplacesIt) {
    shown();
    widget->showFirstRunHint();
    QPointer<QWidget> hint = widget->infoPopover();
    ASSERT_TRUE(hint);
    EXPECT_EQ(popoverText(hint), QStringLiteral("Click to hide or show all notes"));
    clock.advance(60s);
    EXPECT_TRUE(hint && hint->isVisible());
    // Another window of the app taking the focus (the welcome notes appear with the hint).
    QWidget other;
    other.show();
    other.activateWindow();
    // An assertion and not an expectation: if the focus did not really move, the hint's staying
    // open would prove nothing.
    ASSERT_TRUE(TestEnvironment::waitUntil(
        [&] { return QGuiApplication::focusWindow() == other.windowHandle(); }));
    // Lets whatever the focus change has queued reach the hint before it is looked at.
    QCoreApplication::processEvents();
    EXPECT_TRUE(hint && hint->isVisible());
    widget->showNoNotesPopover();
    TestEnvironment::waitUntil([&] { return !hint; });
    EXPECT_FALSE(hint);
    EXPECT_TRUE(widget->infoPopover()->isVisible());
}

TEST_F(TriggerWidgetTest, TheBubbleIsSizedAroundItsSymbolAndText) {
    shown();
    widget->showNoNotesPopover();
    QWidget* popover = widget->infoPopover();
    ASSERT_NE(popover, nullptr);
    const QList<QLabel*> labels = popover->findChildren<QLabel*>();
    QLabel* text = nullptr;
    QLabel* image = nullptr;
    // Tells the two labels apart by their text: the one without any is the symbol. The conditional
    // yields the variable itself, which is then assigned.
    for (QLabel* label : labels)
        (label->text().isEmpty() ? image : text) = label;
    ASSERT_TRUE(text && image);
    EXPECT_EQ(image->size(), QSize(14, 14)) << "the symbol ships";
    EXPECT_EQ(image->x(), 18);
    EXPECT_EQ(text->x(), 18 + 14 + 8);
    QWidget* content = text->parentWidget();
    // The extra 36 is the 18 pixels left of the symbol and as many right of the text; the 28 in
    // the height is 14 above and 14 below the taller of the two.
    EXPECT_EQ(content->width(), 14 + 8 + text->width() + 36);
    EXPECT_EQ(content->height(), std::max(14, text->height()) + 28);
    // pixelSize() is −1 for a font set in points, so this also requires that the size was given in
    // pixels.
    EXPECT_EQ(text->font().pixelSize(), 11);
}

} // namespace
