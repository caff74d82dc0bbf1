#pragma once

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "store/Note.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class DesktopNotifications;
class NoteWindowServices;
class Sound;
class SoundPlayer;
class VaultManager;

// Turns the reminders of the notes into alarms: one per notes folder, built by the app shell
// once the store and the window manager exist (and built anew when the folder moves).
//
// It looks for due reminders 2 s after it is made and then every 5 s (and 1 s after each due
// time it is told of). A due reminder rings: the window manager raises the note with its halo
// and asks for the user's attention, "ReminderFired" follows 0.3 s later, then every 2 s a
// "StickyGripAnimation" ("axis" "both") and a "ReminderPulse" for each ringing note, with the
// alarm sound during the first 120 s of an alarm. "ReminderDismissed" (from the note or the
// window manager) ends an alarm: the halo goes, the window is restored and the reminder that
// rang is removed from the note file; a later reminder set while it rang is kept and rings at
// its own time. "ReminderSet" without a date removes the note's reminder.
//
// Every reminder to come is mirrored by a desktop notification shown at its time (our own
// timer: the service has no schedule), unless the app is the active one then; choosing the
// bubble opens the note and flashes it. The bubble goes when the note rings or its reminder is
// removed.
//
// A reminder an hour or more overdue when the manager starts is removed without ringing.
// Reminders written by other programs (the command line) ring and notify as well. A note's
// state is keyed by its id (the file name) and by the reminder's date, so that a new reminder
// of a note that has rung rings again; the window manager's rename calls rekeyNoteState.
//
// Everything runs on the main thread; the posts carry the note id as their object.
class ReminderManager : public QObject {
    Q_OBJECT
public:
    // The window manager, asked for at each use; none once it is gone, and then every step
    // that needs it is skipped.
    using WindowManager = std::function<NoteWindowServices*()>;

    struct Services {
        Clock* clock = nullptr;                      // Clock::system() when none
        NotificationCenter* notifications = nullptr; // the default center when none
        SoundPlayer* sounds = nullptr;               // SoundPlayer::system() when none
        // The bubbles; the session bus's when none is given, no bubbles at all when
        // useDesktopNotifications is false.
        DesktopNotifications* desktopNotifications = nullptr;
        bool useDesktopNotifications = true;
        // Whether this app is the active one (no bubble is shown then); the GUI application's
        // state when none.
        std::function<bool()> isApplicationActive;
    };

    static inline const QString reminderFiredNotification = NotificationName::ReminderFired;
    static inline const QString reminderPulseNotification = NotificationName::ReminderPulse;
    static inline const QString reminderDismissedNotification = NotificationName::ReminderDismissed;

    // Loads the alarm sound, asks whether bubbles can be shown, removes stale reminders,
    // observes the reminder notifications and the store's external changes, and starts its
    // due checks.
    ReminderManager(VaultManager& vaultManager, WindowManager stickyWindowManager,
                    QObject* parent = nullptr);
    ReminderManager(VaultManager& vaultManager, WindowManager stickyWindowManager,
                    Services services, QObject* parent = nullptr);
    ~ReminderManager() override;

    // The window manager's rename of a note's file: what the manager keeps for the old id
    // (fired reminders, the alarm, the bubble to come and those shown) moves to the new one.
    void rekeyNoteState(const QString& from, const QString& to);

    // ---- State, for the app shell and tests ----
    bool systemNotificationsAvailable() const { return m_systemNotificationsAvailable; }
    bool hasAlarmSound() const { return m_alarmSound != nullptr; }
    bool isAlarming(const QString& noteId) const;
    // In the order the alarms began.
    QStringList alarmingNoteIds() const;
    bool isHeartbeatRunning() const { return m_alarmHeartbeat != nullptr; }
    // When the note's bubble is due to show, while one waits.
    std::optional<QDateTime> scheduledNotification(const QString& noteId) const;

    // ---- Operations ----
    // Reminders at or before now: under an hour overdue they ring at the next check; older
    // ones are removed from the file (and from an open window) without ringing.
    void handleStaleReminders();
    // Rings every note whose reminder is due and has not rung.
    void checkReminders();
    void fireReminder(const Note& note);
    void alarmBeat();
    // Ends the note's alarm if it rings and removes its reminder from the note (the open
    // window's, else the store's), posting "ReminderDismissed" when it rang.
    void clearReminder(const QString& noteId);
    // The note's title, or the id when the store has no such note.
    QString noteTitle(const QString& noteId) const;
    void scheduleSystemNotification(const QString& noteId, const QString& title,
                                    const QDateTime& date);
    // The note's bubble to come and every one shown are taken away.
    void cancelSystemNotification(const QString& noteId);
    // A bubble was chosen: opens the note's window and flashes it, when the note still exists.
    void notificationActivated(const QString& noteId);

private:
    struct Alarm {
        QString noteId;
        QDateTime startedAt;
        std::optional<QDateTime> date; // the reminder that rang
    };
    struct PendingNotification {
        QDateTime date;
        QString title;
        std::unique_ptr<Clock::Timer> timer;
    };

    NoteWindowServices* windowManager() const;
    const Note* storedNote(const QString& noteId) const;
    void loadAlarmSound();
    void dropAlarmSound(const QString& reason);
    void requestNotificationPermission();
    void rearmSystemNotifications();
    void startChecking();
    void startAlarmHeartbeatIfNeeded();
    void playAlarmSound();
    void clearReminder(const QString& noteId, bool keepLaterReminder);
    void reminderSet(const QString& noteId, const QDateTime& date);
    void reminderChangedOnDisk(const Note& note);
    void checkAfter(const QDateTime& date);
    void deliverSystemNotification(const QString& noteId);
    void onActionInvoked(quint32 id, const QString& actionKey);

    bool isFired(const QString& noteId, const std::optional<QDateTime>& date) const;
    void markFired(const QString& noteId, const std::optional<QDateTime>& date);
    std::vector<Alarm>::iterator alarmOf(const QString& noteId);

    VaultManager& m_vaultManager;
    WindowManager m_stickyWindowManager;
    Clock* m_clock;
    NotificationCenter* m_notifications;
    SoundPlayer* m_sounds;
    std::unique_ptr<DesktopNotifications> m_ownNotifications;
    DesktopNotifications* m_desktopNotifications = nullptr;
    std::function<bool()> m_isApplicationActive;

    std::unique_ptr<Clock::Timer> m_checkTimer;
    // The reminders that rang or were removed, by note and by the reminder's date (ms since
    // the epoch): such a reminder does not ring again, a new date of the same note does.
    QHash<QString, QSet<qint64>> m_firedIds;
    std::vector<Alarm> m_alarmStartedAt;
    std::unique_ptr<Clock::Timer> m_alarmHeartbeat;
    std::unique_ptr<Sound> m_alarmSound;
    std::vector<NotificationCenter::Token> m_observerTokens;
    bool m_systemNotificationsAvailable = false;

    std::map<QString, PendingNotification> m_pendingNotifications;
    // The timer of the bubble shown last, kept until the next one (it cannot go inside its
    // own action).
    std::unique_ptr<Clock::Timer> m_finishedTimer;
    // Bubbles on screen, by the service's id.
    QHash<quint32, QString> m_deliveredNotifications;
    // Bumped when a note's bubbles are cancelled, so that a bubble whose id arrives after that
    // is taken away at once.
    QHash<QString, quint64> m_notificationGeneration;
};
