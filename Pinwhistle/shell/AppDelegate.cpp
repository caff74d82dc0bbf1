/*
 * Starts and stops the app and connects its parts. Launch builds the tray icon and menu, the note
 * store, the palette and window manager, then the start-up notes and reminders, in an order where
 * later steps use what earlier ones made. Menu choices, palette handlers and reminder
 * notifications come in here and are forwarded to the component concerned. Components may be
 * absent or rebuilt, so callbacks hold a QPointer to the delegate and look the component up when
 * they run. Notes with a ringing alarm are kept in a list that tray clicks step through.
 */
#include "shell/AppDelegate.h"

#include "editor/BundledFonts.h"
#include "noteview/GripDotWave.h"
#include "noteview/ReminderManager.h"
#include "noteview/VisualEffectBlur.h"
#include "palette/PaletteStress.h"
#include "palette/SearchWindowController.h"
#include "platform/gui/AccessibilityPermission.h"
#include "platform/gui/DesktopScreens.h"
#include "platform/gui/DesktopSettings.h"
#include "platform/gui/GlobalKeyGrabs.h"
#include "platform/gui/Updater.h"
#include "platform/gui/WindowServices.h"
#include "shell/HotkeyMonitor.h"
#include "shell/NoteCreation.h"
#include "shell/NoteShortcutMonitor.h"
#include "shell/SecondaryWindows.h"
#include "shell/StartupNotes.h"
#include "shell/StatusBarDotsRenderer.h"
#include "shell/TriggerWidget.h"
#include "store/AppResources.h"
#include "store/DiagnosticLog.h"
#include "store/VaultManager.h"
#include "windows/StickyWindowManager.h"
#include "windows/WindowStress.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

QPointer<AppDelegate> AppDelegate::s_shared;

namespace {

void log(const QString& message, const QString& category = QStringLiteral("app")) {
    DiagnosticLog::shared().append(message, category);
}

} // namespace

AppDelegate::AppDelegate()
    : AppDelegate(Services{}) {}

AppDelegate::AppDelegate(Services services)
    : m_clock(services.clock ? *services.clock : Clock::system())
    , m_notifications(services.notifications ? *services.notifications
                                             : NotificationCenter::defaultCenter())
    , m_services(std::move(services))
    , m_harness(DeveloperHarness::first(DeveloperHarness::fromEnvironment())) {
    // The parameter has been moved from by now, so the body reads m_services. A permission object
    // passed in is only borrowed; otherwise the delegate makes and owns one. Either way
    // m_accessibility is the pointer to use.
    if (m_services.accessibility) {
        m_accessibility = m_services.accessibility;
    } else {
        m_ownAccessibility = std::make_unique<AccessibilityPermission>();
        m_accessibility = m_ownAccessibility.get();
    }
}

AppDelegate::~AppDelegate() {
    m_observers.clear();
    m_triggerWidget.reset();
    // The window services are set at launch just before the query is installed. Without this test,
    // a delegate that never launched would replace the current query with an empty one.
    if (m_windowServices)
        VisualEffectBlur::setCompositorQuery(std::move(m_previousCompositorQuery));
    // The reminders, the window manager and the palette hold the store; they go first.
    m_reminderManager.reset();
    m_stickyWindowManager.reset();
    m_searchWindowController.reset();
    // The dots draw into the icon; the menu outlives the icon that shows it.
    m_statusBarDots.reset();
    m_statusItem.reset();
}

// Null until launch has begun and again once the delegate is destroyed, because the pointer behind
// it is a QPointer. Callers have to check it.
AppDelegate* AppDelegate::shared() {
    return s_shared.data();
}

DeveloperHarness::Kind AppDelegate::activeHarness() const {
    return m_harness;
}

// ---- Life ----

void AppDelegate::applicationDidFinishLaunching() {
    // Set before anything is built, so that components created below can already reach the
    // delegate through shared().
    s_shared = this;
    log(QStringLiteral("Pinwhistle starting up"));
    AppResources::logBundleSnapshot();
    registerBundledFonts();
    DesktopSettings::current();
    if (m_services.windowServices) {
        m_windowServices = m_services.windowServices;
    } else {
        m_ownWindowServices = WindowServices::create();
        m_windowServices = m_ownWindowServices.get();
    }
    // Every material of the app asks the one watcher of the compositor.
    m_previousCompositorQuery = VisualEffectBlur::setCompositorQuery(
        [services = QPointer<WindowServices>(m_windowServices)] {
            // Once the window services are gone the answer is simply no compositor, so the query
            // can outlive them.
            return services && services->hasCompositor();
        });
    // The menu has to exist before setupWindowManagers(), which reports whether a previous
    // arrangement is available; with no menu that report would be dropped.
    setupStatusBar();
    // The store comes before the window managers and the reminder manager, as both are built on a
    // reference to it.
    m_vaultManager = m_services.makeVaultManager ? m_services.makeVaultManager()
                                                 : std::make_unique<VaultManager>(true);
    setupHotkeyMonitor();
    setupAccessibilityWatcher();
    setupWindowManagers();
    setupVaultPathObserver();
    setupSaveFailureObserver();
    setupTriggerWidget();
    // No Dock here: every window of the app keeps itself out of the taskbar.
    setupKeyMonitor();
    // URLs reach handleURL once the event loop runs, after this sequence.
    setupStartupNotes();
    // These steps work through m_startupNotes and do nothing while it is null, so they must follow
    // setupStartupNotes(). Old tutorial notes are dealt with before the onboarding, which may
    // create new ones when it completes.
    retireStaleTutorialIfNeeded();
    showOnboardingIfNeeded();
    setupTutorialObservers();
    // Needs the store, which makeReminderManager() dereferences, and is skipped when no window
    // manager could be made.
    if (m_vaultManager && m_stickyWindowManager)
        m_reminderManager = makeReminderManager();
    setupReminderObservers();
    scheduleTriggerFirstRunHint();
}

void AppDelegate::applicationWillTerminate() {
    // Makes a second call harmless: the notes are saved and the shutdown logged once.
    if (m_terminated)
        return;
    m_terminated = true;
    log(QStringLiteral("applicationWillTerminate"), QStringLiteral("save"));
    // Every open note saved with its frame, still open (and collapsed as it is), so that the
    // next start shows the same notes.
    closeAllWindowsForQuit();
    log(QStringLiteral("Pinwhistle shutting down"));
}

// The windows are closed for quitting, with their state kept, before the event loop is told to
// end.
void AppDelegate::quitApp() {
    closeAllWindowsForQuit();
    QCoreApplication::quit();
}

// Builds the palette and the window manager on the current store, wires them and restores the
// session. Since both hold a reference to the store, they have to be built again whenever
// m_vaultManager is replaced.
void AppDelegate::setupWindowManagers() {
    if (!m_vaultManager) {
        log(QStringLiteral("VaultManager not initialized — cannot create windows"));
        return;
    }
    SearchWindowController::Services paletteServices;
    paletteServices.windowServices = m_windowServices;
    paletteServices.clock = &m_clock;
    paletteServices.screens = m_services.screens;
    // Assigning a new manager would construct it before destroying the old one. Resetting first
    // ensures that two window managers never work at the same time.
    m_stickyWindowManager.reset();
    m_searchWindowController =
        std::make_unique<SearchWindowController>(*m_vaultManager, paletteServices);
    m_stickyWindowManager = std::make_unique<StickyWindowManager>(
        *m_vaultManager,
        StickyWindowManager::Services{
            m_windowServices, m_services.screens ? m_services.screens : &DesktopScreens::system(),
            &m_clock, &m_notifications, std::nullopt, m_services.sounds});
    wirePalette(*m_searchWindowController);

    // A developer harness runs instead of the session: the first switch that is on.
    if (m_harness != DeveloperHarness::Kind::none) {
        // Returning here means no session is restored and arrangement changes are not connected,
        // so a harness starts without the notes of the last session.
        runHarness(m_harness);
        return;
    }
    QPointer<AppDelegate> self(this);
    connect(
        m_stickyWindowManager.get(), &StickyWindowManager::hasPreviousArrangementChanged, this,
        [self](bool available) {
            if (self)
                self->previousArrangementChanged(available);
        },
        Qt::QueuedConnection);
    // The connection is made first so that changes announced during the restore are not lost.
    // Being queued, they arrive from the event loop, after the direct report below.
    m_stickyWindowManager->restoreSession();
    // The current answer first; the manager's changes are delivered here as they happen.
    previousArrangementChanged(hasPreviousArrangement());
}

// The menu and the palette both offer the previous arrangement, so they are told together. A
// rebuilt palette gets the state again because setupWindowManagers() ends with this call.
void AppDelegate::previousArrangementChanged(bool available) {
    if (m_statusMenu)
        m_statusMenu->setPreviousArrangementVisible(available);
    if (m_searchWindowController)
        m_searchWindowController->setPreviousArrangementAvailable(available);
}

// The caller must make sure the store exists. The windows are passed as a function, not a pointer,
// so the reminders find a window manager that was replaced later, and get null while there is
// none.
std::unique_ptr<ReminderManager> AppDelegate::makeReminderManager() {
    QPointer<AppDelegate> self(this);
    ReminderManager::Services services;
    services.clock = &m_clock;
    services.notifications = &m_notifications;
    if (m_services.configureReminders)
        m_services.configureReminders(services);
    return std::make_unique<ReminderManager>(
        *m_vaultManager,
        [self]() -> NoteWindowServices* {
            return self ? self->m_stickyWindowManager.get() : nullptr;
        },
        services);
}

// The handlers belong to one palette object, so each newly built palette has to pass through here
// before it is used.
void AppDelegate::wirePalette(SearchWindowController& palette) {
    // Each reaches the components through the delegate when it runs.
    QPointer<AppDelegate> self(this);
    palette.onCreateNewNote = [self] {
        if (self)
            self->createNewNote();
    };
    palette.onExecuteCommand = [self](const QString& id) {
        if (self)
            self->executeCommand(id);
    };
    palette.onCreateNoteWithTitle = [self](const QString& title) {
        if (self)
            self->createNoteWithTitle(title);
    };
    palette.onNoteSelected = [self](const Note& note) {
        // The window is shown first, because the flash then addresses the note's window by file
        // name.
        if (self && self->m_stickyWindowManager) {
            self->m_stickyWindowManager->showWindow(note);
            self->m_stickyWindowManager->flashFocus(note.filename);
        }
    };
    palette.onNoteSelectedAtLine = [self](const Note& note, int line,
                                          const std::optional<QString>& query) {
        if (self && self->m_stickyWindowManager) {
            self->m_stickyWindowManager->showWindow(note, line, query);
            self->m_stickyWindowManager->flashFocus(note.filename);
        }
    };
    palette.onNoteDeleted = [self](const Note& note) {
        // Deletion is handed to the window manager, not to the store directly; without a manager
        // the request is dropped.
        if (self && self->m_stickyWindowManager)
            self->m_stickyWindowManager->deleteNote(note);
    };
    // While the palette is open the note windows take no focus.
    connect(&palette, &SearchWindowController::searchActiveChanged, this, [self](bool active) {
        if (self && self->m_stickyWindowManager)
            self->m_stickyWindowManager->setSearchActive(active);
    });
}

// A runner supplied in the services takes over completely. Otherwise the chosen harness gets
// references to the palette, the window manager and the store, so all of these must exist before
// the call.
void AppDelegate::runHarness(DeveloperHarness::Kind harness) {
    if (m_services.runHarness) {
        m_services.runHarness(harness);
        return;
    }
    using Kind = DeveloperHarness::Kind;
    switch (harness) {
    case Kind::paletteStress:
        PaletteStress::run(*m_searchWindowController);
        break;
    case Kind::browseProbe:
        PaletteStress::runBrowseProbe(*m_searchWindowController);
        break;
    case Kind::scrollProbe:
        PaletteStress::runScrollProbe(*m_searchWindowController);
        break;
    case Kind::windowStress:
        WindowStress::run(*m_stickyWindowManager, *m_vaultManager);
        break;
    case Kind::none:
        break;
    }
}

// ---- Updates ----

void AppDelegate::checkForUpdates() {
    // The session is made in setupStatusBar(); a request before that is ignored.
    if (m_updateSession)
        m_updateSession->checkForUpdates();
}

// Answers true while there is no update session. The setter below drops a change made in that
// state.
bool AppDelegate::automaticallyChecksForUpdates() const {
    return m_updateSession ? m_updateSession->automaticallyChecksForUpdates() : true;
}

void AppDelegate::setAutomaticallyChecksForUpdates(bool enabled) {
    if (m_updateSession)
        m_updateSession->setAutomaticallyChecksForUpdates(enabled);
}

// ---- The tray icon and its menu ----

void AppDelegate::setupStatusBar() {
    // Shown before a tray runs too: the icon embeds itself once one appears.
    m_statusItem = std::make_unique<QSystemTrayIcon>();
    m_statusBarDots = std::make_unique<StatusBarDotsRenderer>(m_statusItem.get(), m_clock);
    m_statusItem->setToolTip(QStringLiteral("Pinwhistle"));
    // The renderer is the context object, so the connection ends with it and the lambda cannot run
    // after the renderer is destroyed.
    connect(&DesktopSettings::current(), &DesktopSettings::darkChanged, m_statusBarDots.get(),
            [this] { m_statusBarDots->redraw(); });

    // False during a harness run, and handed to whichever updater is made.
    const bool start = m_harness == DeveloperHarness::Kind::none;
    m_updateSession = std::make_unique<UpdateSession>(
        m_services.makeUpdater ? m_services.makeUpdater(start)
                               : std::make_unique<PackageManagedUpdater>(start));

    m_statusMenu = std::make_unique<StatusMenu>();
    connect(m_statusMenu.get(), &StatusMenu::triggered, this,
            [this](StatusMenu::Item item) { runMenuItem(item); });
    // The entries that depend on current state are refreshed each time, just before the menu
    // appears, so nothing has to update them in between.
    connect(m_statusMenu->menu(), &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(); });
    // A right click opens the menu always; a left click opens it while no alarm rings.
    m_statusItem->setContextMenu(m_statusMenu->menu());
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Trigger is the plain click. Other reasons are left alone, among them the context
                // click, which Qt answers by opening the menu set above.
                if (reason != QSystemTrayIcon::Trigger)
                    return;
                if (isInClickMode())
                    handleStatusBarClick();
                else
                    m_statusMenu->menu()->popup(QCursor::pos());
            });
    m_statusItem->show();

    SecondaryWindows::Services windows;
    windows.clock = &m_clock;
    // A plain pointer to the session made above; with the order reversed the secondary windows
    // would receive null.
    windows.updates = m_updateSession.get();
    windows.accessibility = m_accessibility;
    windows.sounds = m_services.sounds;
    windows.notifications = &m_notifications;
    windows.screens = m_services.screens;
    m_secondaryWindows = std::make_unique<SecondaryWindows>(windows);
}

void AppDelegate::runMenuItem(StatusMenu::Item item) {
    using Item = StatusMenu::Item;
    switch (item) {
    case Item::newNote:
        createNewNote();
        break;
    case Item::pasteAsNote:
        doPasteAsNote();
        break;
    case Item::commandPalette:
        toggleSearch();
        break;
    case Item::hideAllNotes:
        doToggleVisibility();
        break;
    case Item::floatOnTop:
        toggleFloatOnTop();
        break;
    case Item::tidyUp:
        doTidyUp();
        break;
    case Item::sidebarRight:
        doSidebarRight();
        break;
    case Item::sidebarLeft:
        doSidebarLeft();
        break;
    case Item::stackByColor:
        doStackByColor();
        break;
    case Item::stackCollapsed:
        doStackCollapsed();
        break;
    case Item::bottomStrip:
        doBottomStrip();
        break;
    case Item::previousArrangement:
        doPreviousArrangement();
        break;
    case Item::about:
        showAbout();
        break;
    case Item::checkForUpdates:
        // The updater's own action: its alerts lower and restore the raised windows.
        if (m_updateSession)
            m_updateSession->updater().checkForUpdates();
        break;
    case Item::keyboardShortcuts:
        showCheatSheet();
        break;
    case Item::preferences:
        openPreferences();
        break;
    case Item::quit:
        quitApp();
        break;
    case Item::accessibilityWarning:
        openAccessibilitySettings();
        break;
    // Separators cannot be chosen but are listed anyway. With no default branch, a compiler that
    // checks enum switches can point out a new item that has no case.
    case Item::accessibilityWarningSeparator:
    case Item::separator1:
    case Item::separator2:
    case Item::separator3:
    case Item::separator4:
        break;
    }
}

void AppDelegate::menuNeedsUpdate() {
    refreshHideAllMenuItem();
    menuNeedsAccessibilityUpdate();
}

void AppDelegate::refreshHideAllMenuItem() {
    if (m_statusMenu)
        m_statusMenu->setNotesHidden(notesHidden());
}

// A note is entered once, however often its reminder fires. The trigger widget is told only when
// the list goes from empty to one entry, so a second alarm does not start its signal again.
void AppDelegate::registerActiveAlarm(const QString& noteId) {
    if (m_activeAlarmNoteIds.contains(noteId))
        return;
    m_activeAlarmNoteIds.append(noteId);
    if (m_triggerWidget && m_activeAlarmNoteIds.size() == 1)
        m_triggerWidget->setAlarmActive(true);
}

// An id that is not in the list changes nothing. The widget's alarm state ends only with the last
// alarm: with two ringing, dismissing one leaves it on.
void AppDelegate::unregisterActiveAlarm(const QString& noteId) {
    if (!m_activeAlarmNoteIds.removeOne(noteId))
        return;
    if (m_activeAlarmNoteIds.isEmpty()) {
        // Reset only here. While alarms remain, the index may point past the shortened list, and
        // handleStatusBarClick() brings it back into range.
        m_alarmCycleIndex = 0;
        if (m_triggerWidget)
            m_triggerWidget->setAlarmActive(false);
    }
}

void AppDelegate::handleStatusBarClick() {
    if (m_activeAlarmNoteIds.isEmpty() || !m_stickyWindowManager)
        return;
    const int count = int(m_activeAlarmNoteIds.size());
    // The remainder keeps the position valid after removals: with index 2 and three alarms the
    // third note is shown and the index returns to 0; had one been dismissed first, 2 % 2 selects
    // the first note.
    const int position = m_alarmCycleIndex % count;
    m_alarmCycleIndex = (m_alarmCycleIndex + 1) % count;
    const QString& noteId = m_activeAlarmNoteIds[position];
    if (!m_vaultManager)
        return;
    // The list holds file names, so the note itself is looked up in the store. If it is no longer
    // there nothing opens, but the index has already moved on and the next click tries the
    // following alarm.
    for (const Note& note : m_vaultManager->notes()) {
        if (note.filename == noteId) {
            // Shown, raised and given the keyboard: the app is active with it.
            m_stickyWindowManager->showWindow(note);
            return;
        }
    }
}

void AppDelegate::playDotsWave(const QString& direction) {
    if (m_statusBarDots)
        m_statusBarDots->play(GripDotWave::plan(direction));
}

// ---- Note creation ----

void AppDelegate::hidePaletteForNewNote() {
    if (SearchWindowController::isSearchActive() && m_searchWindowController)
        m_searchWindowController->hide(false);
}

// The palette is hidden before the note is created, so it closes even if the store returns no
// note. In that case no window opens and the dots stay still.
void AppDelegate::createNewNote(std::optional<NoteColor> color) {
    if (!m_vaultManager)
        return;
    hidePaletteForNewNote();
    const std::optional<Note> note =
        m_vaultManager->createNote(NoteCreation::emptyNoteTitle(m_clock.now()), QString(), color);
    if (!note)
        return;
    showAndFocus(*note);
    playDotsWave(QStringLiteral("center"));
}

// The title serves twice, as the note's name and as the heading in its body. A title that
// paletteTitle() rejects creates nothing.
void AppDelegate::createNoteWithTitle(const QString& title) {
    if (!m_vaultManager)
        return;
    const std::optional<QString> trimmed = NoteCreation::paletteTitle(title);
    if (!trimmed)
        return;
    const std::optional<Note> note =
        m_vaultManager->createNote(*trimmed, NoteCreation::headingBody(*trimmed));
    if (!note)
        return;
    showAndFocus(*note);
}

void AppDelegate::showAndFocus(const Note& note) {
    if (!m_stickyWindowManager)
        return;
    // The window must come first, since the editor to focus is found through the note's file name.
    m_stickyWindowManager->showWindow(note);
    m_stickyWindowManager->focusEditor(note.filename, 20);
}

// Unlike createNewNote(), this hides the palette only after the note has been stored, so rejected
// text leaves it open. The window is shown without a request for editor focus. The note is
// returned even when there is no window manager to show it.
std::optional<Note> AppDelegate::createNote(const QString& fromText,
                                            std::optional<NoteColor> color) {
    if (!m_vaultManager)
        return std::nullopt;
    const std::optional<NoteCreation::TitledText> made =
        NoteCreation::fromText(fromText, m_clock.now());
    if (!made)
        return std::nullopt;
    std::optional<Note> note = m_vaultManager->createNote(made->title, made->body, color);
    if (!note)
        return std::nullopt;
    hidePaletteForNewNote();
    if (m_stickyWindowManager)
        m_stickyWindowManager->showWindow(*note);
    playDotsWave(QStringLiteral("right"));
    return note;
}

void AppDelegate::createNoteFromClipboard(std::optional<NoteColor> color) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text(QClipboard::Clipboard) : QString();
    // A null string means the clipboard offers no text, for example when it holds only an image.
    // An empty but non-null text goes on to createNote(), where NoteCreation::fromText() decides.
    if (text.isNull())
        return;
    createNote(text, color);
}

void AppDelegate::doPasteAsNote() {
    createNoteFromClipboard();
}

// ---- Reminders ----

void AppDelegate::setupReminderObservers() {
    // Kept for the whole run: they reach the components when a reminder speaks, so a new
    // reminder manager for another folder is heard too.
    QPointer<AppDelegate> self(this);
    // The notification's object carries the note id. A reminder without one still sets off the
    // wave and the pulse but is not entered as an active alarm, as it could never be dismissed by
    // id.
    m_observers.push_back(m_notifications.addObserver(
        NotificationName::ReminderFired, [self](const Notification& notification) {
            if (!self)
                return;
            self->playDotsWave(QStringLiteral("both"));
            if (self->m_triggerWidget)
                self->m_triggerWidget->pulseForAlarm();
            if (!notification.object.isEmpty())
                self->registerActiveAlarm(notification.object);
        }));
    // A pulse repeats the animations of a firing reminder and leaves the list of active alarms as
    // it is.
    m_observers.push_back(
        m_notifications.addObserver(NotificationName::ReminderPulse, [self](const Notification&) {
            if (!self)
                return;
            self->playDotsWave(QStringLiteral("both"));
            if (self->m_triggerWidget)
                self->m_triggerWidget->pulseForAlarm();
        }));
    // Takes the note out of the list, which also ends the widget's alarm state if it was the last
    // one.
    m_observers.push_back(m_notifications.addObserver(
        NotificationName::ReminderDismissed, [self](const Notification& notification) {
            if (self && !notification.object.isEmpty())
                self->unregisterActiveAlarm(notification.object);
        }));
}

// ---- Steps other parts of the shell fill ----

// ---- The secondary windows ----

void AppDelegate::showAbout() {
    if (m_secondaryWindows)
        m_secondaryWindows->showAbout();
}

void AppDelegate::showCheatSheet() {
    if (m_secondaryWindows)
        m_secondaryWindows->showCheatSheet();
}

void AppDelegate::openPreferences() {
    if (m_secondaryWindows)
        m_secondaryWindows->openPreferences();
}

void AppDelegate::showOnboardingIfNeeded() {
    if (!m_secondaryWindows)
        return;
    QPointer<AppDelegate> self(this);
    // The callback may run long after this method has returned, so it checks that the delegate
    // still exists.
    m_secondaryWindows->showOnboardingIfNeeded([self] {
        if (self)
            self->completeOnboarding();
    });
}

// Key access is applied again before the tutorial notes are created.
void AppDelegate::completeOnboarding() {
    reapplyKeyAccessAfterOnboarding();
    createTutorialNotes();
}

// ---- Start-up notes ----

void AppDelegate::setupStartupNotes() {
    QPointer<AppDelegate> self(this);
    StartupNotes::Services services;
    services.clock = &m_clock;
    services.notifications = &m_notifications;
    services.screens = m_services.screens;
    // The store and the windows are given as functions for the same reason as the hooks below: a
    // pointer taken now would dangle after a rebuild.
    services.store = [self] { return self ? self->m_vaultManager.get() : nullptr; };
    services.windows = [self] { return self ? self->m_stickyWindowManager.get() : nullptr; };
    // The window manager and the trigger widget are rebuilt at times (a folder move, the
    // trigger setting), so each hook finds the current one when it runs.
    services.nudgeTutorialNotesTogether = [self] {
        if (self && self->m_stickyWindowManager)
            self->m_stickyWindowManager->nudgeTutorialNotesTogether();
    };
    services.deleteTutorialNote = [self](const QString& noteId) {
        if (self && self->m_stickyWindowManager)
            self->m_stickyWindowManager->deleteTutorialNote(noteId);
    };
    services.hideAllNotesInstantly = [self] {
        if (self && self->m_stickyWindowManager)
            self->m_stickyWindowManager->hideAllNotesInstantly();
    };
    services.triggerPanelVisible = [self] {
        // A missing delegate or widget counts as not visible, so the caller needs no separate
        // check.
        return self && self->m_triggerWidget && self->m_triggerWidget->isVisible();
    };
    services.showTriggerFirstRunHint = [self] {
        if (self && self->m_triggerWidget)
            self->m_triggerWidget->showFirstRunHint();
    };
    services.animateTriggerDotsHiding = [self] {
        if (self && self->m_triggerWidget)
            self->m_triggerWidget->animateDots(true);
    };
    // The services are complete at this point and are moved in, so nothing may be set on them
    // afterwards. The four methods below forward to this object.
    m_startupNotes = std::make_unique<StartupNotes>(std::move(services));
}

void AppDelegate::retireStaleTutorialIfNeeded() {
    if (m_startupNotes)
        m_startupNotes->retireStaleTutorialIfNeeded();
}

void AppDelegate::setupTutorialObservers() {
    if (m_startupNotes)
        m_startupNotes->setupTutorialObservers();
}

void AppDelegate::createTutorialNotes() {
    if (m_startupNotes)
        m_startupNotes->createTutorialNotes();
}

void AppDelegate::scheduleTriggerFirstRunHint() {
    if (m_startupNotes)
        m_startupNotes->scheduleTriggerFirstRunHint();
}
