#include "shell/SecondaryWindows.h"

#include "platform/ManualClock.h"
#include "platform/NotificationCenter.h"
#include "platform/gui/FakeSoundPlayer.h"
#include "platform/gui/RaisedWindows.h"
#include "settings/AboutMusic.h"
#include "settings/OnboardingWindow.h"
#include "settings/PreferencesWindowController.h"
#include "store/AppSettings.h"
#include "support/TestEnvironment.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSpontaneKeyEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QString music = QStringLiteral("about_music.wav");

class SecondaryWindowsTest : public ::testing::Test {
protected:
    void TearDown() override {
        windows.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    SecondaryWindows& make() {
        SecondaryWindows::Services services;
        services.clock = &clock;
        services.sounds = &sounds;
        services.notifications = &notifications;
        windows = std::make_unique<SecondaryWindows>(services);
        return *windows;
    }

    static QPoint expectedOrigin(const QWidget* window) {
        return SecondaryWindows::centredOrigin(
            window->size(), QGuiApplication::primaryScreen()->availableGeometry());
    }

    ScopedSettingsFile settings;
    ManualClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 5, 42))};
    FakeSoundPlayer sounds;
    NotificationCenter notifications;
    std::unique_ptr<SecondaryWindows> windows;
};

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

TEST_F(SecondaryWindowsTest, OneAboutBoxRaisedCentredWithItsMusicUntilItCloses) {
    SecondaryWindows& shell = make();
    shell.showAbout();
    QWidget* box = shell.aboutWindow();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle(), "About Pinwhistle");
    EXPECT_EQ(RaisedWindows::level(box), RaisedWindows::raisedLevel);
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(box->geometry().topLeft(), expectedOrigin(box));
    EXPECT_EQ(box->width(), 420);
    EXPECT_GE(box->height(), 600);
    ASSERT_NE(shell.aboutMusic(), nullptr);
    EXPECT_TRUE(shell.aboutMusic()->isPlaying());

    // Asked again while open: the same box, the music not started again.
    shell.showAbout();
    EXPECT_EQ(shell.aboutWindow(), box);
    EXPECT_EQ(sounds.playCount(music), 1);

    box->close();
    EXPECT_FALSE(shell.aboutMusic()->isPlaying());
    EXPECT_EQ(sounds.log.last(), "stop about_music.wav");

    // Closed: a new box and the music again.
    shell.showAbout();
    EXPECT_TRUE(shell.aboutWindow()->isVisible());
    EXPECT_TRUE(shell.aboutMusic()->isPlaying());
    EXPECT_EQ(sounds.playCount(music), 2);
}

TEST_F(SecondaryWindowsTest, AMutedAboutBoxStaysSilent) {
    AppSettings::setValue(SettingsKey::aboutMusicMuted, true);
    SecondaryWindows& shell = make();
    shell.showAbout();
    ASSERT_NE(shell.aboutWindow(), nullptr);
    EXPECT_FALSE(shell.aboutMusic()->isPlaying());
    EXPECT_EQ(sounds.playCount(music), 0);
}

TEST_F(SecondaryWindowsTest, TheCheatSheetAndPreferencesAreKeptWhileOpenAndBuiltAgainOnceClosed) {
    SecondaryWindows& shell = make();
    struct Window {
        const char* name;
        std::function<void()> request;
        std::function<QWidget*()> current;
        QString title;
    };
    const std::vector<Window> table = {
        {"cheat sheet", [&] { shell.showCheatSheet(); }, [&] { return shell.cheatSheetWindow(); },
         "Keyboard Shortcuts"},
        {"Preferences", [&] { shell.openPreferences(); },
         [&] {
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
    QSpontaneKeyEvent::setSpontaneous(&close);
    QCoreApplication::sendEvent(window->windowHandle(), &close);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(AppSettings::boolean(SettingsKey::onboardingCompleted, false));

    SecondaryWindows& later = make();
    later.showOnboardingIfNeeded([&] { ++completions; });
    EXPECT_EQ(later.onboardingWindow(), nullptr);
    EXPECT_EQ(completions, 1);
}

} // namespace
