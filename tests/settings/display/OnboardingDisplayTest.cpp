/*
 * Drives the first-run window on a real X server with a window manager, with keys and window
 * commands sent by outside programs. One test checks size, position, hints and closing, another
 * picks a folder in the real file dialog, and the last takes pictures of the steps in light and
 * dark. The fixture supplies the notification center that the window's services point to, so a
 * test can count what is posted. Effects that come back through the window manager are waited for,
 * not read at once.
 */
#include "display/DisplaySupport.h"

#include "editor/BundledFonts.h"
#include "platform/gui/DesktopSettings.h"
#include "settings/AccessibilityStepView.h"
#include "settings/FolderStepView.h"
#include "settings/OnboardingControls.h"
#include "settings/OnboardingView.h"
#include "settings/OnboardingWindow.h"
#include "store/AppSettings.h"
#include "support/TestEnvironment.h"
#include "support/X11Probe.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace DisplaySupport;
using namespace std::chrono_literals;

class OnboardingDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        m_previous = DesktopSettings::install(&m_desktop);
    }
    void TearDown() override { DesktopSettings::install(m_previous); }

    // The services carry only a pointer to m_center; the fixture owns it, and it outlives the
    // windows that the tests create as locals.
    OnboardingServices services() {
        OnboardingServices s;
        s.notifications = &m_center;
        return s;
    }
    // Needs an open window: window() is null once onboarding has been closed.
    OnboardingView* viewOf(OnboardingWindow& onboarding) {
        return onboarding.window()->findChild<OnboardingView*>();
    }
    // The key goes to whichever window has the keyboard, so the window is activated first, and
    // --sync waits until that has happened.
    void press(const QString& key, QWidget* window) {
        run(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), windowId(window)});
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
    }

    ScopedSettingsFile m_settings;
    DesktopSettings m_desktop;
    DesktopSettings* m_previous = nullptr;
    NotificationCenter m_center;
};

TEST_F(OnboardingDisplayTest, TheWindowIsFixedRaisedCentredAndClosedByTheWindowManager) {
    OnboardingWindow onboarding(services());
    int completed = 0;
    onboarding.onComplete = [&] { ++completed; };
    onboarding.show();
    QWidget* window = onboarding.window();
    ASSERT_TRUE(waitUntilMapped(window));

    const X11Probe probe;
    const auto id = quint32(window->winId());
    const QRect client = probe.geometry(id);
    EXPECT_EQ(client.size(), QSize(600, 460));
    // Centred in the screen's free area, on whole pixels.
    const QRect area = window->screen()->availableGeometry();
    // Integer division keeps whole pixels: in an area 1280 wide starting at 0, x is (1280 - 600) /
    // 2 = 340.
    EXPECT_EQ(client.topLeft(),
              QPoint(area.x() + (area.width() - 600) / 2, area.y() + (area.height() - 460) / 2));
    // WM_NORMAL_HINTS: flags, four obsolete values, then the minimum and the maximum size.
    const std::vector<quint32> hints = probe.property(id, "WM_NORMAL_HINTS");
    ASSERT_GE(hints.size(), 9u);
    // Equal minimum and maximum sizes are how an X11 client tells the window manager that it
    // cannot be resized.
    EXPECT_EQ((std::vector<quint32>{hints[5], hints[6], hints[7], hints[8]}),
              (std::vector<quint32>{600, 460, 600, 460}));
    EXPECT_TRUE(netWmState(window).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    const std::vector<quint32> actions = probe.property(id, "_NET_WM_ALLOWED_ACTIONS");
    // The property holds atom numbers, so each name is turned into its atom before the search.
    auto allows = [&](const char* action) {
        return std::find(actions.begin(), actions.end(), probe.atom(action)) != actions.end();
    };
    EXPECT_TRUE(allows("_NET_WM_ACTION_CLOSE"));
    EXPECT_FALSE(allows("_NET_WM_ACTION_RESIZE"));
    EXPECT_FALSE(allows("_NET_WM_ACTION_MAXIMIZE_HORZ"));

    // Return presses "Click!", then "Continue" (X11 needs no permission for shortcuts).
    OnboardingView* view = viewOf(onboarding);
    press(QStringLiteral("Return"), window);
    // The second Return may go out only when the step has changed, or it could reach the first
    // step again.
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return view->step() == 1; }));
    press(QStringLiteral("Return"), window);
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return view->step() == 2; }));

    // Asks the window manager to close the window, the same way its close button does, instead of
    // calling close() here.
    run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), windowId(window)});
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return completed > 0; }));
    // Leaves time for a wrong second call of onComplete, which the count of exactly 1 would then
    // catch.
    settle(300ms);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(AppSettings::value(SettingsKey::onboardingCompleted).toString(), "true");
    EXPECT_EQ(onboarding.window(), nullptr);
}

TEST_F(OnboardingDisplayTest, AFolderPickedInTheRealDialogIsStoredAtOnceAndTheStoreSwitches) {
    QTemporaryDir notes;
    // The space in the name checks that the path gets through typing, storing and display in one
    // piece.
    const QString picked = QDir(notes.path()).filePath(QStringLiteral("Picked Notes"));
    ASSERT_TRUE(QDir().mkpath(picked));
    int switches = 0;
    auto token = m_center.addObserver(NotificationName::VaultPathChanged,
                                      [&](const Notification&) { ++switches; });
    OnboardingWindow onboarding(services());
    onboarding.show();
    ASSERT_TRUE(waitUntilMapped(onboarding.window()));
    OnboardingView* view = viewOf(onboarding);
    // Each click puts another step in place before it returns, so the current view is fetched anew
    // every time.
    qobject_cast<WelcomeStepView*>(view->currentStepView())->clickButton()->click();
    qobject_cast<AccessibilityStepView*>(view->currentStepView())->continueButton()->click();
    auto* folder = qobject_cast<FolderStepView*>(view->currentStepView());
    ASSERT_NE(folder, nullptr);

    // The dialog runs inside the click; it is driven from outside once it shows.
    bool typed = false;
    QStringList dialogLevel;
    QTimer driver;
    driver.setInterval(100);
    // folderButton()->click() below does not return while the dialog is open; the timer still
    // fires, because the dialog's own event loop serves it.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (typed || !dialog || !dialog->isVisible())
            return;
        // Set before any command runs: run() keeps the event loop turning, so the timer fires
        // again meanwhile and would type the path a second time.
        typed = true;
        // Read while the dialog is up: a window that stayed above the others could cover it.
        dialogLevel = netWmState(onboarding.window());
        screenshot(QStringLiteral("onboarding-folder-dialog"));
        run(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), windowId(dialog)});
        // Selects what the name field already holds, so that the typed path replaces it.
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a")});
        run(QStringLiteral("xdotool"),
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), picked});
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    });
    driver.start();
    folder->folderButton()->click();
    driver.stop();
    ASSERT_TRUE(typed);
    EXPECT_FALSE(dialogLevel.contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    EXPECT_EQ(AppSettings::vaultPath(), picked);
    EXPECT_EQ(folder->folderButton()->name(), "Picked Notes");
    // One pick must post exactly one change, since each one makes the store switch.
    EXPECT_EQ(switches, 1);
    // The raised state returns by way of the window manager, so it may come a little after click()
    // has returned.
    ASSERT_TRUE(TestEnvironment::waitUntil([&] {
        return netWmState(onboarding.window()).contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
    }));
}

// Pictures of each step in both appearances, looked at by hand.
TEST_F(OnboardingDisplayTest, ScreenshotsOfEveryStep) {
    registerBundledFonts();
    for (const bool dark : {false, true}) {
        m_desktop.setDark(dark);
        // Both rounds start without the completed mark, whatever the round before has stored.
        AppSettings::remove(SettingsKey::onboardingCompleted);
        OnboardingWindow onboarding(services());
        onboarding.show();
        ASSERT_TRUE(waitUntilMapped(onboarding.window()));
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        OnboardingView* view = viewOf(onboarding);
        settle(1500ms);
        // Loading the file back shows that the import tool ran and wrote a readable picture;
        // screenshot() returns the path in any case.
        EXPECT_FALSE(QImage(screenshot(QStringLiteral("onboarding-welcome-") + look)).isNull());
        qobject_cast<WelcomeStepView*>(view->currentStepView())->clickButton()->click();
        settle(1200ms);
        screenshot(QStringLiteral("onboarding-accessibility-") + look);
        qobject_cast<AccessibilityStepView*>(view->currentStepView())->continueButton()->click();
        settle(1200ms);
        screenshot(QStringLiteral("onboarding-folder-") + look);
    }
}

} // namespace
