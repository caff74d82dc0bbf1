/*
 * Finds notes whose reminder is due, rings them until they are dismissed, and shows desktop
 * bubbles for reminders to come. A periodic check and one-shot checks lead to fireReminder(),
 * which adds an alarm; the heartbeat then animates and sounds the alarms until clearReminder()
 * removes the last one. Bubbles run beside this on their own timers, and a note that starts
 * ringing cancels its bubble. Fired marks, alarms and bubbles are all found by note id, so a
 * rename must go through rekeyNoteState().
 */
#include "noteview/ReminderManager.h"

#include "noteview/NoteViewModel.h"
#include "noteview/NoteWindowServices.h"
#include "platform/DesktopNotifications.h"
#include "platform/gui/SoundPlayer.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/VaultManager.h"
#include "store/VaultSync.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

// The poll catches due reminders that nobody announced, such as those already in the vault at
// launch. They ring at most about five seconds late.
constexpr auto checkInterval = 5000ms;
// Runs ahead of the first poll, so a reminder that came due shortly before launch rings after
// about two seconds rather than five.
constexpr auto firstCheck = 2000ms;
constexpr auto heartbeatInterval = 2000ms;
constexpr auto joinDelay = 300ms;
constexpr qint64 soundSeconds = 120;
constexpr qint64 staleSeconds = 3600;

const QString appName = QStringLiteral("Pinwhistle");
const QString desktopEntry = QStringLiteral("com.brindlemoss.Pinwhistle");

void logSound(const QString& message) {
    DiagnosticLog::shared().append(message, QStringLiteral("sound"));
}

// Without a GUI application object this is false, so the process counts as being in the background
// and bubbles are shown.
bool guiApplicationIsActive() {
    return qGuiApp && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

} // namespace

ReminderManager::ReminderManager(VaultManager& vaultManager, WindowManager stickyWindowManager,
                                 QObject* parent)
    : ReminderManager(vaultManager, std::move(stickyWindowManager), Services(), parent) {}

// A service left null is replaced by the shared one of the process. m_sounds has to be set before
// loadAlarmSound() runs in the body.
ReminderManager::ReminderManager(VaultManager& vaultManager, WindowManager stickyWindowManager,
                                 Services services, QObject* parent)
    : QObject(parent)
    , m_vaultManager(vaultManager)
    , m_stickyWindowManager(std::move(stickyWindowManager))
    , m_clock(services.clock ? services.clock : &Clock::system())
    , m_notifications(services.notifications ? services.notifications
                                             : &NotificationCenter::defaultCenter())
    , m_sounds(services.sounds ? services.sounds : &SoundPlayer::system())
    , m_isApplicationActive(services.isApplicationActive
                                ? std::move(services.isApplicationActive)
                                : std::function<bool()>(guiApplicationIsActive)) {
    loadAlarmSound();
    if (services.useDesktopNotifications) {
        m_desktopNotifications = services.desktopNotifications;
        if (!m_desktopNotifications) {
            m_ownNotifications = DesktopNotifications::sessionBus();
            m_desktopNotifications = m_ownNotifications.get();
        }
        connect(m_desktopNotifications, &DesktopNotifications::actionInvoked, this,
                &ReminderManager::onActionInvoked);
        // A bubble that has closed is forgotten, so a later cancel does not try to close it again.
        connect(m_desktopNotifications, &DesktopNotifications::notificationClosed, this,
                [this](quint32 id) { m_deliveredNotifications.remove(id); });
        requestNotificationPermission();
    }
    // Must come before startChecking(): old reminders are marked and cleared here, otherwise the
    // first check would ring them.
    handleStaleReminders();

    m_observerTokens.push_back(
        m_notifications->addObserver(NotificationName::ReminderSet, [this](const Notification& n) {
            if (n.object.isEmpty())
                return;
            const QVariant date = n.userInfo.value(QStringLiteral("date"));
            // A missing key, a null value and an invalid date all end up as a removal; only a
            // valid QDateTime sets a reminder.
            if (date.typeId() == QMetaType::QDateTime && date.toDateTime().isValid())
                reminderSet(n.object, date.toDateTime());
            else
                clearReminder(n.object);
        }));
    m_observerTokens.push_back(
        m_notifications->addObserver(reminderDismissedNotification, [this](const Notification& n) {
            if (!n.object.isEmpty())
                clearReminder(n.object, true);
        }));
    // Reminders that other programs wrote or removed (the command line's "remind").
    m_observerTokens.push_back(m_notifications->addObserver(
        NotificationName::VaultNotesChangedExternally, [this](const Notification& n) {
            const VaultSync::ExternalChanges changes = VaultSync::fromUserInfo(n.userInfo);
            for (const VaultSync::ModifiedNote& m : changes.modified) {
                // Only a changed date counts. reminderSet() drops the fired marks, so reacting to
                // a mere text edit would make a ringing note fire a second time.
                if (m.fresh.reminderDate != m.previous.reminderDate)
                    reminderChangedOnDisk(m.fresh);
            }
            for (const Note& note : changes.added) {
                if (note.reminderDate)
                    reminderChangedOnDisk(note);
            }
            for (const Note& note : changes.removed) {
                if (!isAlarming(note.filename))
                    cancelSystemNotification(note.filename);
            }
        }));
    startChecking();
}

// The observers, timers and waiting bubbles hold callbacks that capture `this`. They are released
// here, while the members those callbacks use still exist.
ReminderManager::~ReminderManager() {
    m_observerTokens.clear();
    m_checkTimer.reset();
    m_alarmHeartbeat.reset();
    m_pendingNotifications.clear();
}

// Asked anew for each use instead of being cached, because the window manager can be absent or
// disappear between two calls. Callers have to handle null.
NoteWindowServices* ReminderManager::windowManager() const {
    return m_stickyWindowManager ? m_stickyWindowManager() : nullptr;
}

// Returns the address of the list element, not a copy, so it is good only while the list stays
// unchanged. Null when no note has that file name.
const Note* ReminderManager::storedNote(const QString& noteId) const {
    for (const Note& note : m_vaultManager.notes()) {
        if (note.filename == noteId)
            return &note;
    }
    return nullptr;
}

// ---- State ----

bool ReminderManager::isFired(const QString& noteId, const std::optional<QDateTime>& date) const {
    // A mark covers a note together with one instant in milliseconds. A note that rang at 09:00
    // and is moved to 10:00 therefore counts as not fired. Without a date the answer is false.
    const auto it = m_firedIds.constFind(noteId);
    return it != m_firedIds.cend() && date && it->contains(date->toMSecsSinceEpoch());
}

void ReminderManager::markFired(const QString& noteId, const std::optional<QDateTime>& date) {
    if (date)
        m_firedIds[noteId].insert(date->toMSecsSinceEpoch());
}

std::vector<ReminderManager::Alarm>::iterator ReminderManager::alarmOf(const QString& noteId) {
    return std::find_if(m_alarmStartedAt.begin(), m_alarmStartedAt.end(),
                        [&noteId](const Alarm& a) { return a.noteId == noteId; });
}

bool ReminderManager::isAlarming(const QString& noteId) const {
    return std::any_of(m_alarmStartedAt.begin(), m_alarmStartedAt.end(),
                       [&noteId](const Alarm& a) { return a.noteId == noteId; });
}

QStringList ReminderManager::alarmingNoteIds() const {
    QStringList ids;
    for (const Alarm& a : m_alarmStartedAt)
        ids << a.noteId;
    return ids;
}

std::optional<QDateTime> ReminderManager::scheduledNotification(const QString& noteId) const {
    const auto it = m_pendingNotifications.find(noteId);
    if (it == m_pendingNotifications.end())
        return std::nullopt;
    return it->second.date;
}

void ReminderManager::rekeyNoteState(const QString& from, const QString& to) {
    if (from == to)
        return;
    if (m_firedIds.contains(from))
        m_firedIds.insert(to, m_firedIds.take(from));
    for (Alarm& alarm : m_alarmStartedAt) {
        if (alarm.noteId == from)
            alarm.noteId = to;
    }
    for (auto it = m_deliveredNotifications.begin(); it != m_deliveredNotifications.end(); ++it) {
        if (*it == from)
            *it = to;
    }
    if (m_notificationGeneration.contains(from))
        m_notificationGeneration.insert(to, m_notificationGeneration.take(from));
    const auto pending = m_pendingNotifications.find(from);
    if (pending != m_pendingNotifications.end()) {
        const QDateTime date = pending->second.date;
        // The waiting timer's action has captured the old id, so the entry cannot just be moved to
        // the new key. It is dropped, after its date was copied, and armed afresh.
        m_pendingNotifications.erase(pending);
        // Under the new id, with the title the rename gave.
        scheduleSystemNotification(to, noteTitle(to), date);
    }
}

// ---- The alarm sound ----

void ReminderManager::loadAlarmSound() {
    m_alarmSound = m_sounds->load(QStringLiteral("alarm"), QStringLiteral("wav"));
    if (!m_alarmSound) {
        logSound(QStringLiteral("alarm.wav not resolved — alarm sound disabled"));
        return;
    }
    // A failure that happened during load() would not be signalled again, so the status is
    // examined once here before connecting.
    if (m_alarmSound->status() == Sound::Status::Failed) {
        dropAlarmSound(QStringLiteral("QSoundEffect(alarm.wav) failed to load — alarm sound "
                                      "disabled"));
        return;
    }
    // Loading may end later.
    connect(m_alarmSound.get(), &Sound::statusChanged, this, [this] {
        if (m_alarmSound && m_alarmSound->status() == Sound::Status::Failed)
            dropAlarmSound(QStringLiteral("QSoundEffect(alarm.wav) failed to load — alarm "
                                          "sound disabled"));
    });
}

void ReminderManager::dropAlarmSound(const QString& reason) {
    logSound(reason);
    // Possibly from inside the sound's own signal: it goes on a later turn.
    if (Sound* sound = m_alarmSound.release()) {
        // The sound lives on until its deferred deletion; disconnecting keeps its remaining
        // signals from reaching this manager.
        sound->disconnect(this);
        sound->deleteLater();
    }
}

// The setting is read at each call, so switching sounds off silences a running alarm from its next
// beat while the animation goes on. A sound still playing from the previous beat is cut and
// started over.
void ReminderManager::playAlarmSound() {
    if (!AppSettings::boolDefaultingTrue(SettingsKey::soundEnabled) || !m_alarmSound)
        return;
    if (m_alarmSound->isPlaying())
        m_alarmSound->stop();
    if (!m_alarmSound->play())
        logSound(QStringLiteral("alarm QSoundEffect.play() failed"));
}

// ---- Checks, fires and beats ----

void ReminderManager::handleStaleReminders() {
    const QDateTime now = m_clock->now();
    NoteWindowServices* wm = windowManager();
    // A copy of the list, because saveNote() below may change the vault's notes while the loop
    // runs.
    const QList<Note> notes = m_vaultManager.notes();
    for (const Note& note : notes) {
        if (!note.reminderDate || *note.reminderDate > now)
            continue;
        // Splits the overdue reminders by age. One due 3599 seconds ago loses its fired marks and
        // is left for the first check to ring; one due 3600 seconds ago is treated as missed and
        // cleared without ringing.
        if (note.reminderDate->secsTo(now) < staleSeconds) {
            m_firedIds.remove(note.filename);
            continue;
        }
        markFired(note.filename, note.reminderDate);
        // An open window would write the reminder back at its next save.
        if (wm) {
            if (NoteViewModel* vm = wm->noteViewModels().value(note.filename))
                vm->setReminderDate(std::nullopt);
        }
        Note cleared = note;
        cleared.reminderDate.reset();
        m_vaultManager.saveNote(cleared);
    }
}

void ReminderManager::startChecking() {
    m_checkTimer = m_clock->makeTimer([this] { checkReminders(); }, true);
    m_checkTimer->start(checkInterval);
    m_clock->singleShot(this, firstCheck, [this] { checkReminders(); });
}

void ReminderManager::checkReminders() {
    const QDateTime now = m_clock->now();
    // Due notes are copied out first and fired after the loop. Firing shows windows and may save
    // notes, which could change the list being walked.
    std::vector<Note> due;
    for (const Note& note : m_vaultManager.notes()) {
        if (note.reminderDate && *note.reminderDate <= now &&
            !isFired(note.filename, note.reminderDate)) {
            // Marked before firing, so another check that runs while the window is being raised
            // does not pick the note up again.
            markFired(note.filename, note.reminderDate);
            due.push_back(note);
        }
    }
    for (const Note& note : due)
        fireReminder(note);
}

void ReminderManager::fireReminder(const Note& note) {
    NoteWindowServices* wm = windowManager();
    if (!wm)
        return;
    const QString id = note.filename;
    wm->raiseForReminder(note);
    // The window manager may be gone once it has shown the window.
    if (NoteWindowServices* still = windowManager())
        still->requestUserAttention(id);
    // The bubble is not needed once the note itself rings.
    cancelSystemNotification(id);
    // Read before this alarm is added. If others ring already, the heartbeat is running and its
    // next beat may be almost two seconds away, so this note gets its own first pulse below. For
    // the first alarm the early beat of startAlarmHeartbeatIfNeeded() does that.
    const bool anotherRunning = !m_alarmStartedAt.empty();
    // A note that is already ringing keeps its entry and start time, so firing it again does not
    // prolong the sound.
    if (alarmOf(id) == m_alarmStartedAt.end())
        m_alarmStartedAt.push_back({id, m_clock->now(), note.reminderDate});
    m_clock->singleShot(this, joinDelay, [this, id, anotherRunning] {
        m_notifications->post(reminderFiredNotification, id);
        if (anotherRunning) {
            m_notifications->post(NoteWindowServices::gripAnimationNotification, id,
                                  {{QStringLiteral("axis"), QStringLiteral("both")}});
            m_notifications->post(reminderPulseNotification, id);
        }
    });
    startAlarmHeartbeatIfNeeded();
}

// The timer's existence is the sign that the heartbeat runs; clearReminder() resets it with the
// last alarm. The extra one-shot gives a first beat after 300 ms instead of after the full
// interval.
void ReminderManager::startAlarmHeartbeatIfNeeded() {
    if (m_alarmHeartbeat)
        return;
    m_clock->singleShot(this, joinDelay, [this] { alarmBeat(); });
    m_alarmHeartbeat = m_clock->makeTimer([this] { alarmBeat(); }, true);
    m_alarmHeartbeat->start(heartbeatInterval);
}

void ReminderManager::alarmBeat() {
    // The one-shot first beat is not tied to the heartbeat timer, so it can arrive after the alarm
    // was dismissed.
    if (m_alarmStartedAt.empty())
        return;
    const QDateTime now = m_clock->now();
    // Posting may end alarms (an observer dismissing one), so from a copy of the ids.
    const QStringList ids = alarmingNoteIds();
    for (const QString& id : ids) {
        m_notifications->post(NoteWindowServices::gripAnimationNotification, id,
                              {{QStringLiteral("axis"), QStringLiteral("both")}});
        m_notifications->post(reminderPulseNotification, id);
    }
    // Looks at the list again after the posts, so alarms that just ended do not count. The
    // youngest alarm decides: with starts at 10:00:00 and 10:01:30, the sound stops at 10:03:30.
    // The animation has no such limit and lasts until dismissal.
    const bool young =
        std::any_of(m_alarmStartedAt.begin(), m_alarmStartedAt.end(), [&now](const Alarm& a) {
            return a.startedAt.msecsTo(now) < soundSeconds * 1000;
        });
    if (young)
        playAlarmSound();
}

// ---- Setting and clearing ----

void ReminderManager::reminderSet(const QString& noteId, const QDateTime& date) {
    // Drops the marks for all dates of the note, so setting a date that has already rung makes it
    // ring again.
    m_firedIds.remove(noteId);
    scheduleSystemNotification(noteId, noteTitle(noteId), date);
    checkAfter(date);
}

void ReminderManager::reminderChangedOnDisk(const Note& note) {
    // When the date was removed on disk while the note rings, neither branch applies and the alarm
    // goes on until clearReminder() ends it.
    if (note.reminderDate) {
        reminderSet(note.filename, *note.reminderDate);
    } else if (!isAlarming(note.filename)) {
        cancelSystemNotification(note.filename);
    }
}

void ReminderManager::checkAfter(const QDateTime& date) {
    // A date already past gives 0, so the check follows after one second. For a date ten minutes
    // ahead it is 600000 + 1000 ms; the added second puts the check behind the due moment, not
    // just before it. A check that comes too early, or after the reminder was removed, finds
    // nothing due and does no harm.
    const qint64 until = std::max<qint64>(0, m_clock->now().msecsTo(date));
    m_clock->singleShot(this, Clock::clamped(Clock::Milliseconds(until) + 1000ms),
                        [this] { checkReminders(); });
}

void ReminderManager::clearReminder(const QString& noteId) {
    clearReminder(noteId, false);
}

// Ends the alarm, then the bubble, the ringing look and the stored date. A dismissal passes
// keepLaterReminder: if a note rang at 09:00, was moved to 10:00 while ringing and is dismissed at
// 09:05, then 10:00 is still ahead, so the date and its bubble stay and nothing is saved. Without
// the flag the date goes in any case.
void ReminderManager::clearReminder(const QString& noteId, bool keepLaterReminder) {
    const auto alarm = alarmOf(noteId);
    const bool wasAlarming = alarm != m_alarmStartedAt.end();
    if (wasAlarming) {
        // Taken from the alarm before the erase invalidates the iterator. This is the date that
        // rang, which may no longer be the one the note holds.
        markFired(noteId, alarm->date);
        m_alarmStartedAt.erase(alarm);
        if (m_alarmStartedAt.empty())
            m_alarmHeartbeat.reset();
    }
    NoteWindowServices* wm = windowManager();
    std::optional<Note> live;
    // The open window's values come before the stored note. They may include edits not yet
    // written, and saving the stored copy would put older text over them.
    if (wm) {
        if (NoteViewModel* vm = wm->noteViewModels().value(noteId))
            live = vm->snapshot();
    }
    const Note* stored = storedNote(noteId);
    if (!live && stored)
        live = *stored;
    // A dismissal ends the reminder that rang, not one set for later while it rang.
    const bool keep =
        keepLaterReminder && live && live->reminderDate && *live->reminderDate > m_clock->now();
    if (!keep)
        cancelSystemNotification(noteId);
    if (wm)
        wm->restoreAfterReminder(noteId);
    if (live && !keep) {
        // Marks the date being removed as well, so a check does not ring it even if it still meets
        // the old date in the vault.
        markFired(noteId, live->reminderDate);
        // Written unless neither the window nor the file holds a reminder any more (the note
        // saved it so itself).
        if (live->reminderDate || (stored && stored->reminderDate)) {
            live->reminderDate.reset();
            m_vaultManager.saveNote(*live);
        }
    }
    // This manager observes the same notification, so the post leads back into clearReminder().
    // The alarm is already erased by then, so that second pass posts nothing and the exchange
    // ends.
    if (wasAlarming)
        m_notifications->post(reminderDismissedNotification, noteId);
}

QString ReminderManager::noteTitle(const QString& noteId) const {
    // Falls back to the note id, so a bubble has a heading even when the vault does not hold the
    // note.
    const Note* note = storedNote(noteId);
    return note ? note->title : noteId;
}

// ---- Desktop notifications ----

void ReminderManager::requestNotificationPermission() {
    // The answer may come after this manager is destroyed, hence the guarded pointer instead of
    // `this`.
    QPointer<ReminderManager> self(this);
    m_desktopNotifications->checkAvailability([self](bool available) {
        if (!self)
            return;
        // Queued, so that even an immediate answer takes effect only after the constructor has
        // finished and the stale reminders are cleared. Otherwise bubbles could be armed in the
        // middle of the setup.
        QMetaObject::invokeMethod(
            self,
            [self, available] {
                if (!self || self->m_systemNotificationsAvailable == available)
                    return;
                self->m_systemNotificationsAvailable = available;
                if (available)
                    self->rearmSystemNotifications();
            },
            Qt::QueuedConnection);
    });
}

// Bubbles wait on timers of this process, so every reminder to come is armed again once the
// service answers (at launch).
void ReminderManager::rearmSystemNotifications() {
    // Reminders that already have a bubble waiting keep it; only the others are armed.
    const QDateTime now = m_clock->now();
    const QList<Note> notes = m_vaultManager.notes();
    for (const Note& note : notes) {
        if (note.reminderDate && *note.reminderDate > now &&
            !isFired(note.filename, note.reminderDate) &&
            !m_pendingNotifications.count(note.filename))
            scheduleSystemNotification(note.filename, note.title, *note.reminderDate);
    }
}

void ReminderManager::scheduleSystemNotification(const QString& noteId, const QString& title,
                                                 const QDateTime& date) {
    // Nothing is queued while the service is unavailable; rearmSystemNotifications() makes up for
    // it when the service answers.
    if (!m_systemNotificationsAvailable)
        return;
    // A note has at most one waiting bubble, so a new date replaces the old one together with its
    // timer.
    m_pendingNotifications.erase(noteId);
    PendingNotification pending{date, title, nullptr};
    // The action captures just the id and looks the entry up when it runs, so it works with
    // whatever date and title are stored by then.
    pending.timer =
        m_clock->makeTimer([this, noteId] { deliverSystemNotification(noteId); }, false);
    // Long waits are clamped to the timer's range; delivery looks at the wall clock again.
    pending.timer->start(
        Clock::clamped(Clock::Milliseconds(std::max<qint64>(0, m_clock->now().msecsTo(date)))));
    m_pendingNotifications.emplace(noteId, std::move(pending));
}

void ReminderManager::deliverSystemNotification(const QString& noteId) {
    const auto it = m_pendingNotifications.find(noteId);
    if (it == m_pendingNotifications.end())
        return;
    PendingNotification& pending = it->second;
    // Time can remain when a long wait was cut short or the system clock was set back. The same
    // timer is then started again for the rest, and the entry stays in place.
    const qint64 left = m_clock->now().msecsTo(pending.date);
    if (left > 0) {
        pending.timer->start(Clock::clamped(Clock::Milliseconds(left)));
        return;
    }
    // Copied out because the erase below destroys the entry that `pending` refers to.
    const QDateTime date = pending.date;
    const QString title = pending.title;
    // This timer is running its action: it is destroyed later, never inside it.
    m_finishedTimer = std::move(pending.timer);
    m_pendingNotifications.erase(it);
    // No bubble over the app the user is working in.
    if (m_isApplicationActive())
        return;
    DesktopNotifications::Request request;
    request.appName = appName;
    request.appIcon = desktopEntry;
    request.summary = title;
    request.body = QStringLiteral("Reminder · ") +
                   QLocale().toString(date.toLocalTime().time(), QLocale::ShortFormat);
    // A list of key and label pairs; "default" is the key desktops use for a click on the bubble
    // itself.
    request.actions = {QStringLiteral("default"), QStringLiteral("Open")};
    request.hints = {{QStringLiteral("desktop-entry"), desktopEntry}};
    // Remembers the note's cancel count at the time of asking. If it is 3 here and the reminder is
    // cancelled before the service replies, the count is 4 by then, and the reply closes the new
    // bubble instead of recording it. A note that was never cancelled counts as 0.
    const quint64 generation = m_notificationGeneration.value(noteId);
    QPointer<ReminderManager> self(this);
    DesktopNotifications* service = m_desktopNotifications;
    QPointer<DesktopNotifications> guard(service);
    service->notify(request, [self, guard, noteId, generation](std::optional<quint32> id) {
        if (!id)
            return;
        // Cancelled (or renamed away) while the service was answering.
        if (!self || self->m_notificationGeneration.value(noteId) != generation) {
            if (guard)
                guard->close(*id);
            return;
        }
        self->m_deliveredNotifications.insert(*id, noteId);
    });
}

// Covers the three stages a bubble can be in. One still waiting is erased with its timer, one
// being handed to the service is disowned by raising the generation, and those already on screen
// are closed and forgotten.
void ReminderManager::cancelSystemNotification(const QString& noteId) {
    if (!m_systemNotificationsAvailable)
        return;
    m_pendingNotifications.erase(noteId);
    ++m_notificationGeneration[noteId];
    for (auto it = m_deliveredNotifications.begin(); it != m_deliveredNotifications.end();) {
        if (*it == noteId) {
            m_desktopNotifications->close(it.key());
            it = m_deliveredNotifications.erase(it);
        } else {
            ++it;
        }
    }
}

void ReminderManager::onActionInvoked(quint32 id, const QString& actionKey) {
    // The key does not matter: whichever action the user picks opens the note.
    Q_UNUSED(actionKey);
    const auto it = m_deliveredNotifications.constFind(id);
    // Only bubbles this manager showed.
    if (it == m_deliveredNotifications.cend())
        return;
    const QString noteId = *it;
    QPointer<ReminderManager> self(this);
    // Queued, so the window is opened on a later turn of the event loop and not inside the
    // service's signal.
    QMetaObject::invokeMethod(
        this,
        [self, noteId] {
            if (self)
                self->notificationActivated(noteId);
        },
        Qt::QueuedConnection);
}

void ReminderManager::notificationActivated(const QString& noteId) {
    // The note may have been deleted or renamed since the click was queued; in that case nothing
    // opens.
    const Note* note = storedNote(noteId);
    if (!note)
        return;
    // Copied, because showWindow() marks the note open and saves it, which may change the list
    // that `note` points into.
    const Note shown = *note;
    if (NoteWindowServices* wm = windowManager())
        wm->showWindow(shown);
    if (NoteWindowServices* wm = windowManager())
        wm->flashFocus(shown.filename);
}
