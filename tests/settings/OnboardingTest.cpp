/*
 * Drives the onboarding through its three steps, welcome, Accessibility and notes folder, and
 * checks what it shows, stores and reports. The fixture hands the window substitutes for its
 * services: a clock moved by hand, a trust answer that the test sets and a folder chooser that
 * returns a prepared path. A typical test sets those answers, shows the window, clicks on from
 * step to step and advances the clock for polls and animations. Completion is followed through
 * onComplete and the stored settings.
 */
#include "settings/OnboardingWindow.h"

#include "platform/ManualClock.h"
#include "platform/gui/AccessibilityPermission.h"
#include "platform/gui/DesktopSettings.h"
#include "platform/gui/RaisedWindows.h"
#include "settings/AccessibilityStepView.h"
#include "settings/EntranceEffect.h"
#include "settings/FolderStepView.h"
#include "settings/OnboardingControls.h"
#include "settings/OnboardingView.h"
#include "settings/ReferenceTime.h"
#include "store/AppSettings.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QSpontaneKeyEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The close a user asks for through the window manager.
void closeAsTheUserDoes(QWidget* window) {
    // QWidget::close() sends an event that is not spontaneous, which stands for the app quitting.
    // Marking this one as spontaneous makes it count as the user's. It goes to the native window
    // handle, which exists once the window has been shown.
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QCoreApplication::sendEvent(window->windowHandle(), &close);
}

// Holds the substitutes that the onboarding gets by pointer. An OnboardingWindow is a local of its
// test, so it is destroyed before the clock, settings and permission it points to.
class OnboardingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The earlier settings object is kept so that TearDown can put it back before m_desktop is
        // destroyed.
        m_previous = DesktopSettings::install(&m_desktop);
        // This pointer is shared between tests; one left over from an earlier test could point to
        // a destroyed window.
        AccessibilityStepView::loweredWindow() = nullptr;
    }
    void TearDown() override {
        DesktopSettings::install(m_previous);
        QApplication::closeAllWindows();
        // Windows given up with deleteLater go while the clock their effects use still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Reads m_trusted at the moment of the call, so a test sets it first. To change the trust
    // while the window is open, a test has to go through m_permission.
    OnboardingServices services() {
        OnboardingServices s;
        s.clock = &m_clock;
        s.desktop = &m_desktop;
        s.notifications = &m_center;
        m_permission.setTrustedOverride(m_trusted);
        s.accessibility = &m_permission;
        // Answers at once instead of opening a dialog. It records what it was asked and returns
        // m_picked, where an empty optional stands for cancelling.
        s.chooseFolder = [this](QWidget*, const QString& message, const QString& start) {
            m_chooserMessages << message;
            m_chooserStarts << start;
            // The level is read during the call because the window is raised again afterwards. -1
            // means that the test set no window, and the initial -2 that the chooser was not
            // called.
            m_levelWhileChoosing = m_window ? RaisedWindows::level(m_window) : -1;
            return m_picked;
        };
        return s;
    }

    // Needs a window that is showing, since window() is null before the first show and after
    // completion.
    OnboardingView* viewOf(OnboardingWindow& onboarding) {
        return onboarding.window()->findChild<OnboardingView*>();
    }

    // Null when the view is at a different step from the one asked for.
    template<class Step> Step* step(OnboardingView* view) {
        return qobject_cast<Step*>(view->currentStepView());
    }

    // Shows the onboarding and clicks on to the Accessibility step.
    AccessibilityStepView* showAccessibilityStep(OnboardingWindow& onboarding) {
        onboarding.show();
        OnboardingView* view = viewOf(onboarding);
        step<WelcomeStepView>(view)->clickButton()->click();
        return step<AccessibilityStepView>(view);
    }

    // Members are destroyed in reverse order, so the settings file goes last, after everything
    // that might still use it.
    ScopedSettingsFile m_settings;
    TestEnvironment::ExpectedWarning m_offscreen{QStringLiteral("This plugin does not support")};
    DesktopSettings m_desktop;
    DesktopSettings* m_previous = nullptr;
    // Starts from a fixed time and moves when a test advances it, so animations and polls give the
    // same result on every run.
    ManualClock m_clock{ReferenceTime::dateTime(5000).toLocalTime()};
    NotificationCenter m_center;
    bool m_trusted = true;
    AccessibilityPermission m_permission;
    std::optional<QString> m_picked;
    QStringList m_chooserMessages;
    QStringList m_chooserStarts;
    int m_levelWhileChoosing = -2;
    QWidget* m_window = nullptr;
};

TEST_F(OnboardingTest, NothingShowsOnceOnboardingIsCompleted) {
    AppSettings::setValue(SettingsKey::onboardingCompleted, true);
    OnboardingWindow onboarding(services());
    int completed = 0;
    onboarding.onComplete = [&] { ++completed; };
    onboarding.show();
    EXPECT_EQ(onboarding.window(), nullptr);
    // Finding the onboarding already done does not count as completing it.
    EXPECT_EQ(completed, 0);
}

TEST_F(OnboardingTest, TheWindowIs600By460FixedCentredAndRaised) {
    OnboardingWindow onboarding(services());
    onboarding.show();
    QWidget* window = onboarding.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(600, 460));
    // An equal minimum and maximum keep the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), QSize(600, 460));
    EXPECT_EQ(window->maximumSize(), QSize(600, 460));
    EXPECT_EQ(RaisedWindows::level(window), RaisedWindows::raisedLevel);
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->windowTitle().isEmpty());
    const QRect area = window->screen()->availableGeometry();
    EXPECT_EQ(window->geometry().center().x() - area.center().x(), 0);
    // Halving the spare height can round either way, so one pixel of difference is allowed here.
    EXPECT_LE(std::abs(window->geometry().center().y() - area.center().y()), 1);
    // Square top corners, rounded bottom ones.
    EXPECT_TRUE(window->mask().contains(QPoint(0, 0)));
    // The last column is 599 and the last row 459. The points one pixel in from the bottom corners
    // are cut away by the curve, while the middle of the bottom row is kept.
    EXPECT_TRUE(window->mask().contains(QPoint(599, 0)));
    EXPECT_FALSE(window->mask().contains(QPoint(1, 458)));
    EXPECT_FALSE(window->mask().contains(QPoint(598, 458)));
    EXPECT_TRUE(window->mask().contains(QPoint(300, 459)));
}

TEST_F(OnboardingTest, ClosingTheWindowCompletesOnceAndALaterShowDoesNothing) {
    OnboardingWindow onboarding(services());
    int completed = 0;
    onboarding.onComplete = [&] { ++completed; };
    onboarding.show();
    closeAsTheUserDoes(onboarding.window());
    EXPECT_EQ(completed, 1);
    // Completing lets go of the window, so the same object has none to show again.
    EXPECT_EQ(onboarding.window(), nullptr);
    EXPECT_EQ(AppSettings::value(SettingsKey::onboardingCompleted).toString(), "true");
    onboarding.show();
    EXPECT_EQ(onboarding.window(), nullptr);
    // A new object knows nothing of the first one's state, so what keeps it closed is the stored
    // setting.
    OnboardingWindow nextLaunch(services());
    nextLaunch.show();
    EXPECT_EQ(nextLaunch.window(), nullptr);
    EXPECT_EQ(completed, 1);
}

TEST_F(OnboardingTest, TheAppClosingItsWindowsAsItQuitsDoesNotComplete) {
    OnboardingWindow onboarding(services());
    int completed = 0;
    onboarding.onComplete = [&] { ++completed; };
    onboarding.show();
    onboarding.window()->close(); // what quitting does to every window
    EXPECT_EQ(completed, 0);
    // The key must be missing altogether, so that the onboarding comes up again at the next
    // launch.
    EXPECT_FALSE(AppSettings::contains(SettingsKey::onboardingCompleted));
}

TEST_F(OnboardingTest, LetsGoCompletesOnceWithoutTouchingTheFolderAndALaterCloseChangesNothing) {
    m_trusted = true;
    OnboardingWindow onboarding(services());
    int completed = 0;
    onboarding.onComplete = [&] { ++completed; };
    onboarding.show();
    // Becomes null if completing destroys the window, so the checks below hold whether it is
    // deleted or only hidden.
    QPointer<QWidget> window = onboarding.window();
    OnboardingView* view = viewOf(onboarding);
    step<WelcomeStepView>(view)->clickButton()->click();
    step<AccessibilityStepView>(view)->continueButton()->click();
    // Steps count from 0, so 2 is the notes folder.
    ASSERT_EQ(view->step(), 2);
    step<FolderStepView>(view)->letsGoButton()->click();
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(window && window->isVisible());
    EXPECT_EQ(AppSettings::value(SettingsKey::onboardingCompleted).toString(), "true");
    // Accepting the folder on display does not store it as a choice.
    EXPECT_FALSE(AppSettings::contains(SettingsKey::vaultPath));
    // A window that is hidden but still waiting for deletion can get one more close, which must
    // not report completion twice.
    if (window)
        closeAsTheUserDoes(window);
    EXPECT_EQ(completed, 1);
}

TEST_F(OnboardingTest, TheStepOnlyMovesForwardByClickAndReturn) {
    OnboardingWindow onboarding(services());
    onboarding.show();
    OnboardingView* view = viewOf(onboarding);
    EXPECT_EQ(view->step(), 0);
    QWidget* window = onboarding.window();
    QApplication::setActiveWindow(window);
    // The key goes to the window and not to a button, so it has an effect only where the step has
    // a default button.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(view->step(), 1);
    // Granted: Return presses "Continue".
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(view->step(), 2);
    // "Let's Go" is not a default button.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(view->step(), 2);
    EXPECT_NE(onboarding.window(), nullptr);
}

TEST_F(OnboardingTest, TheWelcomeElementsComeInOneAfterAnother) {
    OnboardingWindow onboarding(services());
    onboarding.show();
    auto* welcome = step<WelcomeStepView>(viewOf(onboarding));
    ASSERT_NE(welcome, nullptr);
    const QList<QWidget*> elements = welcome->elements();
    ASSERT_EQ(elements.size(), 4);
    auto opacity = [&](int i) {
        // The cast is unchecked: it relies on each element carrying an EntranceEffect as its
        // graphics effect.
        return static_cast<EntranceEffect*>(elements[i]->graphicsEffect())->state().opacity;
    };
    // At 0.3 s three elements have started and the last is still waiting.
    m_clock.advance(300ms);
    EXPECT_GT(opacity(0), 0.5);
    EXPECT_GT(opacity(1), 0);
    EXPECT_GT(opacity(2), 0);
    EXPECT_DOUBLE_EQ(opacity(3), 0); // its delay is 0.42 s
    // One second in all, past the 0.42 s delay plus the 0.5 s of movement of the last element.
    m_clock.advance(700ms);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(opacity(i), 1);
    EXPECT_TRUE(welcome->clickButton()->text() == "Click!");
}

TEST_F(OnboardingTest, MovingOnFadesTheDotsAndZoomsAndTurnsTheGradient) {
    OnboardingWindow onboarding(services());
    onboarding.show();
    OnboardingView* view = viewOf(onboarding);
    const double t0 = ReferenceTime::seconds(m_clock);
    // backdropAt() takes an absolute time, so later frames can be asked for without advancing the
    // clock.
    OnboardingView::Backdrop b = view->backdropAt(t0);
    EXPECT_DOUBLE_EQ(b.dotsOpacity, 1);
    EXPECT_DOUBLE_EQ(b.scale, 1);
    EXPECT_DOUBLE_EQ(b.hueDegrees, 0);
    step<WelcomeStepView>(view)->clickButton()->click();
    // Halfway through the fade of 0.6 s; the zoom and the hue take longer, 0.75 s.
    b = view->backdropAt(t0 + 0.3);
    EXPECT_GT(b.dotsOpacity, 0);
    EXPECT_LT(b.dotsOpacity, 1);
    EXPECT_GT(b.scale, 1);
    EXPECT_LT(b.scale, 1.07);
    b = view->backdropAt(t0 + 0.6);
    EXPECT_DOUBLE_EQ(b.dotsOpacity, 0);
    b = view->backdropAt(t0 + 0.75);
    EXPECT_DOUBLE_EQ(b.scale, 1.07);
    EXPECT_DOUBLE_EQ(b.hueDegrees, 22);
    // The axis swings from the first diagonal while the window is open.
    EXPECT_NEAR(view->backdropAt(t0 + 4.5).axis, 0.5, 1e-6);
    // The axis keeps swinging after the step's own changes have ended, so the view still needs new
    // frames.
    EXPECT_TRUE(view->isMoving());
}

TEST_F(OnboardingTest, UnderReduceMotionTheGradientKeepsItsScaleAndAxisButStillTurnsAtOnce) {
    m_desktop.setReduceMotion(true);
    OnboardingWindow onboarding(services());
    onboarding.show();
    OnboardingView* view = viewOf(onboarding);
    const double t0 = ReferenceTime::seconds(m_clock);
    step<WelcomeStepView>(view)->clickButton()->click();
    // Asked for at the very moment of the click: hue and dots are already at their final values,
    // with no time spent getting there.
    const OnboardingView::Backdrop b = view->backdropAt(t0);
    EXPECT_DOUBLE_EQ(b.scale, 1);
    EXPECT_DOUBLE_EQ(b.hueDegrees, 22);
    EXPECT_DOUBLE_EQ(b.dotsOpacity, 0);
    EXPECT_DOUBLE_EQ(view->backdropAt(t0 + 4.5).axis, 0);
    EXPECT_FALSE(view->isMoving());
    // Fully opaque and with no offset, so the step is in place from its first frame.
    auto* effect = static_cast<EntranceEffect*>(view->currentStepView()->graphicsEffect());
    EXPECT_EQ(effect->state(), (Entrance::State{1, 0}));
    EXPECT_EQ(m_clock.pendingCount(), 1); // only the trust poll
}

TEST_F(OnboardingTest, TheDarkAppearanceUsesTheDarkStops) {
    m_desktop.setDark(true);
    OnboardingWindow onboarding(services());
    onboarding.show();
    const auto b = viewOf(onboarding)->backdropAt(ReferenceTime::seconds(m_clock));
    EXPECT_EQ(b.colors[0], OnboardingBackdrop::gradientColors(true)[0]);
}

// ---- Accessibility step

TEST_F(OnboardingTest, AlreadyTrustedTheStepOpensGrantedWithoutTouchingAnyWindow) {
    // Set before services() is called, because that is where the answer is passed on.
    m_trusted = true;
    OnboardingWindow onboarding(services());
    auto* accessibility = showAccessibilityStep(onboarding);
    ASSERT_NE(accessibility, nullptr);
    EXPECT_TRUE(accessibility->accessibilityGranted());
    EXPECT_TRUE(accessibility->badge()->isVisible());
    EXPECT_EQ(accessibility->badge()->text(), "Permission granted!");
    EXPECT_TRUE(accessibility->continueButton()->isVisible());
    EXPECT_FALSE(accessibility->openSettingsButton()->isVisible());
    EXPECT_DOUBLE_EQ(accessibility->grantedIconOpacity(), 1);
    // The window is lowered only on the way to the settings, and that button is not even visible
    // here.
    EXPECT_EQ(RaisedWindows::level(onboarding.window()), RaisedWindows::raisedLevel);
}

TEST_F(OnboardingTest, GrantingInTheSettingsFlipsTheLookWithinASecondAndRaisesTheWindow) {
    m_trusted = false;
    OnboardingWindow onboarding(services());
    auto* accessibility = showAccessibilityStep(onboarding);
    QWidget* window = onboarding.window();
    OnboardingView* view = viewOf(onboarding);
    ASSERT_FALSE(accessibility->accessibilityGranted());
    EXPECT_TRUE(accessibility->openSettingsButton()->isVisible());
    EXPECT_TRUE(accessibility->skipButton()->isVisible());
    EXPECT_FALSE(accessibility->continueButton()->isVisible());
    // Return does nothing without the permission.
    QApplication::setActiveWindow(window);
    // "Continue" is hidden while the permission is missing, so Return has nothing to press.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(view->step(), 1);

    accessibility->openSettingsButton()->click();
    // The first request is recorded; there is no settings pane to open here.
    EXPECT_TRUE(AppSettings::boolean(AppSettings::OtherKey::accessibilityPromptShown, false));
    // The window gives up its raised level once the user is sent to the settings.
    EXPECT_EQ(RaisedWindows::level(window), RaisedWindows::normalLevel);
    // A second press finds no raised window and keeps the one it remembered.
    accessibility->openSettingsButton()->click();
    // If the second press overwrote the remembered window with nothing, granting could no longer
    // raise it.
    EXPECT_EQ(AccessibilityStepView::loweredWindow(), window);

    // A poll that still finds no trust must leave the look alone.
    m_clock.advance(1s);
    EXPECT_FALSE(accessibility->accessibilityGranted());
    // Nothing announces the change; the step notices it at its next poll, at most a second later.
    m_permission.setTrustedOverride(true);
    m_clock.advance(1s);
    EXPECT_TRUE(accessibility->accessibilityGranted());
    EXPECT_TRUE(accessibility->badge()->isVisible());
    EXPECT_EQ(RaisedWindows::level(window), RaisedWindows::raisedLevel);
    // Forgotten once raised, so a later change of trust does not act on it again.
    EXPECT_EQ(AccessibilityStepView::loweredWindow(), nullptr);
    // The icons cross-fade.
    EXPECT_LT(accessibility->grantedIconOpacity(), 0.5);
    // The cross-fade started at the poll that found the trust and is over after 0.45 s.
    m_clock.advance(450ms);
    EXPECT_DOUBLE_EQ(accessibility->grantedIconOpacity(), 1);
    // The same key that did nothing before now presses "Continue".
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(view->step(), 2);
    EXPECT_FALSE(AppSettings::contains(SettingsKey::vaultPath));
}

TEST_F(OnboardingTest, RevokedTrustTurnsTheLookBackWithoutRaisingAnything) {
    m_trusted = true;
    OnboardingWindow onboarding(services());
    auto* accessibility = showAccessibilityStep(onboarding);
    OnboardingView* view = viewOf(onboarding);
    m_permission.setTrustedOverride(false);
    // Polling goes on after the permission is granted, which is how its withdrawal is noticed.
    m_clock.advance(1s);
    EXPECT_FALSE(accessibility->accessibilityGranted());
    EXPECT_TRUE(accessibility->openSettingsButton()->isVisible());
    EXPECT_EQ(RaisedWindows::level(onboarding.window()), RaisedWindows::raisedLevel);
    // Without the permission "Skip" is the way on, and the step moves forward just the same.
    accessibility->skipButton()->click();
    EXPECT_EQ(view->step(), 2);
}

TEST_F(OnboardingTest, SkippingAfterGoingToTheSettingsLeavesTheWindowLowered) {
    m_trusted = false;
    OnboardingWindow onboarding(services());
    auto* accessibility = showAccessibilityStep(onboarding);
    OnboardingView* view = viewOf(onboarding);
    accessibility->openSettingsButton()->click();
    accessibility->skipButton()->click();
    EXPECT_EQ(view->step(), 2);
    // Only the grant brings the window back up. After skipping it stays at the normal level on the
    // next step too.
    EXPECT_EQ(RaisedWindows::level(onboarding.window()), RaisedWindows::normalLevel);
}

// ---- Notes-folder step

TEST_F(OnboardingTest, TheDefaultFolderIsShownButNeverWritten) {
    // The step is built on its own here, without the window around it or the steps before it.
    FolderStepView folder(services(), false, {});
    folder.show();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(folder.folderButton()->path(), documents + QStringLiteral("/Pinwhistle"));
    EXPECT_EQ(folder.folderButton()->name(), "Pinwhistle");
    // Reading the default must not store it; a missing key is what shows that the user has made no
    // choice.
    EXPECT_FALSE(AppSettings::contains(SettingsKey::vaultPath));
}

TEST_F(OnboardingTest, APickedFolderIsStoredAtOnceAndTheStoreIsToldToSwitch) {
    QTemporaryDir notes;
    const QString picked = QDir(notes.path()).filePath(QStringLiteral("Notes"));
    QDir().mkpath(picked);
    m_picked = picked;
    int switches = 0;
    // Filled beforehand, so that finding it empty later proves the observer replaced it.
    QVariantMap info{{QStringLiteral("unset"), true}};
    // The lambda holds references to switches and info. Both are declared before the token, so
    // they outlive it.
    auto token =
        m_center.addObserver(NotificationName::VaultPathChanged, [&](const Notification& n) {
            ++switches;
            info = n.userInfo;
        });
    OnboardingWindow onboarding(services());
    onboarding.show();
    // Lets the chooser substitute read the window's level while it is being called.
    m_window = onboarding.window();
    OnboardingView* view = viewOf(onboarding);
    step<WelcomeStepView>(view)->clickButton()->click();
    step<AccessibilityStepView>(view)->continueButton()->click();
    auto* folder = step<FolderStepView>(view);
    folder->folderButton()->click();
    EXPECT_EQ(m_chooserMessages, QStringList{"Select a folder to store your notes"});
    // The window drops to the normal level while the chooser is open and is raised again as soon
    // as it returns.
    EXPECT_EQ(m_levelWhileChoosing, RaisedWindows::normalLevel);
    EXPECT_EQ(RaisedWindows::level(m_window), RaisedWindows::raisedLevel);
    EXPECT_EQ(AppSettings::vaultPath(), picked);
    EXPECT_EQ(folder->folderButton()->name(), "Notes");
    EXPECT_EQ(folder->folderButton()->path(), picked);
    EXPECT_EQ(switches, 1);
    EXPECT_TRUE(info.isEmpty());

    // Picking the folder shown again (by another spelling) changes nothing for the store.
    m_picked = picked + QStringLiteral("/../Notes/");
    // "Notes/../Notes/" leads back to the same folder, so the comparison has to look at the folder
    // meant and not at the text.
    folder->folderButton()->click();
    EXPECT_EQ(switches, 1);
    // Cancelling writes nothing and puts the window back.
    m_picked.reset();
    folder->folderButton()->click();
    // The second spelling was stored exactly as picked although no switch was announced, and
    // cancelling left it there.
    EXPECT_EQ(AppSettings::vaultPath(), picked + QStringLiteral("/../Notes/"));
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(RaisedWindows::level(m_window), RaisedWindows::raisedLevel);
    EXPECT_EQ(m_chooserStarts.size(), 3);
    // The chooser starts from the folder stored at that moment, so the second click begins at the
    // first pick.
    EXPECT_EQ(m_chooserStarts[1], picked);
}

TEST_F(OnboardingTest, AVeryLongPathIsCutInItsMiddle) {
    // 101 characters in all, with the two long names in the middle where the cut is expected.
    const QString longPath = QStringLiteral("/home/someone/") + QString(40, u'x') +
                             QStringLiteral("/") + QString(40, u'y') + QStringLiteral("/Notes");
    AppSettings::setValue(SettingsKey::vaultPath, longPath);
    FolderStepView folder(services(), false, {});
    // The width is fixed so that the path cannot fit, whatever size the step would choose for
    // itself.
    folder.resize(520, 300);
    folder.show();
    const QString shown = folder.folderButton()->shownPath();
    EXPECT_NE(shown, longPath);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/home/")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/Notes")));
    // U+2026 is the ellipsis character. Both ends of the path survive, so the folder's own name
    // stays readable.
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
}

} // namespace
