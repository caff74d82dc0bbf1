// The global hotkeys, the permission they need and the notes' keyboard shortcuts, as the app
// delegate sets them up and keeps them in step with the settings and the menu.
#include "shell/AppDelegate.h"

#include "platform/gui/AccessibilityPermission.h"
#include "platform/gui/GlobalKeyGrabs.h"
#include "platform/gui/RaisedWindows.h"
#include "shell/HotkeyMonitor.h"
#include "shell/NoteShortcutMonitor.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Spells the flag for the log line in reconcileAccessibility, which then reads, for example,
// "Accessibility trusted: true -> false".
QString trustText(bool trusted) {
    return trusted ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// ---- Global hotkeys ----

void AppDelegate::setupHotkeyMonitor() {
    // Grabs supplied through the services are only borrowed, while those created here belong to
    // the delegate. Run this once: each call appends another set of observers to m_observers, so a
    // second run would handle every settings change twice.
    GlobalKeyGrabs* grabs = m_services.keyGrabs;
    if (!grabs) {
        m_ownKeyGrabs = GlobalKeyGrabs::create();
        grabs = m_ownKeyGrabs.get();
    }
    // m_accessibility is dereferenced here, so it must be set before this runs. The monitor is
    // declared after m_ownKeyGrabs and members are destroyed in reverse order, so the grabs it was
    // given outlive it.
    m_hotkeyMonitor = std::make_unique<HotkeyMonitor>(*grabs, *m_accessibility);
    // Each reaches the delegate's components of the moment it runs.
    QPointer<AppDelegate> self(this);
    m_hotkeyMonitor->onHotkeyPressed = [self] {
        if (self)
            self->toggleSearch();
    };
    m_hotkeyMonitor->onPasteAsNote = [self] {
        if (self)
            self->createNoteFromClipboard();
    };
    m_hotkeyMonitor->onNewNote = [self] {
        if (self)
            self->createNewNote();
    };
    // Neither retitles the menu nor waves the dots: the menu reads the state when it opens.
    m_hotkeyMonitor->onToggleVisibility = [self] {
        if (self)
            self->toggleVisibility();
    };
    m_hotkeyMonitor->onPreviousArrangement = [self] {
        if (self)
            self->doPreviousArrangement();
    };
    // Started only once the callbacks are in place, so that the first key press already finds its
    // handler.
    m_hotkeyMonitor->start();

    using Hotkey = AppSettings::Hotkey;
    const std::pair<QString, Hotkey> changes[] = {
        {NotificationName::HotkeyChanged, Hotkey::palette},
        {NotificationName::PasteHotkeyChanged, Hotkey::paste},
        {NotificationName::NewNoteHotkeyChanged, Hotkey::newNote},
        {NotificationName::HideHotkeyChanged, Hotkey::hide},
    };
    for (const auto& [name, which] : changes) {
        // The init-capture copies the enum value into the lambda, because the array and the loop's
        // references into it are gone by the time a notification arrives. The token is kept with
        // the delegate's other observers.
        m_observers.push_back(
            m_notifications.addObserver(name, [self, which = which](const Notification&) {
                if (!self)
                    return;
                // One changed pair restarts the whole monitor, but only its own menu row is
                // refreshed: PasteHotkeyChanged takes every grab again and then updates the row of
                // Hotkey::paste.
                self->restartHotkeyMonitor();
                if (self->m_statusMenu)
                    self->m_statusMenu->refreshHotkeyShortcut(which);
            }));
    }
    m_observers.push_back(m_notifications.addObserver(NotificationName::HotkeyRecordingStarted,
                                                      [self](const Notification&) {
                                                          if (!self)
                                                              return;
                                                          // The flag is set even without a monitor, since
                                                          // isRecordingHotkey() answers from it alone.
                                                          self->m_recordingHotkey = true;
                                                          if (self->m_hotkeyMonitor)
                                                              self->m_hotkeyMonitor->pauseTap();
                                                      }));
    m_observers.push_back(m_notifications.addObserver(NotificationName::HotkeyRecordingEnded,
                                                      [self](const Notification&) {
                                                          if (!self)
                                                              return;
                                                          self->m_recordingHotkey = false;
                                                          if (self->m_hotkeyMonitor)
                                                              self->m_hotkeyMonitor->resumeTap();
                                                      }));
    m_observers.push_back(
        m_notifications.addObserver(NotificationName::ShowCheatSheet, [self](const Notification&) {
            if (self)
                self->showCheatSheet();
        }));
}

// Does nothing before setupHotkeyMonitor has run, so a permission change or the end of onboarding
// may call it at any time.
void AppDelegate::restartHotkeyMonitor() {
    if (!m_hotkeyMonitor)
        return;
    m_hotkeyMonitor->stop();
    m_hotkeyMonitor->start();
}

// ---- The permission ----

void AppDelegate::setupAccessibilityWatcher() {
    // Quietly at start-up, whatever the answer.
    applyAccessibilityState(m_accessibility->isTrusted());
    // Connected after the first answer has been stored, so later signs are compared with the real
    // starting state and not with the member's initial false. Otherwise an app trusted from the
    // beginning would look as if it had just gained the permission.
    connect(m_accessibility, &AccessibilityPermission::trustChanged, this,
            &AppDelegate::accessibilityMaybeChanged);
    // Coming to the front counts as a sign too, because the user may have been changing the
    // permission in another application.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    accessibilityMaybeChanged();
            });
}

// Three signs within 300 ms queue three checks: the first applies the change and stores it, and
// the other two find the stored value equal and return.
void AppDelegate::accessibilityMaybeChanged() {
    // Every sign queues its own check; a check that finds no change does nothing.
    m_clock.singleShot(this, 300ms, [this] { reconcileAccessibility(); });
}

void AppDelegate::reconcileAccessibility() {
    const bool trusted = m_accessibility->isTrusted();
    if (trusted == m_lastKnownAXTrusted)
        return;
    DiagnosticLog::shared().append(QStringLiteral("Accessibility trusted: %1 -> %2")
                                       .arg(trustText(m_lastKnownAXTrusted), trustText(trusted)),
                                   QStringLiteral("app"));
    // The keys are grabbed again before the new state is posted, so the monitor has been restarted
    // by the time observers are told.
    if (trusted) {
        restartHotkeyMonitor();
        applyAccessibilityState(true);
        return;
    }
    if (m_hotkeyMonitor)
        m_hotkeyMonitor->stop();
    // Applied before the alert: the check its activation queues finds nothing left to do.
    applyAccessibilityState(false);
    // Comes last because the alert is modal: this call returns only when it has been answered, and
    // events keep being handled meanwhile.
    showAccessibilityRevokedAlert();
}

// Stores, shows and posts without comparing, so observers can be told of a value that has not
// changed. The post passes only the notification's name, so the stored value is updated first for
// whoever asks.
void AppDelegate::applyAccessibilityState(bool trusted) {
    m_lastKnownAXTrusted = trusted;
    refreshAccessibilityWarning(trusted);
    m_notifications.post(NotificationName::AccessibilityPermissionChanged);
}

// Unlike reconcileAccessibility, this restarts the keys even when the answer is the same as
// before, and a missing permission leads to the menu warning without an alert.
void AppDelegate::reapplyKeyAccessAfterOnboarding() {
    restartHotkeyMonitor();
    applyAccessibilityState(m_accessibility->isTrusted());
}

// The warning shows while the keys are not trusted, once onboarding has asked for them.
void AppDelegate::refreshAccessibilityWarning(bool trusted) {
    // Untrusted with onboarding completed gives false || false, so the warning shows. If the
    // setting was never written it reads as false, and the warning stays hidden.
    setAccessibilityWarningHidden(trusted ||
                                  !AppSettings::boolean(SettingsKey::onboardingCompleted, false));
}

void AppDelegate::setAccessibilityWarningHidden(bool hidden) {
    if (!m_statusMenu)
        return;
    // The separator goes with the warning, so that hiding the row leaves no stray line in the
    // menu.
    for (const StatusMenu::Item item : {StatusMenu::Item::accessibilityWarning,
                                        StatusMenu::Item::accessibilityWarningSeparator}) {
        if (QAction* action = m_statusMenu->action(item))
            action->setVisible(!hidden);
    }
}

// m_lastKnownAXTrusted is deliberately left alone here. If it were updated now, the reconcile
// after the menu closes would see no difference and the hotkeys would not follow.
void AppDelegate::menuNeedsAccessibilityUpdate() {
    const bool trusted = m_accessibility->isTrusted();
    if (trusted == m_lastKnownAXTrusted)
        return;
    // The menu about to open shows it already; the hotkeys (and perhaps an alert) follow once
    // the menu has closed.
    refreshAccessibilityWarning(trusted);
    if (!m_statusMenu)
        return;
    // Queued, so the work, which may include a modal alert, runs from the event loop and not
    // inside the menu's closing. Single-shot, so later closings don't repeat it.
    connect(
        m_statusMenu->menu(), &QMenu::aboutToHide, this, [this] { reconcileAccessibility(); },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void AppDelegate::openAccessibilitySettings() {
    const std::unique_ptr<QSettings> store = AppSettings::store();
    AccessibilityPermission::requestAndOpenSettings(*store);
}

void AppDelegate::showAccessibilityRevokedAlert() {
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Pinwhistle"));
    box.setText(QStringLiteral("Global shortcuts turned off"));
    box.setInformativeText(
        QStringLiteral("Pinwhistle lost Accessibility permission, so shortcuts like ⌥Space "
                       "stopped working.\n\nRe-enable Pinwhistle in System Settings → Privacy & "
                       "Security → Accessibility."));
    QPushButton* open =
        box.addButton(QStringLiteral("Open System Settings"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    box.setDefaultButton(open);
    // Only the explicit choice opens the settings; "Later", or a null result from an alert closed
    // otherwise, compares unequal. The comparison is made while the box, which owns its buttons,
    // still exists.
    if (runAlert(box) == open)
        openAccessibilitySettings();
}

QAbstractButton* AppDelegate::runAlert(QMessageBox& box) {
    // A supplied runner receives the box before it is shown and alone decides the answer, so no
    // window appears from here.
    if (m_services.runAlert)
        return m_services.runAlert(box);
    // The app comes forward with its alert, above the notes that float over normal windows.
    RaisedWindows::setLevel(&box, RaisedWindows::raisedLevel);
    // Shown before exec() so that raising and activating act on a visible window; exec() then
    // blocks until the box is closed.
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    // Can be null, so callers compare the pointer and don't dereference it.
    return box.clickedButton();
}

// ---- Note shortcuts ----

void AppDelegate::setupKeyMonitor() {
    m_keyMonitor = std::make_unique<NoteShortcutMonitor>(*this);
}
