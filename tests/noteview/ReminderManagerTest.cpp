/*
 * Drives a ReminderManager through whole alarms on a test clock: the periodic checks, the firing,
 * the heartbeat with its sound, the dismissal, and the desktop bubbles. Each test writes notes
 * with reminders relative to the clock, makes the manager, moves time on with runTo() and then
 * compares the recorded posts, window calls, sounds and bubbles. Times in the tests are
 * milliseconds since the manager was made, so the order of writing notes, making the manager and
 * running the clock matters. What must last is checked in two places, the store's notes and the
 * files themselves.
 */
#include "support/NoteViewTestSupport.h"

#include "noteview/NoteReminders.h"
#include "noteview/ReminderManager.h"
#include "platform/FakeDesktopNotifications.h"
#include "platform/gui/FakeSoundPlayer.h"
#include "store/DiagnosticLog.h"

#include <QLocale>

namespace {

using namespace std::chrono_literals;

// Qt::ISODate writes whole seconds, so a date at 10:00:00.700 goes into the file as 10:00:00Z. The
// newline at the end lets further header lines follow.
QByteArray reminderLine(const QDateTime& date) {
    return "reminder: " + date.toUTC().toString(Qt::ISODate).toUtf8() + "\n";
}

// A store with notes, the fake windows over it, a fake sound player and fake bubbles, and the
// manager made over them on demand; every alarm post is recorded with the time it came at.
class ReminderManagerFixture : public NoteViewFixture {
protected:
    // Kept in order of arrival, which the test of the grip wave relies on when it compares
    // neighbours.
    struct Post {
        QString name;
        QString object;
        qint64 at; // milliseconds since the manager was made
        QVariantMap userInfo;
    };

    // Observing starts before a manager exists, so posts made while one is being constructed are
    // recorded as well.
    void SetUp() override {
        NoteViewFixture::SetUp();
        for (const QString& name :
             {NotificationName::ReminderFired, NotificationName::ReminderPulse,
              NotificationName::StickyGripAnimation, NotificationName::ReminderDismissed}) {
            m_tokens.push_back(NotificationCenter::defaultCenter().addObserver(
                name, [this, name](const Notification& n) {
                    posts.push_back({name, n.object, elapsed(), n.userInfo});
                }));
        }
    }

    // The manager goes first because it works on the store and the clock, which belong to the base
    // fixture.
    void TearDown() override {
        manager.reset();
        m_tokens.clear();
        NoteViewFixture::TearDown();
    }

    // Notes with reminders this many seconds from now (negative: overdue).
    void noteDueIn(const QString& name, double seconds, const QByteArray& more = {}) {
        writeNote(name, name.chopped(3), "# " + name.chopped(3) + "\n",
                  reminderLine(clock.now().addMSecs(qint64(seconds * 1000))) + more);
    }

    // Tests that need a window open at launch call openStore() and open() first; otherwise the
    // store is opened here. It can be called again after manager.reset(), and the times then count
    // from zero again.
    void makeManager() {
        if (!store)
            openStore();
        StickyNoteView::Hooks hooks;
        NoteReminders::install(hooks);
        services->hooks = hooks;
        // The manager is looked up when a rename happens, not now, so the callback can be set
        // before the manager exists. A rename without a manager would dereference null.
        services->onRekey = [this](const QString& from, const QString& to) {
            manager->rekeyNoteState(from, to);
        };
        ReminderManager::Services s;
        s.clock = &clock;
        s.sounds = &sounds;
        s.desktopNotifications = &bubbles;
        s.isApplicationActive = [this] { return appActive; };
        // Becomes null when a test resets `services`, so the manager is then handed no window
        // services instead of a dangling pointer.
        QPointer<FakeNoteWindowServices> windows(services.get());
        // Taken just before the construction, so that timers started in the constructor fall on
        // round times such as 2000.
        m_start = clock.uptime();
        manager = std::make_unique<ReminderManager>(
            *store, [windows]() -> NoteWindowServices* { return windows.data(); }, s);
        // The service's answer comes on a later turn.
        QCoreApplication::processEvents();
    }

    // Counts uptime and not the wall clock, so setting the wall clock back does not disturb it.
    // Rounding keeps a double just under 2.3 s from becoming 2299.
    qint64 elapsed() const { return qint64(std::llround((clock.uptime() - m_start) * 1000)); }

    // Runs the clock to `ms` after the manager was made.
    void runTo(qint64 ms) {
        advance(Clock::Milliseconds(ms - elapsed()));
        QCoreApplication::processEvents();
    }

    // An empty object means the posts for every note.
    std::vector<qint64> timesOf(const QString& name, const QString& object = {}) const {
        std::vector<qint64> out;
        for (const Post& p : posts) {
            if (p.name == name && (object.isEmpty() || p.object == object))
                out.push_back(p.at);
        }
        return out;
    }

    int callsFor(const QString& call, const QString& id) const {
        return int(std::count_if(services->calls.begin(), services->calls.end(),
                                 [&](const auto& c) { return c.name == call && c.noteId == id; }));
    }

    // Gives nullopt both for a note without a reminder and for a note the store does not have. It
    // reads the store's copy; fileOf() is for what is on disk.
    std::optional<QDateTime> storedReminder(const QString& name) const {
        for (const Note& n : store->notes()) {
            if (n.filename == name)
                return n.reminderDate;
        }
        return std::nullopt;
    }

    // Plays the part of whoever set or cleared a reminder. It does not save the date, so a test
    // that wants it in the file saves it itself.
    void postReminderSet(const QString& id, const QVariant& date) {
        NotificationCenter::defaultCenter().post(NotificationName::ReminderSet, id,
                                                 {{QStringLiteral("date"), date}});
    }

    int alarmPlays() const { return sounds.playCount(QStringLiteral("alarm.wav")); }

    FakeSoundPlayer sounds;
    FakeDesktopNotifications bubbles;
    // Read anew at each question from the manager, so a test may change it at any point.
    bool appActive = false;
    std::unique_ptr<ReminderManager> manager;
    std::vector<Post> posts;

private:
    std::vector<NotificationCenter::Token> m_tokens;
    double m_start = 0;
};

// ---- When reminders ring ----

TEST_F(ReminderManagerFixture, ChecksFallAtTwoFiveAndTenSeconds) {
    noteDueIn("A.md", 1);
    noteDueIn("B.md", 3);
    noteDueIn("C.md", 7);
    makeManager();
    runTo(1999);
    EXPECT_EQ(services->count("raiseForReminder"), 0);
    runTo(2000);
    EXPECT_EQ(callsFor("raiseForReminder", "A.md"), 1);
    runTo(4999);
    EXPECT_EQ(callsFor("raiseForReminder", "B.md"), 0);
    runTo(5000);
    EXPECT_EQ(callsFor("raiseForReminder", "B.md"), 1);
    runTo(9999);
    EXPECT_EQ(callsFor("raiseForReminder", "C.md"), 0);
    runTo(10000);
    EXPECT_EQ(callsFor("raiseForReminder", "C.md"), 1);
    // Each rings once, and asks for the user's attention on its window.
    runTo(30000);
    for (const char* id : {"A.md", "B.md", "C.md"}) {
        EXPECT_EQ(callsFor("raiseForReminder", id), 1) << id;
        EXPECT_EQ(callsFor("requestUserAttention", id), 1) << id;
    }
    EXPECT_EQ(manager->alarmingNoteIds(), (QStringList{"A.md", "B.md", "C.md"}));
}

TEST_F(ReminderManagerFixture, FiresThenBeatsWithTheGripWaveBeforeEachPulse) {
    noteDueIn("Tea.md", -60);
    makeManager();
    runTo(8500);
    EXPECT_EQ(timesOf("ReminderFired"), (std::vector<qint64>{2300}));
    // Beats 0.3 s after the first alarm, then on the 2-second timer started with it.
    EXPECT_EQ(timesOf("ReminderPulse"), (std::vector<qint64>{2300, 4000, 6000, 8000}));
    EXPECT_EQ(timesOf("StickyGripAnimation"), timesOf("ReminderPulse"));
    // At 2.3 s the posts run fired, wave, pulse. Starting at 1 keeps i - 1 in range, and the front
    // is checked on its own below.
    for (std::size_t i = 1; i < posts.size(); ++i) {
        if (posts[i].name == NotificationName::ReminderPulse) {
            EXPECT_EQ(posts[i - 1].name, NotificationName::StickyGripAnimation);
            EXPECT_EQ(posts[i - 1].userInfo.value("axis").toString(), "both");
        }
    }
    // "ReminderFired" reaches observers before the first pulse.
    EXPECT_EQ(posts.front().name, NotificationName::ReminderFired);
    EXPECT_TRUE(manager->isHeartbeatRunning());
}

// Two.md has 2300 twice: once from the common beat that began with One.md and took in every
// ringing note, and once from its own first pulse. Were Two.md to fire first, the doubled time
// would be One.md's, so the order has to be fixed.
TEST_F(ReminderManagerFixture, TwoRemindersDueAtOneCheckRingTogetherWithOneSoundPerBeat) {
    noteDueIn("One.md", -10);
    noteDueIn("Two.md", -20);
    // The store lists the newest first: One first, whatever the two writes' times came out as.
    QFile one(pathOf(QStringLiteral("One.md")));
    // QFile can set a file's time only while the file is open. The real time is used here, not the
    // test clock, because the other file was stamped by the file system.
    ASSERT_TRUE(one.open(QIODevice::ReadWrite));
    ASSERT_TRUE(one.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                QFileDevice::FileModificationTime));
    one.close();
    makeManager();
    runTo(6100);
    // The second joins the rhythm at once: its own wave and pulse 0.3 s after firing.
    EXPECT_EQ(timesOf("ReminderPulse", "One.md"), (std::vector<qint64>{2300, 4000, 6000}));
    EXPECT_EQ(timesOf("ReminderPulse", "Two.md"), (std::vector<qint64>{2300, 2300, 4000, 6000}));
    EXPECT_EQ(timesOf("ReminderFired", "Two.md"), (std::vector<qint64>{2300}));
    // Beats at 2.3, 4 and 6 s: one sound each.
    EXPECT_EQ(alarmPlays(), 3);
}

// Old.md is exactly 3600 s overdue and so sits on the limit, which belongs to the removed side.
// The files are read right after makeManager(), with no time run, so the removal has to be done by
// then.
TEST_F(ReminderManagerFixture, StaleRemindersRingUnderAnHourAndAreRemovedFromAnHourOn) {
    noteDueIn("Recent.md", -30 * 60);
    noteDueIn("Old.md", -3600);
    noteDueIn("Open old.md", -2 * 3600, "open: true\n");
    openStore();
    // Windows are open before the manager is made, as at launch.
    StickyNoteView& openView = open("Open old.md");
    ASSERT_TRUE(openView.viewModel().reminderDate().has_value());
    makeManager();
    EXPECT_FALSE(fileOf("Old.md").contains("reminder:"));
    EXPECT_FALSE(fileOf("Open old.md").contains("reminder:"));
    // The open window lost it too, so its next save cannot write it back.
    EXPECT_EQ(openView.viewModel().reminderDate(), std::nullopt);
    // Pinning makes the view save its note, which would bring the reminder back if the view still
    // held it.
    openView.togglePin();
    EXPECT_FALSE(fileOf("Open old.md").contains("reminder:"));
    runTo(2000);
    EXPECT_EQ(callsFor("raiseForReminder", "Recent.md"), 1);
    runTo(20000);
    EXPECT_EQ(callsFor("raiseForReminder", "Old.md"), 0);
    EXPECT_EQ(callsFor("raiseForReminder", "Open old.md"), 0);
}

TEST_F(ReminderManagerFixture, AReminderSetForAPastTimeRingsASecondLater) {
    writeNote("Late.md", "Late", "# Late\n");
    makeManager();
    // At 2.5 s the next periodic check is 5 s away from the start, so a ring at 3.5 s can only
    // come from the post itself.
    runTo(2500);
    postReminderSet("Late.md", clock.now().addSecs(-10));
    // The file has it too (the note view saved it first).
    Note late = store->notes().constFirst();
    // Works on a copy of the note, so the date reaches the store through saveNote(). The clock has
    // not moved since the post, so the date is stored by the time the alarm fires.
    late.reminderDate = clock.now().addSecs(-10);
    store->saveNote(late);
    runTo(3499);
    EXPECT_EQ(callsFor("raiseForReminder", "Late.md"), 0);
    runTo(3500);
    EXPECT_EQ(callsFor("raiseForReminder", "Late.md"), 1);
}

// ---- The sound ----

TEST_F(ReminderManagerFixture, TheSoundPlaysForTheFirstTwoMinutesOfAnAlarmAndAgainForANewOne) {
    noteDueIn("Long.md", -1);
    noteDueIn("Later.md", 201);
    makeManager();
    runTo(2300);
    EXPECT_EQ(alarmPlays(), 1);
    // Beats at 2.3 s and then 4, 6, ... 120 s: the alarm began at 2 s, so the beat at 122 s is
    // the first one two minutes old.
    runTo(121000);
    const int inFirstTwoMinutes = alarmPlays();
    // The first beat at 2.3 s gives 1, and the even seconds from 4 to 120 give (120 - 4) / 2 + 1 =
    // 59.
    EXPECT_EQ(inFirstTwoMinutes, 1 + 59);
    runTo(205000);
    EXPECT_EQ(alarmPlays(), inFirstTwoMinutes);
    EXPECT_GT(timesOf("ReminderPulse", "Long.md").size(), 90u);
    // Later.md falls due at 201 s and rings at the check at 205 s: sound again at the next
    // beat.
    runTo(206100);
    EXPECT_EQ(callsFor("raiseForReminder", "Later.md"), 1);
    // Later.md has its own first pulse at 205.3 s and shares the common beat at 206 s, yet one
    // sound is expected from the two.
    EXPECT_EQ(alarmPlays(), inFirstTwoMinutes + 1);
    // A playing sound is stopped and started from the beginning, once per beat.
    EXPECT_EQ(sounds.log.count("stop alarm.wav") + 1, alarmPlays());
}

TEST_F(ReminderManagerFixture, WithSoundOffAlarmsPulseSilently) {
    AppSettings::setValue(SettingsKey::soundEnabled, false);
    noteDueIn("Hush.md", -1);
    makeManager();
    runTo(8100);
    // The beats fall at 2.3, 4, 6 and 8 s, as they do with sound on.
    EXPECT_EQ(timesOf("ReminderPulse").size(), 4u);
    EXPECT_EQ(alarmPlays(), 0);
}

TEST_F(ReminderManagerFixture, SoundFailuresAreLoggedAndAlarmsStillRing) {
    // Each row names the set of the fake player that alarm.wav is put into, and so the way in
    // which the sound fails.
    const struct {
        QSet<QString> FakeSoundPlayer::*set;
        const char* line;
    } rows[] = {
        {&FakeSoundPlayer::missing, "[sound] alarm.wav not resolved — alarm sound disabled"},
        {&FakeSoundPlayer::failing,
         "[sound] QSoundEffect(alarm.wav) failed to load — alarm sound disabled"},
        {&FakeSoundPlayer::unplayable, "[sound] alarm QSoundEffect.play() failed"},
    };
    noteDueIn("Loud.md", -1);
    openStore();
    for (const auto& row : rows) {
        // The same note rings in each round, since its reminder is not dismissed and is still far
        // less than an hour old. The player and the posts have to be fresh; the shared log may
        // grow, as the three lines differ.
        sounds = FakeSoundPlayer();
        (sounds.*row.set) << QStringLiteral("alarm.wav");
        posts.clear();
        makeManager();
        runTo(4000);
        EXPECT_TRUE(DiagnosticLog::shared().snapshot().contains(QString::fromUtf8(row.line)))
            << row.line;
        EXPECT_EQ(timesOf("ReminderPulse").size(), 2u) << row.line;
        EXPECT_EQ(alarmPlays(), 0);
        manager.reset();
        // Takes the window out of its ringing state, which the manager just destroyed can no
        // longer do, before the next manager raises it again.
        services->restoreAfterReminder("Loud.md");
    }
}

// ---- Dismissal and clearing ----

TEST_F(ReminderManagerFixture, ADismissalEndsTheAlarmWithOneDismissalFromTheManager) {
    noteDueIn("Stop.md", -1);
    makeManager();
    runTo(4100);
    StickyNoteView* view = services->view("Stop.md");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->viewModel().isAlarming());
    view->dismissAlarm();
    // The note's own post, then the manager's.
    EXPECT_EQ(timesOf("ReminderDismissed", "Stop.md"), (std::vector<qint64>{4100, 4100}));
    EXPECT_FALSE(manager->isHeartbeatRunning());
    EXPECT_FALSE(manager->isAlarming("Stop.md"));
    EXPECT_FALSE(view->viewModel().isAlarming());
    EXPECT_FALSE(fileOf("Stop.md").contains("reminder:"));
    const std::size_t pulses = timesOf("ReminderPulse").size();
    // Runs past the checks at 5, 10, 15 and 20 s, any of which would ring the note again if its
    // reminder were still there.
    runTo(20000);
    EXPECT_EQ(timesOf("ReminderPulse").size(), pulses);
    EXPECT_EQ(callsFor("raiseForReminder", "Stop.md"), 1);
}

TEST_F(ReminderManagerFixture, TheHeartbeatGoesWithTheLastAlarm) {
    noteDueIn("First.md", -1);
    noteDueIn("Second.md", -1);
    makeManager();
    runTo(2500);
    NotificationCenter::defaultCenter().post(NotificationName::ReminderDismissed, "First.md");
    EXPECT_TRUE(manager->isHeartbeatRunning());
    EXPECT_EQ(manager->alarmingNoteIds(), QStringList{"Second.md"});
    NotificationCenter::defaultCenter().post(NotificationName::ReminderDismissed, "Second.md");
    EXPECT_FALSE(manager->isHeartbeatRunning());
    // Each dismissal came back from the manager once.
    EXPECT_EQ(timesOf("ReminderDismissed", "First.md").size(), 2u);
    EXPECT_EQ(timesOf("ReminderDismissed", "Second.md").size(), 2u);
}

TEST_F(ReminderManagerFixture, RemovingTheReminderOfAQuietNoteSavesItAndPostsNothing) {
    noteDueIn("Later.md", 3600);
    makeManager();
    // A null inside a valid variant stands for "no date". The cases below leave the date out
    // altogether.
    postReminderSet("Later.md", QVariant::fromValue(nullptr));
    EXPECT_FALSE(fileOf("Later.md").contains("reminder:"));
    EXPECT_EQ(storedReminder("Later.md"), std::nullopt);
    EXPECT_TRUE(posts.empty());
    // No date at all, or not a date, clears as well.
    noteDueIn("Other.md", 3600);
    // The file was written after the store was opened, so it is read in now and the post finds a
    // note to clear.
    store->loadNotes();
    NotificationCenter::defaultCenter().post(NotificationName::ReminderSet, "Other.md");
    EXPECT_EQ(storedReminder("Other.md"), std::nullopt);
    // A post without a note id is no one's: only that post is seen.
    NotificationCenter::defaultCenter().post(NotificationName::ReminderDismissed, QString());
    // The one post is the test's own, so the manager did not answer it. The count also covers the
    // clearing of Other.md above, which posted nothing.
    EXPECT_EQ(posts.size(), 1u);
}

TEST_F(ReminderManagerFixture, ADismissalKeepsAReminderSetWhileRingingAndItRingsAtItsTime) {
    noteDueIn("Twice.md", -1);
    makeManager();
    runTo(2500);
    StickyNoteView* view = services->view("Twice.md");
    ASSERT_NE(view, nullptr);
    // Set again for 15 minutes from now while it rings (the picker's "15m").
    NoteReminders::setReminder(*view, clock.now().addSecs(900));
    // Read back from the view, so that any rounding done by setReminder() is in the expected
    // value.
    const QDateTime later = *view->viewModel().reminderDate();
    ASSERT_TRUE(manager->isAlarming("Twice.md"));
    view->dismissAlarm();
    EXPECT_FALSE(manager->isAlarming("Twice.md"));
    EXPECT_EQ(storedReminder("Twice.md"), later);
    EXPECT_TRUE(fileOf("Twice.md").contains(reminderLine(later)));
    EXPECT_EQ(manager->scheduledNotification("Twice.md"), later);
    // Stops one millisecond before the new time. The next step ends a second after it, at about
    // 903.5 s, while the next periodic check would come at 905 s, so the ring is the new
    // reminder's own.
    runTo(2500 + qint64(clock.now().msecsTo(later)) - 1);
    EXPECT_EQ(callsFor("raiseForReminder", "Twice.md"), 1);
    runTo(elapsed() + 1001);
    EXPECT_EQ(callsFor("raiseForReminder", "Twice.md"), 2);
}

TEST_F(ReminderManagerFixture, WithoutTheWindowManagerFiringOnlyMarksAndClearingStillSaves) {
    noteDueIn("Alone.md", -1);
    makeManager();
    // From here on the manager gets null for its window services. The store is still there, so
    // clearing a reminder can be saved without them.
    services.reset();
    runTo(2500);
    EXPECT_FALSE(manager->isAlarming("Alone.md"));
    EXPECT_TRUE(posts.empty());
    postReminderSet("Alone.md", QVariant::fromValue(nullptr));
    EXPECT_EQ(storedReminder("Alone.md"), std::nullopt);
}

// ---- Renames ----

TEST_F(ReminderManagerFixture, ARenamedRingingNotePulsesUnderItsNewNameAndStopsOnDismissal) {
    noteDueIn("Old name.md", -1);
    makeManager();
    runTo(2500);
    StickyNoteView* view = services->view("Old name.md");
    ASSERT_NE(view, nullptr);
    // The rename reaches the manager through the services' onRekey callback set in makeManager(),
    // which moves the alarm to the new id without ending it.
    ASSERT_TRUE(view->callbacks().onRename(QStringLiteral("New name")).has_value());
    EXPECT_EQ(manager->alarmingNoteIds(), QStringList{"New name.md"});
    // The pulse at 2.3 s went out under the old name; dropping it leaves the posts made after the
    // rename.
    posts.clear();
    runTo(6100);
    EXPECT_EQ(timesOf("ReminderPulse", "New name.md"), (std::vector<qint64>{4000, 6000}));
    EXPECT_TRUE(timesOf("ReminderPulse", "Old name.md").empty());
    view->dismissAlarm();
    EXPECT_EQ(timesOf("ReminderDismissed", "New name.md").size(), 2u);
    EXPECT_TRUE(timesOf("ReminderDismissed", "Old name.md").empty());
    EXPECT_FALSE(manager->isHeartbeatRunning());
    EXPECT_FALSE(fileOf("New name.md").contains("reminder:"));
    runTo(12000);
    EXPECT_EQ(timesOf("ReminderPulse").size(), 2u);
}

// ---- Desktop notifications ----

TEST_F(ReminderManagerFixture, ABubbleShowsAtTheReminderTimeAndGoesWhenTheNoteRings) {
    writeNote("Dentist.md", "Dentist", "# Dentist\n");
    makeManager();
    ASSERT_TRUE(manager->systemNotificationsAvailable());
    const QDateTime due = clock.now().addSecs(600);
    Note dentist = store->notes().constFirst();
    dentist.reminderDate = due;
    // Saved before the post, in the order the note view uses, so the manager finds the date in the
    // store when it is told of it.
    store->saveNote(dentist);
    postReminderSet("Dentist.md", due);
    EXPECT_EQ(manager->scheduledNotification("Dentist.md"), due);
    runTo(599999);
    EXPECT_TRUE(bubbles.shown.empty());
    runTo(600000);
    ASSERT_EQ(bubbles.shown.size(), 1u);
    const auto& request = bubbles.shown[0].request;
    EXPECT_EQ(request.appName, "Pinwhistle");
    EXPECT_EQ(request.appIcon, "com.brindlemoss.Pinwhistle");
    EXPECT_EQ(request.summary, "Dentist");
    // The time of day depends on the locale of the machine, so the expected text is built with
    // QLocale and not written out.
    EXPECT_EQ(request.body,
              QStringLiteral("Reminder · ") + QLocale().toString(due.time(), QLocale::ShortFormat));
    EXPECT_EQ(request.actions, (QStringList{"default", "Open"}));
    EXPECT_EQ(request.hints.value("desktop-entry").toString(), "com.brindlemoss.Pinwhistle");
    // An entry counts as scheduled until its bubble is shown.
    EXPECT_EQ(manager->scheduledNotification("Dentist.md"), std::nullopt);
    // It rings a second after its time: the bubble is taken away.
    runTo(601000);
    EXPECT_EQ(callsFor("raiseForReminder", "Dentist.md"), 1);
    EXPECT_EQ(bubbles.closed, QList<quint32>{bubbles.shown[0].id});
}

TEST_F(ReminderManagerFixture, NoBubbleShowsWhileTheAppIsActive) {
    noteDueIn("Busy.md", 30);
    appActive = true;
    makeManager();
    // Being active does not keep the bubble from being scheduled; the question is asked when its
    // time comes. The alarm rings all the same.
    EXPECT_TRUE(manager->scheduledNotification("Busy.md").has_value());
    runTo(30000);
    EXPECT_TRUE(bubbles.shown.empty());
    runTo(36000);
    EXPECT_EQ(callsFor("raiseForReminder", "Busy.md"), 1);
}

TEST_F(ReminderManagerFixture, RemindersToComeAreArmedAtLaunchAndAFarOneDoesNotShowNow) {
    noteDueIn("Soon.md", 90);
    // 40 days are 3,456,000,000 ms, more than the 2,147,483,647 a signed 32-bit timer can hold.
    // Wrapped round, the wait would be negative and the bubble would show at once.
    noteDueIn("Far.md", 40.0 * 86400);
    makeManager();
    EXPECT_TRUE(manager->scheduledNotification("Soon.md").has_value());
    EXPECT_TRUE(manager->scheduledNotification("Far.md").has_value());
    runTo(90000);
    ASSERT_EQ(bubbles.shown.size(), 1u);
    EXPECT_EQ(bubbles.shown[0].request.summary, "Soon");
    // Forty days is past a timer's range (24.8 days): its wait is clamped, not wrapped round.
    runTo(120000);
    EXPECT_EQ(bubbles.shown.size(), 1u);
    EXPECT_TRUE(manager->scheduledNotification("Far.md").has_value());
}

TEST_F(ReminderManagerFixture, ABubbleWaitsForTheWallClockToReachItsTime) {
    noteDueIn("Wall.md", 100);
    makeManager();
    // The wall clock is set back 50 s: the timer runs out first, the bubble waits on.
    clock.setNow(clock.now().addSecs(-50));
    // After 100 s of uptime the wall clock stands 50 s past the start, still 50 s short of the
    // reminder. The rest of the wait ends at 150 s.
    runTo(100000);
    EXPECT_TRUE(bubbles.shown.empty());
    EXPECT_TRUE(manager->scheduledNotification("Wall.md").has_value());
    runTo(150000);
    EXPECT_EQ(bubbles.shown.size(), 1u);
}

TEST_F(ReminderManagerFixture, WithoutTheServiceNothingIsScheduled) {
    // Has to be set before makeManager(), during which the service is asked and answers.
    bubbles.available = false;
    noteDueIn("Soon.md", 90);
    makeManager();
    EXPECT_FALSE(manager->systemNotificationsAvailable());
    EXPECT_FALSE(manager->scheduledNotification("Soon.md").has_value());
    // Due at 90 s, the note rings without the bubbles' help.
    runTo(92000);
    EXPECT_TRUE(bubbles.shown.empty());
    EXPECT_EQ(callsFor("raiseForReminder", "Soon.md"), 1);
}

TEST_F(ReminderManagerFixture, RemovingAReminderTakesItsBubbleAway) {
    // Shown at 11 s, a check (at 15 s) before it would ring.
    noteDueIn("Shown.md", 11);
    noteDueIn("Waiting.md", 3600);
    makeManager();
    runTo(11000);
    ASSERT_EQ(bubbles.onScreen().size(), 1);
    postReminderSet("Shown.md", QVariant::fromValue(nullptr));
    postReminderSet("Waiting.md", QVariant::fromValue(nullptr));
    EXPECT_TRUE(bubbles.onScreen().isEmpty());
    EXPECT_FALSE(manager->scheduledNotification("Waiting.md").has_value());
    // Runs past 3600 s, when Waiting.md would have shown its bubble and rung.
    runTo(3700000);
    EXPECT_EQ(bubbles.shown.size(), 1u);
    EXPECT_EQ(services->count("raiseForReminder"), 0);
}

TEST_F(ReminderManagerFixture, ABubbleAnsweredLateAfterItsReminderWentIsTakenAway) {
    noteDueIn("Race.md", 11);
    makeManager();
    // The bubble's id comes with the service's answer. While that is held back, the manager has
    // nothing to close the bubble by, so it has to remember that the reminder went and close the
    // bubble once the id arrives.
    bubbles.holdAnswers = true;
    runTo(11000);
    ASSERT_EQ(bubbles.shown.size(), 1u);
    postReminderSet("Race.md", QVariant::fromValue(nullptr));
    bubbles.answerHeld();
    EXPECT_EQ(bubbles.closed, QList<quint32>{bubbles.shown[0].id});
}

TEST_F(ReminderManagerFixture, ChoosingABubbleOpensAndFlashesTheNoteOnlyForItsOwnBubbles) {
    noteDueIn("Open me.md", 11);
    noteDueIn("Gone.md", 11);
    makeManager();
    runTo(11000);
    ASSERT_EQ(bubbles.shown.size(), 2u);
    // The order in which two bubbles due at the same time are shown is not relied on, so the ids
    // are told apart by title.
    const quint32 open =
        bubbles.shown[0].request.summary == "Open me" ? bubbles.shown[0].id : bubbles.shown[1].id;
    const quint32 gone = open == bubbles.shown[0].id ? bubbles.shown[1].id : bubbles.shown[0].id;
    // Not an id of ours.
    bubbles.invoke(open + gone + 7);
    QCoreApplication::processEvents();
    EXPECT_EQ(services->count("showWindow"), 0);
    bubbles.invoke(open);
    QCoreApplication::processEvents();
    ASSERT_EQ(services->callNames().mid(0, 2), (QStringList{"showWindow", "flashFocus"}));
    EXPECT_EQ(services->calls[0].noteId, "Open me.md");
    EXPECT_EQ(services->calls[1].noteId, "Open me.md");
    // A deleted note's bubble does nothing.
    for (const Note& n : QList<Note>(store->notes())) {
        if (n.filename == "Gone.md")
            store->deleteNote(n);
    }
    services->calls.clear();
    bubbles.invoke(gone);
    QCoreApplication::processEvents();
    EXPECT_TRUE(services->calls.empty());
}

TEST_F(ReminderManagerFixture, ABubbleToComeFollowsARenameWithItsNewTitle) {
    // Due at 61 s, just after the check at 60 s, so the bubble is still there to be chosen when
    // the clock stops.
    noteDueIn("Plan.md", 61, "open: true\n");
    openStore();
    StickyNoteView& view = open("Plan.md");
    makeManager();
    ASSERT_TRUE(view.callbacks().onRename(QStringLiteral("Better plan")).has_value());
    EXPECT_FALSE(manager->scheduledNotification("Plan.md").has_value());
    EXPECT_TRUE(manager->scheduledNotification("Better plan.md").has_value());
    runTo(61000);
    ASSERT_EQ(bubbles.shown.size(), 1u);
    EXPECT_EQ(bubbles.shown[0].request.summary, "Better plan");
    bubbles.invoke(bubbles.shown[0].id);
    QCoreApplication::processEvents();
    EXPECT_EQ(callsFor("flashFocus", "Better plan.md"), 1);
}

// ---- Reminders written by other programs ----

TEST_F(ReminderManagerFixture, AReminderWrittenOnDiskRingsAndNotifiesEvenAfterTheNoteRang) {
    noteDueIn("Chore.md", -1);
    makeManager();
    runTo(2500);
    NotificationCenter::defaultCenter().post(NotificationName::ReminderDismissed, "Chore.md");
    ASSERT_FALSE(fileOf("Chore.md").contains("reminder:"));
    // Another program (the command line's "remind") gives it a reminder a minute on.
    // Files hold whole seconds.
    QDateTime due = clock.now().addSecs(60);
    // Takes off the milliseconds, so 10:01:00.250 becomes 10:01:00.000. Otherwise the date read
    // from the file would not equal `due` and the wait below would run out.
    due = due.addMSecs(-due.time().msec());
    writeNote("Chore.md", "Chore", "# Chore\n", reminderLine(due));
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return storedReminder("Chore.md") == due; }));
    EXPECT_EQ(manager->scheduledNotification("Chore.md"), due);
    runTo(elapsed() + clock.now().msecsTo(due));
    EXPECT_EQ(bubbles.shown.size(), 1u);
    runTo(elapsed() + 1000);
    // Two counts the ring at 2 s and the new one, so having rung once must not silence the note
    // for a different date.
    EXPECT_EQ(callsFor("raiseForReminder", "Chore.md"), 2);
}

TEST_F(ReminderManagerFixture, AReminderRemovedOnDiskTakesItsBubbleAway) {
    // At 31 s the check at 30 s has just passed and the next is at 35 s, so the bubble is on
    // screen while the note is not yet ringing.
    noteDueIn("Closed.md", 31);
    noteDueIn("Pending.md", 3600);
    makeManager();
    runTo(31000);
    ASSERT_EQ(bubbles.onScreen().size(), 1);
    writeNote("Closed.md", "Closed", "# Closed\n");
    writeNote("Pending.md", "Pending", "# Pending\n");
    ASSERT_TRUE(TestEnvironment::waitUntil(
        [&] { return !storedReminder("Closed.md") && !storedReminder("Pending.md"); }));
    EXPECT_TRUE(bubbles.onScreen().isEmpty());
    EXPECT_FALSE(manager->scheduledNotification("Pending.md").has_value());
}

TEST_F(ReminderManagerFixture, AReminderThatRangOnceDoesNotRingAgainFromAStaleCopy) {
    noteDueIn("Echo.md", -1);
    makeManager();
    runTo(2500);
    // A copy taken before the dismissal, so it still holds the date that rang.
    const Note rung = store->notes().constFirst();
    NotificationCenter::defaultCenter().post(NotificationName::ReminderDismissed, "Echo.md");
    // An old copy with the same reminder is written back.
    store->saveNote(rung);
    // The store holds an overdue date again while several checks go by. The manager has to
    // remember which reminder has rung, as the date alone would make it ring once more.
    runTo(30000);
    EXPECT_EQ(callsFor("raiseForReminder", "Echo.md"), 1);
}

TEST_F(ReminderManagerFixture, AManagerGoneStopsActing) {
    noteDueIn("Bye.md", -1);
    makeManager();
    runTo(2500);
    manager.reset();
    const std::size_t before = posts.size();
    runTo(30000);
    EXPECT_EQ(posts.size(), before);
    // The note was ringing when the manager went, so the checks, the heartbeat and any bubble
    // timer all have to be taken off the clock, or they would run into a destroyed object.
    EXPECT_EQ(clock.pendingCount(), 0);
}

} // namespace
