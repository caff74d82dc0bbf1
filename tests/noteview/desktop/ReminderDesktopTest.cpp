// The reminder manager against the desktop's real services: a notification daemon (dunst) on a
// session bus of the test's own with an X server of its own, the calls recorded from outside
// by dbus-monitor; and the alarm sound on a PulseAudio null sink. Every test is a process of
// its own (ctest), so its bus and sound server are the only ones it ever connects to.
#include "support/NoteViewTestSupport.h"

#include "noteview/NoteReminders.h"
#include "noteview/ReminderManager.h"
#include "platform/DesktopNotifications.h"
#include "platform/gui/FakeSoundPlayer.h"
#include "platform/gui/SoundPlayer.h"
#include "store/DiagnosticLog.h"
#include "support/PrivateBus.h"
#include "support/PrivateDisplay.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

namespace {

using namespace std::chrono_literals;

QByteArray reminderLine(const QDateTime& date) {
    return "reminder: " + date.toUTC().toString(Qt::ISODate).toUtf8() + "\n";
}

void stopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
    }
}

// The manager over a real store and the fake windows, with the manual clock; the services it
// talks to are the fixtures' below.
class DesktopReminderFixture : public NoteViewFixture {
protected:
    void TearDown() override {
        manager.reset();
        NoteViewFixture::TearDown();
    }

    void makeManager(DesktopNotifications* bubbles, SoundPlayer* sounds = nullptr) {
        if (!store)
            openStore();
        StickyNoteView::Hooks hooks;
        NoteReminders::install(hooks);
        services->hooks = hooks;
        ReminderManager::Services s;
        s.clock = &clock;
        s.sounds = sounds;
        s.desktopNotifications = bubbles;
        s.useDesktopNotifications = bubbles != nullptr;
        s.isApplicationActive = [this] { return appActive; };
        QPointer<FakeNoteWindowServices> windows(services.get());
        manager = std::make_unique<ReminderManager>(
            *store, [windows]() -> NoteWindowServices* { return windows.data(); }, s);
    }

    void noteDueIn(const QString& name, int seconds, const QByteArray& more = {}) {
        writeNote(name, name.chopped(3), "# " + name.chopped(3) + "\n",
                  reminderLine(clock.now().addSecs(seconds)) + more);
    }

    bool appActive = false;
    std::unique_ptr<ReminderManager> manager;
};

// ---- Notifications, with dunst ----

class DesktopNotificationsTest : public DesktopReminderFixture {
protected:
    void SetUp() override {
        DesktopReminderFixture::SetUp();
        ASSERT_TRUE(m_bus.isValid()) << "no private session bus (dbus-daemon)";
        // Before this process first connects to a session bus.
        m_bus.exportToEnvironment();
        ASSERT_TRUE(m_display.isValid()) << qPrintable(m_display.error());
        QProcessEnvironment env = m_display.environment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        m_monitor.setProcessEnvironment(env);
        m_monitor.setStandardOutputFile(m_dir.filePath(QStringLiteral("monitor.txt")));
        m_monitor.start(QStringLiteral("dbus-monitor"),
                        {QStringLiteral("--address"), m_bus.address(),
                         QStringLiteral("interface='org.freedesktop.Notifications'"),
                         QStringLiteral("type='method_return'")});
        ASSERT_TRUE(m_monitor.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return recorded().contains("NameLost"); }))
            << "dbus-monitor did not start";
        m_dunst.setProcessEnvironment(env);
        m_dunst.setProcessChannelMode(QProcess::MergedChannels);
        m_dunst.setStandardOutputFile(m_dir.filePath(QStringLiteral("dunst.txt")));
        m_dunst.start(QStringLiteral("dunst"), {});
        ASSERT_TRUE(m_dunst.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] {
            QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
            return bus && bus->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications"));
        })) << "dunst did not take the bus name";
        bubbles = DesktopNotifications::sessionBus();
    }

    void TearDown() override {
        DesktopReminderFixture::TearDown();
        bubbles.reset();
        stopProcess(m_dunst);
        stopProcess(m_monitor);
    }

    static bool waitUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout = 10s) {
        return TestEnvironment::waitUntil(condition, timeout);
    }

    QByteArray recorded() const {
        QFile file(m_dir.filePath(QStringLiteral("monitor.txt")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The calls of one method seen so far, each with its arguments.
    QStringList calls(const QString& member) const {
        QStringList out;
        const QString text = QString::fromUtf8(recorded());
        const QStringList messages = text.split(QRegularExpression(QStringLiteral("\n(?=\\S)")));
        const QRegularExpression named(QStringLiteral("member=") + member +
                                       QStringLiteral("(\n|$)"));
        for (const QString& message : messages) {
            if (message.startsWith(QStringLiteral("method call")) && message.contains(named))
                out << message;
        }
        return out;
    }

    // Everything sent before now has reached the monitor once its own marker call has.
    bool drained() {
        const int before = int(calls(QStringLiteral("GetServerInformation")).size());
        QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                           QStringLiteral("/org/freedesktop/Notifications"),
                                           QStringLiteral("org.freedesktop.Notifications"),
                                           QStringLiteral("GetServerInformation")));
        return waitUntil(
            [&] { return calls(QStringLiteral("GetServerInformation")).size() > before; });
    }

    void makeManager() {
        DesktopReminderFixture::makeManager(bubbles.get(), &m_sounds);
        ASSERT_TRUE(waitUntil([&] { return manager->systemNotificationsAvailable(); }));
    }

    // The id dunst gave the last bubble shown.
    std::optional<quint32> lastShownId() const {
        const QString text = QString::fromUtf8(recorded());
        const auto matches =
            QRegularExpression(QStringLiteral("method return[^\n]*\n\\s+uint32 (\\d+)"))
                .globalMatch(text);
        std::optional<quint32> id;
        for (auto it = matches; it.hasNext();)
            id = it.next().captured(1).toUInt();
        return id;
    }

    bool dunstctl(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment env = m_display.environment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("dunstctl"), arguments);
        return waitUntil([&] { return process.state() == QProcess::NotRunning; }) &&
               process.exitCode() == 0;
    }

    std::unique_ptr<DesktopNotifications> bubbles;
    PrivateDisplay& display() { return m_display; }

private:
    PrivateBus m_bus;
    PrivateDisplay m_display;
    QTemporaryDir m_dir;
    QProcess m_monitor;
    QProcess m_dunst;
    FakeSoundPlayer m_sounds;
};

TEST_F(DesktopNotificationsTest, NotifyArrivesOnTimeWhileInactiveAndNeverWhileActive) {
    // Due between two checks, so that the bubble stays until the note rings.
    noteDueIn("Standup.md", 61);
    noteDueIn("Lunch.md", 122);
    makeManager();
    advance(60s);
    ASSERT_TRUE(drained());
    EXPECT_TRUE(calls("Notify").isEmpty());
    advance(1s);
    ASSERT_TRUE(waitUntil([&] { return calls("Notify").size() == 1; }));
    const QString notify = calls("Notify").constFirst();
    const QString time = QLocale().toString(clock.now().toLocalTime().time(), QLocale::ShortFormat);
    for (const QString& part :
         {QStringLiteral("string \"Pinwhistle\""), QStringLiteral("string \"Standup\""),
          QStringLiteral("string \"Reminder · %1\"").arg(time),
          QStringLiteral("string \"com.brindlemoss.Pinwhistle\""), QStringLiteral("\"default\""),
          QStringLiteral("\"Open\""), QStringLiteral("string \"desktop-entry\"")})
        EXPECT_TRUE(notify.contains(part)) << part.toStdString() << "\n" << notify.toStdString();

    // The bubble on screen, once dunst has mapped and drawn it.
    ASSERT_TRUE(waitUntil([&] {
        return !display()
                    .run("xdotool", {"search", "--onlyvisible", "--class", "Dunst"})
                    .out.trimmed()
                    .isEmpty();
    }));
    TestEnvironment::waitUntil([] { return false; }, 300ms);
    EXPECT_TRUE(display().screenshot(QStringLiteral(PW_BUILD_DIR "/reminder-bubble.png")));

    // The user works in the app when the next one falls due.
    appActive = true;
    advance(61s);
    ASSERT_TRUE(drained());
    EXPECT_EQ(calls("Notify").size(), 1);
}

TEST_F(DesktopNotificationsTest, CloseNotificationFollowsWhenTheNoteRingsOrItsReminderIsCleared) {
    noteDueIn("Rings.md", 11);
    noteDueIn("Cleared.md", 12);
    makeManager();
    advance(12s);
    ASSERT_TRUE(waitUntil([&] { return calls("Notify").size() == 2; }));
    EXPECT_TRUE(calls("CloseNotification").isEmpty());
    // Cleared from its window's countdown or menu.
    NotificationCenter::defaultCenter().post(NotificationName::ReminderSet, "Cleared.md",
                                             {{"date", QVariant::fromValue(nullptr)}});
    ASSERT_TRUE(waitUntil([&] { return calls("CloseNotification").size() == 1; }));
    // The other rings at the check at 15 s.
    advance(3s);
    ASSERT_EQ(services->count("raiseForReminder"), 1);
    ASSERT_TRUE(waitUntil([&] { return calls("CloseNotification").size() == 2; }));
}

TEST_F(DesktopNotificationsTest, RemindersAreArmedAgainAfterARestart) {
    noteDueIn("Later.md", 30);
    makeManager();
    advance(10s);
    manager.reset();
    // The next launch, still before the reminder.
    makeManager();
    advance(19s);
    ASSERT_TRUE(drained());
    EXPECT_TRUE(calls("Notify").isEmpty());
    advance(1s);
    ASSERT_TRUE(waitUntil([&] { return calls("Notify").size() == 1; }));
    EXPECT_TRUE(calls("Notify").constFirst().contains("string \"Later\""));
}

TEST_F(DesktopNotificationsTest, ChoosingTheBubbleOpensAndFlashesTheNoteUnlessItWasDeleted) {
    noteDueIn("Read me.md", 11);
    makeManager();
    advance(11s);
    ASSERT_TRUE(waitUntil([&] { return calls("Notify").size() == 1 && lastShownId(); }));
    ASSERT_TRUE(dunstctl({QStringLiteral("action"), QStringLiteral("0")}));
    ASSERT_TRUE(waitUntil([&] { return services->count("flashFocus") == 1; }));
    EXPECT_EQ(services->callNames(), (QStringList{"showWindow", "flashFocus"}));
    EXPECT_EQ(services->calls[0].noteId, "Read me.md");

    // Another reminder whose note is deleted before its bubble is chosen, alone on screen.
    ASSERT_TRUE(dunstctl({QStringLiteral("close-all")}));
    services->closeWindow("Read me.md");
    settle();
    // Due at 14 s, before the check at 15 s would ring it.
    noteDueIn("Deleted.md", 3);
    store->loadNotes();
    NotificationCenter::defaultCenter().post(NotificationName::ReminderSet, "Deleted.md",
                                             {{"date", clock.now().addSecs(3)}});
    advance(3s);
    ASSERT_TRUE(waitUntil([&] { return calls("Notify").size() == 2; }));
    for (const Note& n : QList<Note>(store->notes())) {
        if (n.filename == "Deleted.md")
            store->deleteNote(n);
    }
    services->calls.clear();
    const int invoked = int(QString::fromUtf8(recorded()).count("member=ActionInvoked"));
    ASSERT_TRUE(dunstctl({QStringLiteral("action"), QStringLiteral("0")}));
    ASSERT_TRUE(waitUntil(
        [&] { return QString::fromUtf8(recorded()).count("member=ActionInvoked") > invoked; }));
    settle();
    EXPECT_TRUE(services->calls.empty()) << services->callNames().join(' ').toStdString();
}

TEST_F(DesktopNotificationsTest, AnActionInvokedFromAnotherClientIsIgnored) {
    noteDueIn("Mine.md", 11);
    makeManager();
    advance(11s);
    ASSERT_TRUE(waitUntil([&] { return lastShownId().has_value(); }));
    const quint32 id = *lastShownId();
    // Another program on the bus says the bubble was chosen.
    QDBusConnection other =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("intruder"));
    ASSERT_TRUE(other.isConnected());
    QDBusMessage forged = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    forged << id << QStringLiteral("default");
    ASSERT_TRUE(other.send(forged));
    ASSERT_TRUE(waitUntil(
        [&] { return QString::fromUtf8(recorded()).count("member=ActionInvoked") == 1; }));
    ASSERT_TRUE(drained());
    settle();
    EXPECT_EQ(services->count("showWindow"), 0);
    QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
    // The service's own signal is taken.
    ASSERT_TRUE(dunstctl({QStringLiteral("action"), QStringLiteral("0")}));
    EXPECT_TRUE(waitUntil([&] { return services->count("flashFocus") == 1; }));
}

// ---- The alarm sound, on a null sink ----

class AlarmSoundTest : public DesktopReminderFixture {
protected:
    TestEnvironment::ExpectedWarning audioWarnings{
        QStringLiteral("PulseAudioService|No audio device")};
};

TEST_F(AlarmSoundTest, ANullSinkHearsTheAlarmOnABeatAndSilenceWithSoundOff) {
    PrivateAudio audio;
    ASSERT_TRUE(audio.isValid()) << "no private sound server (pulseaudio)";
    qputenv("PULSE_SERVER", audio.server().toLocal8Bit());
    ASSERT_TRUE(audio.startRecording());
    noteDueIn("Loud.md", -1);
    noteDueIn("Quiet.md", 3600);
    makeManager(nullptr);
    ASSERT_TRUE(manager->hasAlarmSound());
    // Qt's sound effects lose what they play while their stream still starts, so beats go on
    // (the manual clock, a beat at a time) until the sink hears one, within a bound.
    advance(2300ms);
    QElapsedTimer timer;
    timer.start();
    while (audio.peak() < 1000 && timer.elapsed() < 10000) {
        TestEnvironment::waitUntil([&] { return audio.peak() >= 1000; }, 500ms);
        if (audio.peak() < 1000)
            advance(2s);
    }
    EXPECT_GE(audio.peak(), 1000) << "the alarm never reached the sound server";

    // Sound off: the next beats of a new alarm are silent.
    NotificationCenter::defaultCenter().post(NotificationName::ReminderDismissed, "Loud.md");
    AppSettings::setValue(SettingsKey::soundEnabled, false);
    TestEnvironment::waitUntil([] { return false; }, 1500ms); // the last sound dies away
    const qint64 from = audio.recordedBytes();
    NotificationCenter::defaultCenter().post(NotificationName::ReminderSet, "Quiet.md",
                                             {{"date", clock.now().addSecs(-1)}});
    Note quiet;
    for (const Note& n : store->notes()) {
        if (n.filename == "Quiet.md")
            quiet = n;
    }
    quiet.reminderDate = clock.now().addSecs(-1);
    store->saveNote(quiet);
    advance(1300ms);
    ASSERT_TRUE(manager->isAlarming("Quiet.md"));
    for (int beat = 0; beat < 3; ++beat) {
        TestEnvironment::waitUntil([] { return false; }, 500ms);
        advance(2s);
    }
    TestEnvironment::waitUntil([] { return false; }, 500ms);
    EXPECT_LT(audio.peak(from), 100);
}

TEST_F(AlarmSoundTest, WithNoAudioDeviceTheFailureIsLoggedAndAlarmsGoOn) {
    // A sound server that does not exist.
    QTemporaryDir nowhere;
    qputenv("PULSE_SERVER", ("unix:" + nowhere.path() + "/none").toLocal8Bit());
    noteDueIn("Mute.md", -1);
    makeManager(nullptr);
    advance(2300ms);
    TestEnvironment::waitUntil([] { return false; }, 300ms);
    advance(2s);
    EXPECT_TRUE(DiagnosticLog::shared().snapshot().contains(
        QStringLiteral("[sound] alarm QSoundEffect.play() failed")));
    EXPECT_TRUE(manager->isAlarming("Mute.md"));
    EXPECT_TRUE(services->view("Mute.md")->viewModel().isAlarming());
}

} // namespace
