// The app delegate's observers of the note store's two events that need the whole app: another
// notes folder, and a note file that could not be written.
#include "shell/AppDelegate.h"

#include "palette/SearchWindowController.h"
#include "platform/FileSystem.h"
#include "settings/Diagnostics.h"
#include "settings/VaultFolder.h"
#include "shell/VaultMove.h"
#include "store/DiagnosticLog.h"
#include "store/VaultManager.h"
#include "windows/StickyWindowManager.h"

#include <QMessageBox>
#include <QMetaType>
#include <QPushButton>

namespace {

std::optional<QString> text(const QVariantMap& userInfo, const QString& key) {
    const QVariant value = userInfo.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

void logSave(const QString& message) {
    DiagnosticLog::shared().append(message, QStringLiteral("save"));
}

} // namespace

void AppDelegate::setupVaultPathObserver() {
    QPointer<AppDelegate> self(this);
    m_observers.push_back(m_notifications.addObserver(
        NotificationName::VaultPathChanged, [self](const Notification& notification) {
            if (self)
                self->vaultPathChanged(notification.userInfo);
        }));
}

void AppDelegate::setupSaveFailureObserver() {
    QPointer<AppDelegate> self(this);
    m_observers.push_back(m_notifications.addObserver(
        VaultManager::saveFailedNotification, [self](const Notification& notification) {
            if (self)
                self->saveFailed(notification.userInfo);
        }));
}

void AppDelegate::vaultPathChanged(const QVariantMap& userInfo) {
    QPointer<AppDelegate> self(this);
    // Saved with their frames and still marked open: they come back from the new folder.
    // Those the old folder could not take (it may be gone) are written into the new one.
    QList<Note> unsaved;
    if (m_stickyWindowManager)
        unsaved = m_stickyWindowManager->closeAllWindows(true);
    // The old components go before any file moves: nothing reaches the old folder through
    // them meanwhile, and its watcher does not report the files leaving. The ringing notes
    // closed with their windows.
    for (const QString& noteId : QStringList(m_activeAlarmNoteIds))
        unregisterActiveAlarm(noteId);
    m_reminderManager.reset();
    m_stickyWindowManager.reset();
    m_searchWindowController.reset();
    m_vaultManager.reset();

    const std::optional<QString> oldPath = text(userInfo, QStringLiteral("oldPath"));
    const std::optional<QString> newPath = text(userInfo, QStringLiteral("newPath"));
    VaultMove::Outcome moved;
    if (oldPath && newPath) {
        moved = VaultMove::moveNotes(*oldPath, *newPath);
        if (!moved.failures.isEmpty()) {
            QMessageBox box;
            box.setIcon(QMessageBox::Warning);
            box.setWindowTitle(QStringLiteral("Pinwhistle"));
            box.setText(VaultMove::failureMessage);
            box.setInformativeText(VaultMove::failureInformativeText(moved.filesStayed, *oldPath));
            box.setStandardButtons(QMessageBox::Ok);
            runAlert(box);
            if (!self)
                return;
        }
    }

    m_vaultManager = m_services.makeVaultManager ? m_services.makeVaultManager()
                                                 : std::make_unique<VaultManager>(true);
    // The moved files are older versions of those notes, unless the store took another folder.
    const bool movedHere =
        newPath && m_vaultManager && m_vaultManager->currentVault() &&
        VaultFolder::isSameFolder(*newPath, m_vaultManager->currentVault()->path);
    rescueUnsavedNotes(unsaved, movedHere ? moved.movedAs : QHash<QString, QString>{});
    setupWindowManagers();
    if (m_vaultManager && m_stickyWindowManager)
        m_reminderManager = makeReminderManager();
}

void AppDelegate::closeAllWindowsForQuit() {
    if (!m_stickyWindowManager)
        return;
    // Only a folder that is gone is made again; a save that failed in a folder that is there
    // would fail again.
    const std::optional<QString> folder =
        m_vaultManager && m_vaultManager->currentVault()
            ? std::optional(m_vaultManager->currentVault()->path)
            : std::nullopt;
    const bool folderGone = folder && !FileSystem::itemExists(*folder);
    m_rescuingAtQuit = folderGone;
    const QList<Note> unsaved = m_stickyWindowManager->closeAllWindows(true);
    m_rescuingAtQuit = false;
    if (unsaved.isEmpty() || !folderGone)
        return;
    if (const FileResult made = FileSystem::makeFolder(*folder); !made.ok) {
        logSave(made.error + QStringLiteral("; %1 unsaved note(s) lost").arg(unsaved.size()));
        return;
    }
    logSave(QStringLiteral("Made the removed notes folder %1 again for %2 unsaved note(s)")
                .arg(*folder)
                .arg(unsaved.size()));
    rescueUnsavedNotes(unsaved);
}

void AppDelegate::rescueUnsavedNotes(const QList<Note>& unsaved,
                                     const QHash<QString, QString>& olderVersions) {
    for (const Note& note : unsaved) {
        std::optional<QString> older;
        if (const auto found = olderVersions.constFind(note.filename);
            found != olderVersions.cend())
            older = *found;
        if (m_vaultManager && m_vaultManager->rescueNote(note, older))
            continue;
        logSave(QStringLiteral("Unsaved %1 (%2 chars) could not be written anywhere")
                    .arg(note.filename)
                    .arg(note.content.size()));
    }
}

void AppDelegate::saveFailed(const QVariantMap& userInfo) {
    if (m_rescuingAtQuit)
        return;
    const QDateTime now = m_clock.now();
    if (m_lastSaveFailureAlertAt && m_lastSaveFailureAlertAt->msecsTo(now) < 60'000)
        return;
    m_lastSaveFailureAlertAt = now;
    const QString message =
        text(userInfo, QStringLiteral("message")).value_or(QStringLiteral("Unknown error"));

    QMessageBox box;
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(QStringLiteral("Pinwhistle"));
    box.setText(QStringLiteral("Pinwhistle can't save your notes"));
    box.setInformativeText(QStringLiteral("Saving failed: ") + message +
                           QStringLiteral("\n\nYour latest edits are still in the open note. "
                                          "Copy them somewhere safe, then check free disk "
                                          "space and folder permissions."));
    // One role for both keeps them in this order; OK is the default and answers Escape.
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QPushButton* send = box.addButton(QStringLiteral("Send Diagnostics"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    QPointer<AppDelegate> self(this);
    const QAbstractButton* chosen = runAlert(box);
    if (!self || chosen != send)
        return;
    if (m_services.sendDiagnostics)
        m_services.sendDiagnostics();
    else
        Diagnostics::send();
}
