// The global hotkeys, the permission they need and the notes' shortcuts in the composition
// root: grabs on a fake, the permission flipped by the test, the clock stepped by hand.
#include "shell/ShellTestSupport.h"

#include "platform/KeyCodes.h"
#include "settings/HotkeysTab.h"
#include "settings/PreferencesWindowController.h"
#include "shell/HotkeyMonitor.h"
#include "shell/NoteShortcutMonitor.h"
#include "shell/SecondaryWindows.h"
#include "shell/StatusMenu.h"
#include "windows/StickyPanel.h"
#include "windows/StickyWindowManager.h"

#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Hotkey = AppSettings::Hotkey;
using Item = StatusMenu::Item;
namespace Key = KeyCodes::Key;
namespace Mask = KeyCodes::Mask;
// In the menu's shortcut text Mask::control reads as Meta and Mask::option as Alt, so this mask
// with Key::k is shown as Meta+Alt+K, while Mask::command is shown as Ctrl.
constexpr quint64 controlOption = Mask::control | Mask::option;

// Adds the readings these tests repeat: both warning rows, the log lines about the permission and
// a count of its announcements. The permission counts as not granted until a test calls
// setTrustedOverride(true). The fake permission and the stored settings keep their state when a
// test resets app and starts again, so a second start has to be prepared by hand.
class AppDelegateHotkeysTest : public AppDelegateFixture {
protected:
    // The observer is added before a test calls start(), so the announcement made during start-up
    // is already in the count.
    void SetUp() override {
        AppDelegateFixture::SetUp();
        broadcasts = notifications.addObserver(NotificationName::AccessibilityPermissionChanged,
                                               [this](const Notification&) { ++broadcastCount; });
    }
    bool warningShown() const {
        return app->statusMenu()->action(Item::accessibilityWarning)->isVisible() &&
               app->statusMenu()->action(Item::accessibilityWarningSeparator)->isVisible();
    }
    // Not the negation of warningShown(): both rows must be gone, so a separator left behind
    // without its warning fails both checks.
    bool warningHidden() const {
        return !app->statusMenu()->action(Item::accessibilityWarning)->isVisible() &&
               !app->statusMenu()->action(Item::accessibilityWarningSeparator)->isVisible();
    }
    // Matches by substring, so it returns the [hotkey] line of an untrusted start as well as the
    // [app] line of a change. Tests that care only about changes filter the result again for
    // "Accessibility trusted".
    QStringList trustLines() const { return logged().filter(QStringLiteral("Accessibility")); }
    // toString() gives Qt's portable text, which does not vary with platform or language; an
    // action without a shortcut gives an empty string.
    QString shortcutOf(Item item) const {
        return app->statusMenu()->action(item)->shortcut().toString();
    }

    NotificationCenter::Token broadcasts;
    // Runs on through the whole test, so a test that looks at a single change compares with a
    // value taken just before it.
    int broadcastCount = 0;
};

// Five grabs are the full set of hotkeys; the other tests use this number to tell working hotkeys
// from freed ones.
TEST_F(AppDelegateHotkeysTest, ATrustedStartGrabsTheHotkeysQuietly) {
    accessibility.setTrustedOverride(true);
    start();
    EXPECT_EQ(keyGrabs.grabs().size(), 5);
    EXPECT_TRUE(app->lastKnownAXTrusted());
    EXPECT_TRUE(warningHidden());
    EXPECT_TRUE(trustLines().isEmpty()) << trustLines().join(u'\n').toStdString();
    EXPECT_EQ(broadcastCount, 1) << "the state applied at start-up is announced";
}

// Starts the app twice without the permission. Only the stored onboardingCompleted differs, so it
// alone decides whether the warning rows show; neither start raises an alert.
TEST_F(AppDelegateHotkeysTest, AnUntrustedStartWarnsInTheMenuOnlyAfterOnboarding) {
    start();
    EXPECT_TRUE(keyGrabs.grabs().isEmpty());
    // Comparing the whole list also proves that no "Accessibility trusted" line was written: the
    // state found at start-up is not logged as a change.
    EXPECT_EQ(trustLines(), QStringList{"[hotkey] Accessibility not granted to this copy, global "
                                        "shortcuts are off"});
    EXPECT_TRUE(warningHidden()) << "a new user in onboarding is not warned";
    EXPECT_TRUE(alerts.empty());
    // Ends the first delegate, so that the second start reads the onboarding setting afresh.
    app.reset();

    AppSettings::setValue(SettingsKey::onboardingCompleted, true);
    start();
    EXPECT_TRUE(warningShown());
    EXPECT_EQ(app->statusMenu()->action(Item::accessibilityWarning)->text(),
              "Global Shortcuts Off: Grant Accessibility...");
    EXPECT_TRUE(alerts.empty()) << "no alert at start-up";
}

// A change of the permission is acted on 300 ms after its signal. The test stops at 299 ms, where
// nothing has moved, and then steps the last millisecond, in which the log line, the grabs, the
// menu and the announcement all follow.
TEST_F(AppDelegateHotkeysTest, AGrantIsActedOnAFifthOfASecondAndAHalfLater) {
    AppSettings::setValue(SettingsKey::onboardingCompleted, true);
    start();
    ASSERT_TRUE(warningShown());
    const int before = broadcastCount;
    accessibility.setTrustedOverride(true);
    clock.advance(299ms);
    EXPECT_TRUE(keyGrabs.grabs().isEmpty());
    EXPECT_FALSE(trustLines().contains("[app] Accessibility trusted: false -> true"));
    clock.advance(1ms);
    EXPECT_TRUE(trustLines().contains("[app] Accessibility trusted: false -> true"));
    EXPECT_EQ(keyGrabs.grabs().size(), 5) << "the hotkeys work without a relaunch";
    EXPECT_TRUE(warningHidden());
    EXPECT_EQ(broadcastCount, before + 1);
    EXPECT_TRUE(alerts.empty());
}

// The order matters here: the new state is applied first and the alert is raised afterwards. A
// check that runs while the alert is still up therefore compares untrusted with untrusted, finds
// no change and raises no second alert.
TEST_F(AppDelegateHotkeysTest, ARevokeFreesTheKeysAndAlertsOnceEvenThoughTheAlertActivatesTheApp) {
    AppSettings::setValue(SettingsKey::onboardingCompleted, true);
    accessibility.setTrustedOverride(true);
    start();
    ASSERT_EQ(keyGrabs.grabs().size(), 5);
    // Bringing the app forward with the alert is a sign of its own: its check runs while the
    // alert is up, as a main-queue check runs in a modal loop.
    duringAlert = [this] {
        EXPECT_TRUE(keyGrabs.grabs().isEmpty()) << "freed before the alert";
        EXPECT_TRUE(warningShown()) << "applied before the alert";
        app->accessibilityMaybeChanged();
        // Steps the full delay inside the outer advance that raised the alert, so the check asked
        // for just above really comes due while the alert is up.
        clock.advance(300ms);
    };
    // Must be set before the clock moves: the alert is raised and answered within clock.advance().
    alertAnswer = QStringLiteral("Later");
    accessibility.setTrustedOverride(false);
    clock.advance(300ms);
    // An assertion and not an expectation, because the lines below read alerts[0].
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Pinwhistle");
    EXPECT_EQ(alerts[0].text, "Global shortcuts turned off");
    EXPECT_EQ(alerts[0].informativeText,
              "Pinwhistle lost Accessibility permission, so shortcuts like ⌥Space stopped "
              "working.\n\nRe-enable Pinwhistle in System Settings → Privacy & Security → "
              "Accessibility.");
    EXPECT_EQ(trustLines().filter("Accessibility trusted").size(), 1);
    EXPECT_TRUE(trustLines().contains("[app] Accessibility trusted: true -> false"));
    EXPECT_TRUE(keyGrabs.grabs().isEmpty());
    EXPECT_FALSE(AppSettings::value(AppSettings::OtherKey::accessibilityPromptShown).isValid())
        << "Later asks for nothing";
}

// The check compares the permission at the end of the delay with the state last applied. Here it
// is trusted, lost at 0 ms and back at 100 ms, so the check finds trusted against trusted and
// neither logs, alerts nor touches the grabs.
TEST_F(AppDelegateHotkeysTest, FlipsWithinTheDelayActOnlyOnTheNetChange) {
    accessibility.setTrustedOverride(true);
    start();
    accessibility.setTrustedOverride(false);
    clock.advance(100ms);
    accessibility.setTrustedOverride(true);
    // Far enough to pass 300 ms counted from either flip.
    clock.advance(1s);
    EXPECT_TRUE(trustLines().filter("Accessibility trusted").isEmpty());
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(keyGrabs.grabs().size(), 5);
}

// Two ways lead to the request: the warning row in the menu and the alert's button. Each must
// leave accessibilityPromptShown set to true.
TEST_F(AppDelegateHotkeysTest, TheFirstRequestOnlyRecordsItAndOpenSystemSettingsAsksAgain) {
    AppSettings::setValue(SettingsKey::onboardingCompleted, true);
    start();
    app->statusMenu()->action(Item::accessibilityWarning)->trigger();
    EXPECT_EQ(AppSettings::value(AppSettings::OtherKey::accessibilityPromptShown), QVariant(true));
    app.reset();

    // The first half stored the flag, and settings outlast the app. Without removing it the last
    // expectation would hold even if the alert's button did nothing.
    AppSettings::remove(AppSettings::OtherKey::accessibilityPromptShown);
    accessibility.setTrustedOverride(true);
    start();
    alertAnswer = QStringLiteral("Open System Settings");
    accessibility.setTrustedOverride(false);
    clock.advance(300ms);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(AppSettings::value(AppSettings::OtherKey::accessibilityPromptShown), QVariant(true));
}

// Opening the menu reads the permission afresh and corrects the warning rows at once, but the
// change itself, with its grabs, log line and alert, is put off until the menu has closed. The
// clock is not stepped here, so the 300 ms delay plays no part.
TEST_F(AppDelegateHotkeysTest, TheMenuShowsARevokeAtOnceAndTheAlertComesAfterItCloses) {
    AppSettings::setValue(SettingsKey::onboardingCompleted, true);
    accessibility.setTrustedOverride(true);
    start();
    // No sign reaches the app: only the menu notices.
    accessibility.blockSignals(true);
    accessibility.setTrustedOverride(false);
    accessibility.blockSignals(false);
    // The menu's signals are emitted by hand and the menu is not popped up, so the test decides
    // exactly what runs between opening and closing.
    QMenu* menu = app->statusMenu()->menu();
    emit menu->aboutToShow();
    EXPECT_TRUE(warningShown()) << "in the very menu that opens";
    EXPECT_TRUE(app->lastKnownAXTrusted()) << "the change itself is applied later";
    EXPECT_EQ(keyGrabs.grabs().size(), 5) << "the hotkeys wait for the menu to close";
    // Runs whatever is queued while the menu counts as open, which shows that the alert really
    // waits for the closing and not just for the next turn of the event loop.
    QCoreApplication::processEvents();
    EXPECT_TRUE(alerts.empty());
    emit menu->aboutToHide();
    EXPECT_TRUE(alerts.empty()) << "not from inside the menu's own signal";
    QCoreApplication::processEvents();
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(keyGrabs.grabs().isEmpty());
    EXPECT_EQ(trustLines().filter("Accessibility trusted").size(), 1);
    // Opening it again changes nothing more.
    emit menu->aboutToShow();
    emit menu->aboutToHide();
    QCoreApplication::processEvents();
    EXPECT_EQ(alerts.size(), 1u);
}

// The signals are blocked and the clock stands still, so what changes here can come only from
// reapplyKeyAccessAfterOnboarding(), which applies the permission before it returns.
TEST_F(AppDelegateHotkeysTest, OnboardingsEndTakesTheGrabsAndAppliesTheTrust) {
    start();
    ASSERT_TRUE(keyGrabs.grabs().isEmpty());
    accessibility.blockSignals(true);
    accessibility.setTrustedOverride(true);
    accessibility.blockSignals(false);
    AppSettings::setValue(SettingsKey::onboardingCompleted, true);
    const int before = broadcastCount;
    app->reapplyKeyAccessAfterOnboarding();
    EXPECT_EQ(keyGrabs.grabs().size(), 5);
    EXPECT_TRUE(app->lastKnownAXTrusted());
    EXPECT_EQ(broadcastCount, before + 1);
    EXPECT_TRUE(trustLines().filter("Accessibility trusted").isEmpty()) << "applied, not logged";

    // Untrusted at the end of onboarding: the warning appears now.
    app.reset();
    // Both the permission and the onboarding flag were switched on in the first half and have to
    // be put back before the second start.
    accessibility.setTrustedOverride(false);
    AppSettings::setValue(SettingsKey::onboardingCompleted, false);
    start();
    ASSERT_TRUE(warningHidden());
    AppSettings::setValue(SettingsKey::onboardingCompleted, true);
    app->reapplyKeyAccessAfterOnboarding();
    EXPECT_TRUE(warningShown());
}

// Storing a pair is not enough: the matching notification makes the app read it, free the old
// combination, grab the new one and rewrite the menu row. Both settings are therefore written
// before the post.
TEST_F(AppDelegateHotkeysTest, ANewPairTakesEffectAndTheMenuShowsIt) {
    accessibility.setTrustedOverride(true);
    start();
    EXPECT_EQ(shortcutOf(Item::commandPalette), "Alt+Space");
    // Cast to int because the key codes and masks are stored as plain integers in the settings.
    AppSettings::setValue(AppSettings::keyCodeKey(Hotkey::palette), int(Key::k));
    AppSettings::setValue(AppSettings::modifiersKey(Hotkey::palette), int(controlOption));
    notifications.post(NotificationName::HotkeyChanged);
    EXPECT_FALSE(keyGrabs.isGrabbed(Key::space, Mask::option)) << "the old combination is free";
    EXPECT_TRUE(keyGrabs.isGrabbed(Key::k, controlOption));
    EXPECT_EQ(shortcutOf(Item::commandPalette), "Meta+Alt+K");

    // Each notification refreshes its own row.
    AppSettings::setValue(AppSettings::keyCodeKey(Hotkey::hide), int(Key::returnKey));
    AppSettings::setValue(AppSettings::modifiersKey(Hotkey::hide), int(Mask::command));
    notifications.post(NotificationName::HideHotkeyChanged);
    EXPECT_EQ(shortcutOf(Item::hideAllNotes), "") << "Return has no key equivalent";
    EXPECT_TRUE(keyGrabs.isGrabbed(Key::returnKey, Mask::command)) << "it still works";
    AppSettings::setValue(AppSettings::keyCodeKey(Hotkey::newNote), int(Key::j));
    AppSettings::setValue(AppSettings::modifiersKey(Hotkey::newNote), int(Mask::command));
    notifications.post(NotificationName::NewNoteHotkeyChanged);
    EXPECT_EQ(shortcutOf(Item::newNote), "Ctrl+J");
    // A stored key code of 0 does not leave the row without a shortcut: it shows Meta+Alt+V.
    AppSettings::setValue(AppSettings::keyCodeKey(Hotkey::paste), 0);
    notifications.post(NotificationName::PasteHotkeyChanged);
    EXPECT_EQ(shortcutOf(Item::pasteAsNote), "Meta+Alt+V");
}

// The start of a recording frees all grabs, so that the combination being pressed arrives as an
// ordinary key, and the end takes them again. press() returns false when no grab takes the key.
TEST_F(AppDelegateHotkeysTest, WhileACombinationIsRecordedTheHotkeysPause) {
    accessibility.setTrustedOverride(true);
    start();
    notifications.post(NotificationName::HotkeyRecordingStarted);
    EXPECT_TRUE(app->isRecordingHotkey());
    EXPECT_TRUE(keyGrabs.grabs().isEmpty());
    EXPECT_FALSE(keyGrabs.press(Key::space, Mask::option));
    notifications.post(NotificationName::HotkeyRecordingEnded);
    EXPECT_FALSE(app->isRecordingHotkey());
    EXPECT_EQ(keyGrabs.grabs().size(), 5);
}

TEST_F(AppDelegateHotkeysTest, ATrustGrantedDuringARecordingLeavesTheKeysToTheRecorder) {
    start();
    notifications.post(NotificationName::HotkeyRecordingStarted);
    accessibility.setTrustedOverride(true);
    clock.advance(300ms);
    // Without this check the empty grabs below would prove little, since a monitor that had not
    // started holds none either.
    ASSERT_TRUE(app->hotkeyMonitor()->isActive()) << "the grant restarted the monitor";
    EXPECT_TRUE(keyGrabs.grabs().isEmpty());
    EXPECT_FALSE(keyGrabs.press(Key::space, Mask::option)) << "the key reaches the recorder";
    notifications.post(NotificationName::HotkeyRecordingEnded);
    EXPECT_EQ(keyGrabs.grabs().size(), 5);
}

TEST_F(AppDelegateHotkeysTest, TheNewNoteHotkeyMakesANote) {
    accessibility.setTrustedOverride(true);
    start();
    // Caps Lock is ignored when a press is matched, so the combination still counts with the lock
    // on; Shift, tried below, makes it a different one.
    ASSERT_TRUE(keyGrabs.press(Key::n, controlOption | Mask::capsLock));
    EXPECT_TRUE(TestEnvironment::waitUntil([&] { return noteFiles().size() == 1; }));
    EXPECT_EQ(noteFiles(), QStringList{"2026-03-14 09-05.md"});
    EXPECT_FALSE(keyGrabs.press(Key::n, controlOption | Mask::shift)) << "not a hotkey";
}

// ---- Note shortcuts through the app's key filter ----

TEST_F(AppDelegateHotkeysTest, TheNotesContextIsANotePanelAWindowOfOneOrNoWindow) {
    // The note is marked open, so start() already gives it the panel that the test looks up.
    putNote("Open.md", "open: true\n", "# Open\n");
    start();
    StickyPanel* panel = app->stickyWindowManager()->panel(QStringLiteral("Open.md"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(NoteShortcutMonitor::isNoteContext(nullptr));
    EXPECT_TRUE(NoteShortcutMonitor::isNoteContext(panel));
    // Lives on the stack although the panel is its parent: it is destroyed when the test body ends
    // and takes itself out of the panel's children first.
    QWidget popover(panel, Qt::Popup);
    EXPECT_TRUE(NoteShortcutMonitor::isNoteContext(&popover)) << "a window of the note";
    QWidget preferences;
    EXPECT_FALSE(NoteShortcutMonitor::isNoteContext(&preferences));
    QWidget transient;
    // winId() forces the native window into being; before that windowHandle() would be null. This
    // widget has no parent, so only the transient parent set next ties it to the note.
    transient.winId();
    transient.windowHandle()->setTransientParent(panel->windowHandle());
    EXPECT_TRUE(NoteShortcutMonitor::isNoteContext(&transient));
}

// The app's filter sees a key before the filters on the window do, so a key it takes is missing
// from the count. The count goes from 0 after Ctrl+N to 1 for the same key during a recording and
// to 2 for a plain A.
TEST_F(AppDelegateHotkeysTest, AShortcutIsTakenFromItsWindowAndNothingPassesWhileRecording) {
    start();
    QWidget window;
    // Ctrl+N works over every window of the app; the window never sees it.
    int seenByWindow = 0;
    struct Counter : QObject {
        int* count;
        explicit Counter(int* c)
            : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            // The presses of the Ctrl key itself are no shortcut and always pass.
            if (event->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent*>(event)->key() != Qt::Key_Control)
                ++*count;
            // Counts without consuming, so the event goes on as if this filter were not there.
            return false;
        }
    } counter(&seenByWindow);
    window.installEventFilter(&counter);
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(noteFiles(), QStringList{"2026-03-14 09-05.md"});
    EXPECT_EQ(seenByWindow, 0);

    notifications.post(NotificationName::HotkeyRecordingStarted);
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(noteFiles().size(), 1) << "the recorder gets the key";
    EXPECT_EQ(seenByWindow, 1);
    notifications.post(NotificationName::HotkeyRecordingEnded);
    QTest::keyClick(&window, Qt::Key_A);
    EXPECT_EQ(seenByWindow, 2) << "a key of no shortcut reaches its window";
}

TEST_F(AppDelegateHotkeysTest, CtrlWClosesATitledWindowOfTheAppAndCtrl1RecoloursNothing) {
    putNote("Open.md", "open: true\ncolor: yellow\n", "# Open\n");
    start();
    QWidget preferences;
    preferences.setWindowTitle(QStringLiteral("Settings"));
    preferences.show();
    preferences.activateWindow();
    // Activation arrives asynchronously, and the shortcuts below are to be tried with this window
    // in front.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preferences));
    QTest::keyClick(&preferences, Qt::Key_1, Qt::ControlModifier);
    // The line breaks on both sides make sure that the whole line of the file is unchanged.
    EXPECT_TRUE(TestFiles::bytesOf(pathOf("Open.md")).contains("\ncolor: yellow\n"));
    notifications.post(NotificationName::HotkeyRecordingStarted);
    QTest::keyClick(&preferences, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(preferences.isVisible()) << "the recorder gets Ctrl+W";
    notifications.post(NotificationName::HotkeyRecordingEnded);
    QTest::keyClick(&preferences, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(preferences.isVisible());
    EXPECT_TRUE(app->stickyWindowManager()->noteIds().contains("Open.md")) << "no note closed";
}

// Offscreen the platform's own answer is "not trusted": a tab asking it would warn.
TEST_F(AppDelegateHotkeysTest, PreferencesHotkeysTabReadsTheAppsPermission) {
    accessibility.setTrustedOverride(true);
    start();
    app->openPreferences();
    const PreferencesWindowController* preferences =
        app->secondaryWindows()->preferencesController();
    ASSERT_NE(preferences, nullptr);
    HotkeysTab* tab = nullptr;
    // The tab is found by its type and not by its position, so the order of the tabs may change.
    for (const PreferencesWindowController::Tab& t : preferences->tabs()) {
        if (auto* hotkeys = qobject_cast<HotkeysTab*>(t.controller))
            tab = hotkeys;
    }
    ASSERT_NE(tab, nullptr);
    tab->refresh();
    EXPECT_TRUE(tab->accessibilityTrusted());
    // The clock is not stepped, so refresh() must read the permission itself and not the state the
    // app applies after its delay.
    accessibility.setTrustedOverride(false);
    tab->refresh();
    EXPECT_FALSE(tab->accessibilityTrusted());
}

} // namespace
