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

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace DisplaySupport;
using namespace std::chrono_literals;

class OnboardingDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        m_previous = DesktopSettings::install(&m_desktop);
    }
    void TearDown() override { DesktopSettings::install(m_previous); }

    OnboardingServices services() {
        OnboardingServices s;
        s.notifications = &m_center;
        return s;
    }
    OnboardingView* viewOf(OnboardingWindow& onboarding) {
        return onboarding.window()->findChild<OnboardingView*>();
    }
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

    const QString info = QString::fromUtf8(
        run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), windowId(window)}).out);
    EXPECT_TRUE(info.contains(QStringLiteral("Width: 600"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Height: 460"))) << info.toStdString();
    // Centred in the 1440 x 900 screen, on whole pixels.
    EXPECT_TRUE(info.contains(QStringLiteral("Absolute upper-left X:  420"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Absolute upper-left Y:  220"))) << info.toStdString();
    const QString hints =
        QString::fromUtf8(run(QStringLiteral("xprop"), {QStringLiteral("-id"), windowId(window),
                                                        QStringLiteral("WM_NORMAL_HINTS")})
                              .out);
    EXPECT_TRUE(hints.contains(QStringLiteral("minimum size: 600 by 460"))) << hints.toStdString();
    EXPECT_TRUE(hints.contains(QStringLiteral("maximum size: 600 by 460"))) << hints.toStdString();
    EXPECT_TRUE(property(window, QStringLiteral("_NET_WM_STATE"))
                    .contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    const QString actions = property(window, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
    EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")));
    EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_RESIZE")));
    EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE")));

    // Return presses "Click!", then "Continue" (X11 needs no permission for shortcuts).
    OnboardingView* view = viewOf(onboarding);
    press(QStringLiteral("Return"), window);
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return view->step() == 1; }));
    press(QStringLiteral("Return"), window);
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return view->step() == 2; }));

    const QString id = windowId(window);
    run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), id});
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return completed > 0; }));
    settle(300ms);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(AppSettings::value(SettingsKey::onboardingCompleted).toString(), "true");
    EXPECT_EQ(onboarding.window(), nullptr);
}

TEST_F(OnboardingDisplayTest, AFolderPickedInTheRealDialogIsStoredAtOnceAndTheStoreSwitches) {
    QTemporaryDir notes;
    const QString picked = QDir(notes.path()).filePath(QStringLiteral("Picked Notes"));
    ASSERT_TRUE(QDir().mkpath(picked));
    int switches = 0;
    auto token = m_center.addObserver(NotificationName::VaultPathChanged,
                                      [&](const Notification&) { ++switches; });
    OnboardingWindow onboarding(services());
    onboarding.show();
    ASSERT_TRUE(waitUntilMapped(onboarding.window()));
    OnboardingView* view = viewOf(onboarding);
    qobject_cast<WelcomeStepView*>(view->currentStepView())->clickButton()->click();
    qobject_cast<AccessibilityStepView*>(view->currentStepView())->continueButton()->click();
    auto* folder = qobject_cast<FolderStepView*>(view->currentStepView());
    ASSERT_NE(folder, nullptr);

    // The dialog runs inside the click; it is driven from outside once it shows.
    bool typed = false;
    QString dialogLevel;
    QTimer driver;
    driver.setInterval(100);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (typed || !dialog || !dialog->isVisible())
            return;
        typed = true;
        dialogLevel = property(onboarding.window(), QStringLiteral("_NET_WM_STATE"));
        screenshot(QStringLiteral("onboarding-folder-dialog"));
        run(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), windowId(dialog)});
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
    EXPECT_EQ(switches, 1);
    ASSERT_TRUE(TestEnvironment::waitUntil([&] {
        return property(onboarding.window(), QStringLiteral("_NET_WM_STATE"))
            .contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
    }));
}

// Pictures of each step in both appearances, looked at by hand.
TEST_F(OnboardingDisplayTest, ScreenshotsOfEveryStep) {
    registerBundledFonts();
    for (const bool dark : {false, true}) {
        m_desktop.setDark(dark);
        AppSettings::remove(SettingsKey::onboardingCompleted);
        OnboardingWindow onboarding(services());
        onboarding.show();
        ASSERT_TRUE(waitUntilMapped(onboarding.window()));
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        OnboardingView* view = viewOf(onboarding);
        settle(1500ms);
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
