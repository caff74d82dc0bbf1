#pragma once

#include "noteview/AlarmHalo.h"
#include "noteview/ReminderManager.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "shell/DeveloperHarness.h"
#include "shell/StatusMenu.h"
#include "store/Note.h"
#include "store/NoteColor.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AccessibilityPermission;
class DesktopScreens;
class GlobalKeyGrabs;
class HotkeyMonitor;
class NoteShortcutMonitor;
class QAbstractButton;
class QMessageBox;
class QSystemTrayIcon;
class SearchWindowController;
class SoundPlayer;
class SecondaryWindows;
class StartupNotes;
class StatusBarDotsRenderer;
class StickyWindowManager;
class TriggerWidget;
class UpdateSession;
class Updater;
class VaultManager;
class WindowServices;
struct URLRequest;

// The application's composition root: creates, owns and wires every long-lived component,
// runs the start-up sequence in its fixed order and saves the open notes when the app ends.
// Callbacks it installs reach the components through the delegate when they run, so that
// components rebuilt for another notes folder are reached without wiring them again.
// Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // What the delegate builds on; the real services when unset.
    struct Services {
        Clock* clock = nullptr;
        NotificationCenter* notifications = nullptr;
        // The note store of start-up: VaultManager(true). A factory that gives none runs the
        // app without notes (the tray stays).
        std::function<std::unique_ptr<VaultManager>()> makeVaultManager;
        // The updater, started unless a developer harness runs: PackageManagedUpdater.
        std::function<std::unique_ptr<Updater>(bool start)> makeUpdater;
        // The window manager's services for every window of the app; made once when none.
        WindowServices* windowServices = nullptr;
        // The screens windows are placed on: the desktop's.
        DesktopScreens* screens = nullptr;
        // Runs a developer harness that is switched on (each ends the process): the
        // harnesses' own runs when unset.
        std::function<void(DeveloperHarness::Kind)> runHarness;
        // Adjusts the reminder manager's services (its bubbles and sound) before it is made.
        std::function<void(ReminderManager::Services&)> configureReminders;
        // The desktop-wide key grabs of the hotkeys: the platform's when none.
        GlobalKeyGrabs* keyGrabs = nullptr;
        // Whether the process may watch keys: the platform's answer when none.
        AccessibilityPermission* accessibility = nullptr;
        // Runs an alert of the app modally and gives the button chosen (none when it was
        // closed otherwise): exec() when unset; tests answer it.
        std::function<QAbstractButton*(QMessageBox&)> runAlert;
        // Every sound of the windows and the About box's music: the system's player when none.
        SoundPlayer* sounds = nullptr;
        // The save alert's "Send Diagnostics": the report by mail when unset.
        std::function<void()> sendDiagnostics;
    };

    AppDelegate();
    explicit AppDelegate(Services services);
    ~AppDelegate() override;

    // The running delegate; none before start-up and in a process without the app.
    static AppDelegate* shared();

    // ---- Life ----
    void applicationDidFinishLaunching();
    // The shutdown: once, whichever comes first of Quit, a termination signal and the end
    // of the session.
    void applicationWillTerminate();
    // The menu's Quit: saves and closes every note window, then ends the app.
    void quitApp();
    // Builds the palette and the window manager for the current store and wires them; at
    // start-up and again after the notes folder moves.
    void setupWindowManagers();
    DeveloperHarness::Kind activeHarness() const;

    // ---- Updates ----
    // A check the user asked for (the About box): the raised windows are lowered until the
    // update session ends.
    void checkForUpdates();
    // The updater's automatic-check flag.
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool enabled);
    UpdateSession* updateSession() const { return m_updateSession.get(); }

    // ---- The tray icon and its menu ----
    void setupStatusBar();
    // Before the menu opens.
    void menuNeedsUpdate();
    void refreshHideAllMenuItem();
    // Ringing reminders: while one rings a left click on the icon brings the ringing notes
    // forward one after the other; a right click still opens the menu.
    void registerActiveAlarm(const QString& noteId);
    void unregisterActiveAlarm(const QString& noteId);
    void handleStatusBarClick();
    const QStringList& activeAlarmNoteIds() const { return m_activeAlarmNoteIds; }
    int alarmCycleIndex() const { return m_alarmCycleIndex; }
    // A left click with no alarm ringing opens the menu at the pointer.
    bool isInClickMode() const { return !m_activeAlarmNoteIds.isEmpty(); }

    // ---- Note creation ----
    // An empty note titled with the time, shown with the caret in it.
    void createNewNote(std::optional<NoteColor> color = std::nullopt);
    // A note from a title typed in the palette, shown with the caret in it.
    void createNoteWithTitle(const QString& title);
    // A titled, tidied note from pasted or dropped text, shown without the caret.
    std::optional<Note> createNote(const QString& fromText,
                                   std::optional<NoteColor> color = std::nullopt);
    void createNoteFromClipboard(std::optional<NoteColor> color = std::nullopt);
    void doPasteAsNote();

    // ---- Commands ----
    void toggleSearch();
    // The menu's hide/show: the item is retitled and the dots wave.
    void doToggleVisibility();
    // Every entry point's float on top: the menu's check mark follows the window manager.
    void toggleFloatOnTop();
    void doTidyUp();
    void doSidebarRight();
    void doSidebarLeft();
    void doStackByColor();
    void doStackCollapsed();
    void doBottomStrip();
    void doPreviousArrangement();
    // A palette command id; ids it does not know do nothing.
    void executeCommand(const QString& id);
    // The window manager's commands as the other entry points give them (no retitled menu
    // item, no wave); each does nothing without a window manager.
    void toggleVisibility();
    void collapseAllWindows();
    void expandAllWindows();
    void fitActiveNoteHeightToContent();
    bool notesHidden() const;
    bool isFloatingOnTop() const;
    // Whether the window manager keeps an arrangement to go back to.
    bool hasPreviousArrangement() const;
    // The menu's "Previous Arrangement" row and the palette's command of it follow the window
    // manager: its answer once the session is back, then every change.
    void previousArrangementChanged(bool available);
    // An alarm look on a note for a while (none: the stored style, the note the manager picks).
    void previewAlarm(std::optional<AlarmHaloStyle> style, double seconds,
                      const std::optional<QString>& noteId);
    // The focus flash on the frontmost note, or on the note named.
    void previewFocus(const std::optional<QString>& noteId);

    // ---- URLs ----
    // Every "pinwhistle:" URL the app receives, from the bus or from its own arguments, as
    // it was written. A verb the table lacks, another scheme or a malformed URL does nothing.
    void handleURL(const QString& url);
    // The URL verbs, in the order they are compared: each row names its verb and what it does.
    struct URLVerb {
        QString verb;
        std::function<void(AppDelegate&, const URLRequest&)> run;
    };
    static const QList<URLVerb>& urlVerbs();

    // ---- Reminders ----
    void setupReminderObservers();

    // ---- Global hotkeys and the permission they need ----
    void setupHotkeyMonitor();
    // Stops and starts the monitor, which reads every pair again.
    void restartHotkeyMonitor();
    void setupAccessibilityWatcher();
    // A sign that the permission may have changed: checked 0.3 s later.
    void accessibilityMaybeChanged();
    // Acts on a change of the permission since it was last applied: the hotkeys stop (with
    // an alert) or start again.
    void reconcileAccessibility();
    // The menu's warning shown or hidden for it, and "AccessibilityPermissionChanged" posted.
    void applyAccessibilityState(bool trusted);
    // What onboarding's end does for the keys: the grabs taken again now that the user may
    // have allowed them, and the permission applied.
    void reapplyKeyAccessAfterOnboarding();
    void openAccessibilitySettings();
    void showAccessibilityRevokedAlert();
    // Runs an alert modally through the services' runner.
    QAbstractButton* runAlert(QMessageBox& box);
    bool lastKnownAXTrusted() const { return m_lastKnownAXTrusted; }
    // While Preferences records a combination the hotkeys are paused and the note shortcuts
    // pass every key.
    bool isRecordingHotkey() const { return m_recordingHotkey; }
    HotkeyMonitor* hotkeyMonitor() const { return m_hotkeyMonitor.get(); }
    AccessibilityPermission& accessibilityPermission() const { return *m_accessibility; }

    // ---- Note shortcuts ----
    // The app-wide filter that gives the notes their keyboard shortcuts.
    void setupKeyMonitor();

    // ---- Steps of the start-up that other parts of the shell fill ----
    void setupVaultPathObserver();
    void setupSaveFailureObserver();
    // Another notes folder was chosen: every window closes, the notes move when the user info
    // names both folders, and the store, palette, windows and reminders are built again.
    void vaultPathChanged(const QVariantMap& userInfo);
    // At most one alert a minute.
    void saveFailed(const QVariantMap& userInfo);
    const std::optional<QDateTime>& lastSaveFailureAlertAt() const {
        return m_lastSaveFailureAlertAt;
    }
    void setupTriggerWidget();
    void retireStaleTutorialIfNeeded();
    void showOnboardingIfNeeded();
    void setupTutorialObservers();
    void scheduleTriggerFirstRunHint();
    // The secondary windows.
    void showAbout();
    void showCheatSheet();
    void openPreferences();
    // The onboarding window's completion: the hotkeys grabbed again and the trust applied
    // (the user may have granted it meanwhile), then the tutorial notes.
    void completeOnboarding();
    void createTutorialNotes();

    // ---- Components ----
    VaultManager* vaultManager() const { return m_vaultManager.get(); }
    SearchWindowController* searchWindowController() const {
        return m_searchWindowController.get();
    }
    StickyWindowManager* stickyWindowManager() const { return m_stickyWindowManager.get(); }
    ReminderManager* reminderManager() const { return m_reminderManager.get(); }
    QSystemTrayIcon* statusItem() const { return m_statusItem.get(); }
    StatusMenu* statusMenu() const { return m_statusMenu.get(); }
    StatusBarDotsRenderer* statusBarDots() const { return m_statusBarDots.get(); }
    TriggerWidget* triggerWidget() const { return m_triggerWidget.get(); }
    SecondaryWindows* secondaryWindows() const { return m_secondaryWindows.get(); }
    StartupNotes* startupNotes() const { return m_startupNotes.get(); }
    Clock& clock() const { return m_clock; }
    NotificationCenter& notifications() const { return m_notifications; }
    bool hasTerminated() const { return m_terminated; }

private:
    void runMenuItem(StatusMenu::Item item);
    // The menu about to open shows a change of the permission at once; the hotkeys follow
    // once it has closed.
    void menuNeedsAccessibilityUpdate();
    void refreshAccessibilityWarning(bool trusted);
    void setAccessibilityWarningHidden(bool hidden);
    // The trigger's click: hide or show all notes, or say that none is on this desktop.
    void toggleFromTrigger();
    // Some note window is on the desktop shown now while the notes are not hidden.
    bool hasVisibleNoteOnCurrentDesktop() const;
    void setupStartupNotes();
    void playDotsWave(const QString& direction);
    void wirePalette(SearchWindowController& palette);
    std::unique_ptr<ReminderManager> makeReminderManager();
    void runHarness(DeveloperHarness::Kind harness);
    // Hides the palette without giving the focus back to the window it came from.
    void hidePaletteForNewNote();
    // Closes every note window at Quit. The notes that could not be saved because the notes
    // folder was removed are written into the folder made again.
    void closeAllWindowsForQuit();
    // Writes into the current store's folder the notes a close could not save, over their
    // older versions where `olderVersions` (old file name → name here) knows one.
    void rescueUnsavedNotes(const QList<Note>& unsaved,
                            const QHash<QString, QString>& olderVersions = {});
    // A new note's window, with the caret at the end of its text.
    void showAndFocus(const Note& note);

    static QPointer<AppDelegate> s_shared;

    Clock& m_clock;
    NotificationCenter& m_notifications;
    Services m_services;
    DeveloperHarness::Kind m_harness = DeveloperHarness::Kind::none;

    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<StatusMenu> m_statusMenu;
    std::unique_ptr<StatusBarDotsRenderer> m_statusBarDots;
    std::unique_ptr<UpdateSession> m_updateSession;
    std::unique_ptr<SecondaryWindows> m_secondaryWindows;
    std::unique_ptr<StartupNotes> m_startupNotes;
    std::unique_ptr<WindowServices> m_ownWindowServices;
    WindowServices* m_windowServices = nullptr;
    std::function<bool()> m_previousCompositorQuery;
    std::unique_ptr<VaultManager> m_vaultManager;
    std::unique_ptr<SearchWindowController> m_searchWindowController;
    std::unique_ptr<StickyWindowManager> m_stickyWindowManager;
    std::unique_ptr<ReminderManager> m_reminderManager;
    std::unique_ptr<AccessibilityPermission> m_ownAccessibility;
    AccessibilityPermission* m_accessibility = nullptr;
    std::unique_ptr<GlobalKeyGrabs> m_ownKeyGrabs;
    std::unique_ptr<HotkeyMonitor> m_hotkeyMonitor;
    std::unique_ptr<NoteShortcutMonitor> m_keyMonitor;
    bool m_lastKnownAXTrusted = false;
    bool m_recordingHotkey = false;
    std::unique_ptr<TriggerWidget> m_triggerWidget;

    std::optional<QDateTime> m_lastSaveFailureAlertAt;
    // While Quit writes the notes of a removed folder into it again: their failed saves are
    // about to be mended, so no alert says they failed.
    bool m_rescuingAtQuit = false;
    QStringList m_activeAlarmNoteIds; // in order of arrival, no repeats
    int m_alarmCycleIndex = 0;
    std::vector<NotificationCenter::Token> m_observers;
    bool m_terminated = false;
};
