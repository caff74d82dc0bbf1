/*
 * Tests how the app's About box, cheat sheet, Preferences and onboarding windows are made, placed,
 * reused and closed. Two tables check the placement arithmetic by itself, through the static
 * functions centredOrigin and placement. The fixture then builds a SecondaryWindows over a manual
 * clock and fake sounds and screens, asks it for real widgets and reads back their geometry, level
 * and effects. Settings carry state from one SecondaryWindows to the next within a test, which is
 * how a later start is played. Screens and settings are arranged before a window is requested.
 */
#include "shell/SecondaryWindows.h"

#include "platform/ManualClock.h"
#include "platform/NotificationCenter.h"
#include "platform/gui/FakeDesktopScreens.h"
#include "platform/gui/FakeSoundPlayer.h"
#include "platform/gui/RaisedWindows.h"
#include "platform/gui/ScreenFit.h"
#include "settings/AboutMusic.h"
#include "settings/OnboardingWindow.h"
#include "settings/PreferencesWindowController.h"
#include "settings/ShortcutsCheatSheet.h"
#include "store/AppSettings.h"
#include "support/TestEnvironment.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The name under which the fake player counts and logs the About music.
const QString music = QStringLiteral("about_music.wav");

// The member order matters: windows is declared last and so is destroyed first, before the clock,
// sounds, notifications and screens whose addresses it was given.
class SecondaryWindowsTest : public ::testing::Test {
protected:
    // Lets the windows go while the services they use still live, then delivers the pending
    // deleteLater calls by hand, because no event loop runs here that would do so before the next
    // test.
    void TearDown() override {
        windows.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A second call replaces the first object, as a restart would, with the settings kept. The
    // reference from the earlier call dangles from then on, so a test has to go on with the new
    // one.
    SecondaryWindows& make() {
        SecondaryWindows::Services services;
        services.clock = &clock;
        services.sounds = &sounds;
        services.notifications = &notifications;
        services.screens = &screens;
        windows = std::make_unique<SecondaryWindows>(services);
        return *windows;
    }

    // Uses the same function as the code under test, so it shows that a window was put where the
    // function says, not that the sum is right; CentredOriginTest checks the sum with literal
    // numbers.
    QPoint expectedOrigin(const QWidget* window) const {
        return SecondaryWindows::centredOrigin(window->size(), screens.primary()->visible);
    }
    // One screen of that size without panels.
    void useScreen(int width, int height) {
        screens.setScreens({{QRectF(0, 0, width, height), QRectF(0, 0, width, height)}});
    }

    ScopedSettingsFile settings;
    ManualClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 5, 42))};
    FakeSoundPlayer sounds;
    NotificationCenter notifications;
    FakeDesktopScreens screens; // 1440 × 900 under a 25-pixel panel
    std::unique_ptr<SecondaryWindows> windows;
};

// The area is x, y, width, height in screen coordinates, and the origin is the top left corner
// expected for a window of that size.
struct CentringCase {
    const char* name;
    QSize size;
    QRectF area;
    QPoint origin;
};

void PrintTo(const CentringCase& c, std::ostream* os) {
    *os << c.name;
}

class CentredOriginTest : public ::testing::TestWithParam<CentringCase> {};

TEST_P(CentredOriginTest, RoundsHalvesAwayFromZeroAndKeepsTheTopOnTheArea) {
    const CentringCase& c = GetParam();
    EXPECT_EQ(SecondaryWindows::centredOrigin(c.size, c.area), c.origin);
}

INSTANTIATE_TEST_SUITE_P(
    Origins, CentredOriginTest,
    ::testing::Values(
        CentringCase{"Even", {420, 600}, {0, 0, 1440, 900}, {510, 150}},
        // 1441 − 420 = 1021 → 510.5 → 511; 901 − 600 → 150.5 → 151.
        CentringCase{"HalvesUp", {420, 600}, {0, 0, 1441, 901}, {511, 151}},
        // A screen left of the primary one: −1500 + 539.5 = −960.5 → −961.
        CentringCase{"HalvesAwayFromZeroOnTheLeft", {421, 600}, {-1500, 0, 1500, 900}, {-961, 150}},
        CentringCase{"BelowATopPanel", {560, 400}, {0, 28, 1440, 872}, {440, 264}},
        // The cheat sheet on a short screen: its top stays on the screen.
        CentringCase{"TallerThanTheArea", {700, 1007}, {0, 28, 1440, 872}, {370, 28}}),
    [](const auto& info) { return std::string(info.param.name); });

// The size is the client's alone, and the frame lists the margins a window manager adds around it:
// left, top, right, bottom.
struct PlacementCase {
    const char* name;
    QSize size;
    QMargins frame;
    QRectF area;
    QPoint origin;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// The result is the client rectangle, with its size unchanged and no frame included. The least y
// is the area's top plus the frame's top margin: with the tall frame 28 + 45 = 73, which wins over
// the centred 64. When the window is also too high for the area, the top is kept and the bottom
// gives way: 73 + 1007 goes past 900.
TEST_P(PlacementTest, CentresTheClientAndKeepsTheWholeFrameOnTheArea) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(SecondaryWindows::placement(c.size, c.frame, c.area), QRect(c.origin, c.size));
}

// A window manager with a taller title bar than the least one allowed for.
const QMargins tall{4, 45, 4, 4};

INSTANTIATE_TEST_SUITE_P(
    Placements, PlacementTest,
    ::testing::Values(
        // Its title bar fits above it: centred as ever.
        PlacementCase{
            "FitsCentred", {560, 700}, ScreenFit::assumedFrame, {0, 0, 1440, 900}, {440, 100}},
        // Centred at y 37, the title bar would leave the screen: 40 keeps it on.
        PlacementCase{"TitleBarKeptOnTheScreen",
                      {680, 1007},
                      ScreenFit::assumedFrame,
                      {0, 0, 1920, 1080},
                      {620, 40}},
        // Centred at y 64, the title bar would cover the panel: 73 keeps it below.
        PlacementCase{"TitleBarBelowATopPanel", {700, 800}, tall, {0, 28, 1440, 872}, {370, 73}},
        // Taller than the area: the title bar stays on it.
        PlacementCase{"TallerThanTheArea", {700, 1007}, tall, {0, 28, 1440, 872}, {370, 73}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SecondaryWindowsTest, OneAboutBoxRaisedCentredWithItsMusicUntilItCloses) {
    SecondaryWindows& shell = make();
    shell.showAbout();
    QWidget* box = shell.aboutWindow();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle(), "About Pinwhistle");
    EXPECT_EQ(RaisedWindows::level(box), RaisedWindows::raisedLevel);
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    // QWidget::geometry() leaves out the window frame, so this compares the client's corner.
    EXPECT_EQ(box->geometry().topLeft(), expectedOrigin(box));
    EXPECT_EQ(box->width(), 420);
    EXPECT_GE(box->height(), 600);
    ASSERT_NE(shell.aboutMusic(), nullptr);
    EXPECT_TRUE(shell.aboutMusic()->isPlaying());

    // Asked again while open: the same box, the music not started again.
    shell.showAbout();
    EXPECT_EQ(shell.aboutWindow(), box);
    EXPECT_EQ(sounds.playCount(music), 1);

    // The music object is still there after the box closes, and the test reads its state and the
    // player's log to see that it was stopped.
    box->close();
    EXPECT_FALSE(shell.aboutMusic()->isPlaying());
    EXPECT_EQ(sounds.log.last(), "stop about_music.wav");

    // Closed: a new box and the music again.
    shell.showAbout();
    EXPECT_TRUE(shell.aboutWindow()->isVisible());
    EXPECT_TRUE(shell.aboutMusic()->isPlaying());
    EXPECT_EQ(sounds.playCount(music), 2);
}

// The setting is in place before the box is requested, and the player's count shows that the music
// was not even started for a moment.
TEST_F(SecondaryWindowsTest, AMutedAboutBoxStaysSilent) {
    AppSettings::setValue(SettingsKey::aboutMusicMuted, true);
    SecondaryWindows& shell = make();
    shell.showAbout();
    ASSERT_NE(shell.aboutWindow(), nullptr);
    EXPECT_FALSE(shell.aboutMusic()->isPlaying());
    EXPECT_EQ(sounds.playCount(music), 0);
}

// Runs the same life cycle over both windows: request, request again while open, close, request
// once more. The screen has to be high enough for plain centring to hold: a sheet 1007 high leaves
// (1200 − 1007) / 2 = 96.5 above it, room for the title bar, so expectedOrigin needs no
// correction.
TEST_F(SecondaryWindowsTest, TheCheatSheetAndPreferencesAreKeptWhileOpenAndBuiltAgainOnceClosed) {
    useScreen(1920, 1200); // where both fit, title bars and all
    SecondaryWindows& shell = make();
    struct Window {
        const char* name;
        std::function<void()> request;
        std::function<QWidget*()> current;
        QString title;
    };
    // The window is fetched through a function each time, not kept in the table, because closing
    // and asking again may give another widget.
    const std::vector<Window> table = {
        {"cheat sheet", [&] { shell.showCheatSheet(); }, [&] { return shell.cheatSheetWindow(); },
         "Keyboard Shortcuts"},
        {"Preferences", [&] { shell.openPreferences(); },
         [&] {
             // Without a controller this gives null, so the ASSERT reports the failure where a
             // plain call would crash.
             return shell.preferencesController() ? shell.preferencesController()->window()
                                                  : nullptr;
         },
         "Settings"},
    };
    for (const Window& w : table) {
        SCOPED_TRACE(w.name);
        w.request();
        QWidget* first = w.current();
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->isVisible());
        EXPECT_EQ(first->windowTitle(), w.title);
        EXPECT_EQ(RaisedWindows::level(first), RaisedWindows::raisedLevel);
        EXPECT_EQ(first->geometry().topLeft(), expectedOrigin(first));

        w.request();
        EXPECT_EQ(w.current(), first);

        first->close();
        w.request();
        // Looks at visibility and level and not at the old pointer, since first must not be relied
        // on after the close.
        ASSERT_NE(w.current(), nullptr);
        EXPECT_TRUE(w.current()->isVisible());
        EXPECT_EQ(RaisedWindows::level(w.current()), RaisedWindows::raisedLevel);
    }
}

TEST_F(SecondaryWindowsTest, OnboardingShowsUntilCompletedAndCompletesOnce) {
    SecondaryWindows& shell = make();
    int completions = 0;
    shell.showOnboardingIfNeeded([&] { ++completions; });
    ASSERT_NE(shell.onboardingWindow(), nullptr);
    QWidget* window = shell.onboardingWindow()->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(RaisedWindows::level(window), RaisedWindows::raisedLevel);

    // The user closes it through the window manager.
    QCloseEvent close;
    // Marks the event as one from the window system, and the next line sends it to the QWindow,
    // not the widget, which is the way a window manager's close arrives.
    QSpontaneKeyEvent::setSpontaneous(&close);
    QCoreApplication::sendEvent(window->windowHandle(), &close);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(AppSettings::boolean(SettingsKey::onboardingCompleted, false));

    // Takes the place of the first object. The settings file is all that the two share, so the
    // stored flag alone has to keep onboarding away and the callback from running again.
    SecondaryWindows& later = make();
    later.showOnboardingIfNeeded([&] { ++completions; });
    EXPECT_EQ(later.onboardingWindow(), nullptr);
    EXPECT_EQ(completions, 1);
}

TEST_F(SecondaryWindowsTest, OnA1080ScreenTheCheatSheetKeepsItsSizeWithItsTitleBarOnScreen) {
    useScreen(1920, 1080);
    SecondaryWindows& shell = make();
    shell.showCheatSheet();
    QWidget* window = shell.cheatSheetWindow();
    ASSERT_NE(window, nullptr);
    // A sheet of the test's own, never shown, gives the natural size to compare with. Equal sizes
    // and no scroll area together mean that the sheet was not shrunk to fit.
    const ShortcutsCheatSheet sheet;
    EXPECT_EQ(window->size(), sheet.sizeHint());
    EXPECT_EQ(window->findChild<QScrollArea*>(), nullptr);
    // Centred it would leave 37 px above it, less than a title bar may take.
    EXPECT_EQ(window->geometry().topLeft(),
              QPoint(expectedOrigin(window).x(), ScreenFit::assumedFrame.top()));
}

TEST_F(SecondaryWindowsTest, OnALaptopScreenTheCheatSheetAndPreferencesFitAndScroll) {
    useScreen(1366, 768);
    const QRect area(0, 0, 1366, 768);
    SecondaryWindows& shell = make();
    // geometry() covers the client alone, so the frame's margins are added back before asking
    // whether the window lies on the screen.
    const auto withFrame = [](const QWidget* window) {
        return window->geometry().marginsAdded(ScreenFit::frameOf(window));
    };

    shell.showCheatSheet();
    QWidget* sheetWindow = shell.cheatSheetWindow();
    ASSERT_NE(sheetWindow, nullptr);
    EXPECT_TRUE(area.contains(withFrame(sheetWindow))) << "the title bar too";
    auto* box = sheetWindow->findChild<QScrollArea*>();
    ASSERT_NE(box, nullptr);
    auto* sheet = qobject_cast<ShortcutsCheatSheet*>(box->widget());
    ASSERT_NE(sheet, nullptr);
    // Every card can be scrolled to, the whole sheet beside the bar.
    EXPECT_EQ(box->verticalScrollBar()->maximum(), sheet->height() - box->viewport()->height());
    // The scroll bar takes its width from the window and not from the sheet; otherwise the sheet's
    // right edge would be cut off.
    EXPECT_EQ(box->viewport()->width(), sheet->width());
    EXPECT_EQ(sheetWindow->geometry().x(), expectedOrigin(sheetWindow).x());

    shell.openPreferences();
    QWidget* preferences = shell.preferencesController()->window();
    EXPECT_TRUE(area.contains(withFrame(preferences))) << "the title bar too";
    // A maximum above zero means the content is higher than its viewport, so it can be scrolled.
    EXPECT_GT(shell.preferencesController()->scrollBox()->verticalScrollBar()->maximum(), 0);
}

} // namespace
