// The command line against a running app played by this test process, which owns the app's bus
// name on the private bus of one AppProcess. QtDBus connects once per process, so these tests
// share that bus and live in a binary of their own.
#include "platform/AppBus.h"
#include "support/AppProcess.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The tests share one AppProcess for its bus, vault and environment, but never start the app
// itself. Each test gets its own Service and `received`, since googletest builds a new fixture
// object every time.
class CommandLineBus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        app = std::make_unique<AppProcess>();
        // Must happen before anything in this process asks for the session bus, because the
        // address is read when QtDBus first connects. An empty address is left for SetUp() to
        // report.
        if (!app->busAddress().isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", app->busAddress().toUtf8());
    }
    // Ends the shared AppProcess with the suite instead of leaving it to the destruction of static
    // objects.
    static void TearDownTestSuite() { app.reset(); }

    void SetUp() override {
        ASSERT_FALSE(app->busAddress().isEmpty()) << "dbus-daemon did not start";
        if (!AppProcess::hasDisplay())
            GTEST_SKIP() << "needs an X display (scripts/test provides one)";
        QDir vault(app->vaultPath());
        // The vault outlives the single test, so notes left by the one before are removed, hidden
        // files included.
        for (const QString& name : vault.entryList(QDir::Files | QDir::Hidden))
            vault.remove(name);
    }

    // Owns the app's name for this test; the name is given back when it ends.
    bool ownName() {
        service = std::make_unique<AppBus::Service>();
        // The handler is in place before the name is registered, so no URL can arrive without one.
        service->onOpenURL = [this](const QString& url) {
            // Strict parsing does not repair a malformed URL, and the fully encoded form keeps a
            // space as %20, which is the spelling the tests compare with.
            received << QUrl(url, QUrl::StrictMode).toString(QUrl::FullyEncoded);
        };
        return service->registerOnBus();
    }

    // `name` has to end in ".md", because chopped(3) cuts those characters off: "Shop.md" gives
    // the title Shop. `header` is empty or whole front matter lines, each with its newline. The
    // file is closed on return, so the note is on disk for the next command.
    void addNote(const QString& name, const QString& header) {
        QFile file(QDir(app->vaultPath()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("---\ntitle: \"" + name.chopped(3) + "\"\ncreated: 2026-09-01T08:00:00Z\n" +
                    header + "---\n\n# " + name.chopped(3) + "\n")
                       .toUtf8());
    }

    // Runs the command line while this process keeps answering its bus calls.
    AppProcess::Result runAnswering(const QStringList& arguments) {
        QProcess cli;
        cli.setProcessEnvironment(app->environment());
        cli.setWorkingDirectory(app->rootPath());
        cli.start(AppProcess::cliPath(), arguments);
        AppProcess::Result result;
        if (!cli.waitForStarted(5000))
            return result;
        // Gives the command line an end of file on its standard input, so a read from there cannot
        // hang.
        cli.closeWriteChannel();
        // waitForFinished() would block this thread, and with it the replies of the Service that
        // lives on it.
        TestEnvironment::waitUntil([&] { return cli.state() == QProcess::NotRunning; }, 20s);
        result.out = cli.readAllStandardOutput();
        result.err = cli.readAllStandardError();
        // exitCode() means nothing after a crash, so a crash is reported as -1.
        result.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
        return result;
    }

    // Output that is not a JSON object gives an empty one, in which a missing string reads as
    // empty and a missing flag as false.
    static QJsonObject json(const QByteArray& bytes) {
        return QJsonDocument::fromJson(bytes).object();
    }

    static inline std::unique_ptr<AppProcess> app;
    std::unique_ptr<AppBus::Service> service;
    QStringList received;
};

// Plays the app's write-back: once the file changes, touches it again after `delay`. The file
// as it was is read here, before the command line can run: the thread may start only later.
class WriteBack {
public:
    WriteBack(const QString& path, std::chrono::milliseconds delay)
        : m_before(statOf(QFile::encodeName(path)))
        , m_thread([this, path = QFile::encodeName(path), delay] {
            const struct stat before = m_before;
            while (!m_stop) {
                struct stat now {};
                // A change is recognised by a new inode number, as when a save renames a new file
                // over the old one. Writing in place keeps the inode and would go unnoticed. While
                // the path does not exist, stat() fails and the polling goes on.
                if (::stat(path.constData(), &now) == 0 && now.st_ino != before.st_ino) {
                    // The null times argument below sets the timestamps to the current time and
                    // leaves the contents alone. One touch is all, then the thread ends.
                    std::this_thread::sleep_for(delay);
                    ::utimensat(AT_FDCWD, path.constData(), nullptr, 0);
                    return;
                }
                std::this_thread::sleep_for(5ms);
            }
        }) {}
    ~WriteBack() {
        // Has to come before join(), or a file that never changes would keep the thread polling
        // for ever.
        m_stop = true;
        m_thread.join();
    }

private:
    static struct stat statOf(const QByteArray& path) {
        // For a missing file the status stays zeroed, so its later appearance would count as a
        // change.
        struct stat status {};
        ::stat(path.constData(), &status);
        return status;
    }

    // Members are initialised in the order of declaration. m_thread stays last because its
    // function reads the other two as soon as it runs.
    std::atomic<bool> m_stop{false};
    const struct stat m_before;
    std::thread m_thread;
};

TEST_F(CommandLineBus, AnOpenNoteSettlesWhenTheAppWritesItBack) {
    ASSERT_TRUE(ownName());
    addNote("Shop.md", "open: true\n");
    // Created after the note exists and before the command runs, so that the inode it remembers is
    // the one the command's save replaces.
    const WriteBack writeBack(QDir(app->vaultPath()).filePath("Shop.md"), 200ms);
    const AppProcess::Result run = app->runCli({"set", "Shop", "--color", "blue"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject out = json(run.out);
    EXPECT_EQ(out.value("app").toString(), "running");
    EXPECT_TRUE(out.value("settled").toBool());
    EXPECT_EQ(out.value("taken").toObject(), (QJsonObject{{"color", true}}));
}

TEST_F(CommandLineBus, WithoutAWriteBackTheWaitRunsOut) {
    ASSERT_TRUE(ownName());
    addNote("Shop.md", "open: true\n");
    QElapsedTimer timer;
    timer.start();
    const AppProcess::Result run = app->runCli({"close", "Shop"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // 1500 ms divides the two cases in this suite: a command that waits for the app takes at least
    // that long, and one that has nothing to wait for stays below it.
    EXPECT_GE(timer.elapsed(), 1500);
    const QJsonObject out = json(run.out);
    EXPECT_EQ(out.value("app").toString(), "running");
    EXPECT_FALSE(out.value("settled").toBool());
    // The change counts as taken although nobody wrote the file back; only `settled` tells this
    // case from the one before.
    EXPECT_EQ(out.value("taken").toObject(), (QJsonObject{{"open", true}}));

    // A closed note that stays closed is not waited for, app or not.
    timer.restart();
    const QJsonObject closed = json(app->runCli({"set", "Shop", "--pin"}).out);
    EXPECT_LT(timer.elapsed(), 1500);
    EXPECT_TRUE(closed.value("settled").toBool());
}

TEST_F(CommandLineBus, WithoutTheAppNothingIsAwaited) {
    addNote("Shop.md", "open: true\n");
    // The commands run in this order on the same vault: the first two find Shop open, the third
    // closes it, and the last creates another open note.
    for (const QStringList& words :
         {QStringList{"set", "Shop", "--color", "pink"}, QStringList{"remind", "Shop", "+30m"},
          QStringList{"close", "Shop"}, QStringList{"new", "--title", "Plan", "--open"}}) {
        QElapsedTimer timer;
        timer.start();
        const AppProcess::Result run = app->runCli(words);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_LT(timer.elapsed(), 1500) << words.join(' ').toStdString();
        EXPECT_EQ(json(run.out).value("app").toString(), "not running");
        // With no app to write the file back there is nothing outstanding, so the result is
        // settled at once.
        EXPECT_TRUE(json(run.out).value("settled").toBool());
    }
    const AppProcess::Result focus = app->runCli({"arrange", "tidy"});
    EXPECT_EQ(focus.exitCode, 5);
    EXPECT_EQ(json(focus.err).value("error").toString(), "Pinwhistle is not running");
}

TEST_F(CommandLineBus, FocusAndArrangeHandTheirUrlsToTheOwner) {
    ASSERT_TRUE(ownName());
    addNote("My Note.md", "");
    // The URLs reach `received` only if this thread handles the bus call, hence runAnswering() and
    // not runCli().
    const AppProcess::Result focus = runAnswering({"focus", "My Note"});
    ASSERT_EQ(focus.exitCode, 0) << focus.err.toStdString();
    const QJsonObject out = json(focus.out);
    EXPECT_EQ(out.value("sent").toString(), "pinwhistle://open?note=My%20Note");
    // For this command `app` holds the path of the executable that owns the bus name. The owner is
    // this test, so the link /proc/self/exe, read here, gives the expected value.
    EXPECT_EQ(out.value("app").toString(),
              QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    const AppProcess::Result arrange = runAnswering({"arrange", "tidy"});
    ASSERT_EQ(arrange.exitCode, 0) << arrange.err.toStdString();
    EXPECT_EQ(json(arrange.out).value("sent").toString(), "pinwhistle://tidy");
    EXPECT_EQ(received, (QStringList{"pinwhistle://open?note=My%20Note", "pinwhistle://tidy"}));
}

TEST_F(CommandLineBus, AnOwnerThatNeverAnswersStillGivesTheResult) {
    ASSERT_TRUE(ownName());
    // This thread is busy running the command line, so the call waits unanswered.
    QElapsedTimer timer;
    timer.start();
    const AppProcess::Result run = app->runCli({"arrange", "stack-color"});
    // An unanswered call is not an error: the exit code stays 0 and the URL is still reported as
    // sent.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_GE(timer.elapsed(), 4000) << "the command line did not wait for the answer";
    EXPECT_EQ(json(run.out).value("sent").toString(), "pinwhistle://stack-color");
}

TEST_F(CommandLineBus, AnOwnerWithoutTheInterfaceCannotBeReached) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Takes the bare name with no Service behind it. The call then gets an error for an answer,
    // which ends in exit code 5, unlike the silence in the test above.
    ASSERT_TRUE(bus.interface()->registerService(AppBus::serviceName).isValid());
    const AppProcess::Result run = runAnswering({"arrange", "tidy"});
    // The connection is shared by the whole process, so the name is released before the checks;
    // otherwise later tests would find an owner.
    bus.interface()->unregisterService(AppBus::serviceName);
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_TRUE(json(run.err).value("error").toString().startsWith("could not reach Pinwhistle: "))
        << run.err.toStdString();
}

} // namespace
