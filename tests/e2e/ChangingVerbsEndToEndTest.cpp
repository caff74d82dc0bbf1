/*
 * Runs the built command line as separate processes against a temporary vault and checks the
 * bytes, names and times of the note files as well as the JSON answers. Successful runs go through
 * one helper that parses standard output, while refusals are run directly so that their exit code
 * and standard error can be examined. The later tests start several processes at once or kill them
 * in the middle of a write, to show that notes are not lost and temporary files do not pile up.
 * One test also starts the app itself and follows its log.
 */
#include "support/AppProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The real `pinwhistle` command line changing a temporary vault on a 1440 by 900 display.
class ChangingVerbsEndToEnd : public ::testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running at all.
    void SetUp() override {
        if (!AppProcess::hasDisplay())
            GTEST_SKIP() << "needs an X display (scripts/test provides one)";
    }

    // Runs a command that must succeed and returns its JSON answer. The checks are EXPECT because
    // an ASSERT cannot be used in a function that returns a value; output that is not a JSON
    // object comes back as an empty object, so the caller's own lookups then fail too.
    QJsonObject ok(const QStringList& words, const QByteArray& input = {}) {
        const AppProcess::Result run = app.runCli(words, input);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty());
        return QJsonDocument::fromJson(run.out).object();
    }

    // A file that cannot be opened gives a marker instead of empty bytes, so it cannot pass for an
    // empty note.
    QByteArray bytesOf(const QString& name) const {
        QFile file(QDir(app.vaultPath()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Hidden entries and folders are listed as well, so a leftover whose name starts with a dot
    // makes the comparisons fail.
    QStringList allNames() const {
        return QDir(app.vaultPath())
            .entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // GoogleTest builds a new fixture object for each test, so no test shares this object with
    // another.
    AppProcess app;
};

TEST_F(ChangingVerbsEndToEnd, NewSetRemindCloseAndDeleteWriteTheExpectedFiles) {
    const QJsonObject created = ok({"new", "--title", "Shop"});
    // The creation time comes from the clock during the run, so it is taken from the answer and
    // then expected in the file.
    const QString stamp = created.value("note").toObject().value("created").toString();
    EXPECT_EQ(bytesOf("Shop.md"),
              "---\ntitle: \"Shop\"\ncreated: " + stamp.toUtf8() +
                  "\npinned: false\nopen: false\ncollapsed: false\ncolor: yellow\nopacity: "
                  "0.85\nallSpaces: false\n---\n\n# Shop\n\n");
    EXPECT_EQ(created.value("taken").toObject(), QJsonObject());
    EXPECT_EQ(created.value("app").toString(), "not running");

    const QJsonObject placed =
        ok({"new", "--title", "Plan", "--at", "40,60", "--body", "-"}, "steps\n");
    EXPECT_EQ(placed.value("taken").toObject(), (QJsonObject{{"frame", true}}));
    // The option counts from the top of the screen and the file from the bottom: on a display 900
    // high, a note 200 high placed 60 from the top has position_y 900 - 60 - 200 = 640.
    EXPECT_TRUE(bytesOf("Plan.md").contains("\nposition_x: 40.0\nposition_y: 640.0\n"
                                            "size_width: 300.0\nsize_height: 200.0\n"));
    EXPECT_TRUE(bytesOf("Plan.md").endsWith("---\n\n# Plan\n\nsteps\n"));

    const QJsonObject set = ok({"set", "Shop", "--color", "blue", "--opacity", "0.5"});
    EXPECT_EQ(set.value("taken").toObject(), (QJsonObject{{"color", true}, {"opacity", true}}));
    // Opacity is written with two decimals, so 0.5 becomes 0.50.
    EXPECT_TRUE(bytesOf("Shop.md").contains("\ncolor: blue\nopacity: 0.50\n"));

    ok({"remind", "Shop", "2026-09-30T16:00Z"});
    // The time was given without seconds, and the file carries them as :00.
    EXPECT_TRUE(bytesOf("Shop.md").contains("\nreminder: 2026-09-30T16:00:00Z\n"));
    const QJsonObject closed = ok({"close", "Shop"});
    EXPECT_EQ(closed.value("taken").toObject(), (QJsonObject{{"open", true}}));
    EXPECT_EQ(allNames(), (QStringList{"Plan.md", "Shop.md"})) << "a temporary file was left";

    const QJsonObject deleted = ok({"delete", "Shop"});
    EXPECT_EQ(deleted.value("deleted").toObject().value("body").toString(), "# Shop\n\n");
    const QString trashed = deleted.value("trashed").toString();
    // The trash lies under the test's own home, so deleting does not touch the trash of the person
    // running the tests.
    EXPECT_EQ(trashed, app.homePath() + "/.local/share/Trash/files/Shop.md");
    EXPECT_TRUE(QFileInfo::exists(trashed));
    EXPECT_EQ(allNames(), QStringList{"Plan.md"});
}

// Runs that choose a name at the same moment never overwrite each other's file: each one that
// finds its name taken when it moves its file into place takes the next free name.
TEST_F(ChangingVerbsEndToEnd, NewNotesMadeAtOnceNeverReplaceEachOther) {
    constexpr int runs = 8;
    std::vector<std::unique_ptr<QProcess>> processes;
    // All runs are started before any is waited for, so that they overlap and compete for the same
    // file name.
    for (int i = 0; i < runs; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(app.environment());
        process->start(AppProcess::cliPath(),
                       {"new", "--title", "Plan", "--body", QString::number(i)});
        processes.push_back(std::move(process));
    }
    for (const auto& process : processes) {
        ASSERT_TRUE(process->waitForFinished(20000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
    QStringList bodies;
    // The heading stays "# Plan" whatever name the file received, so the text after it is the
    // run's number. An overwritten note would show up as a missing number.
    for (const QString& name : allNames())
        bodies << QString::fromUtf8(bytesOf(name)).section("# Plan\n\n", 1);
    // Which run gets which file name depends on timing, so the bodies are sorted before they are
    // compared.
    bodies.sort();
    EXPECT_EQ(bodies, (QStringList{"0", "1", "2", "3", "4", "5", "6", "7"}));
}

TEST_F(ChangingVerbsEndToEnd, TheGuardRefusesAStampTheFileHasMovedOnFrom) {
    ok({"new", "--title", "Shop"});
    const QString stamp = ok({"show", "Shop"}).value("modified").toString();
    // The stamp still matches here, so this guarded write goes through and turns the note blue.
    ok({"set", "Shop", "--if-unchanged", stamp, "--color", "blue"});
    QFile file(QDir(app.vaultPath()).filePath("Shop.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Moves the file's time three seconds ahead of the clock, so it differs from the stamp however
    // quickly the runs follow each other.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(3),
                                 QFileDevice::FileModificationTime));
    file.close();
    const QByteArray before = bytesOf("Shop.md");
    const AppProcess::Result conflict =
        app.runCli({"set", "Shop", "--if-unchanged", stamp, "--color", "green"});
    EXPECT_EQ(conflict.exitCode, 6);
    const QJsonObject record = QJsonDocument::fromJson(conflict.err).object();
    // The refusal on standard error carries the note as it is now, with the blue of the accepted
    // write and not the refused green.
    EXPECT_EQ(record.value("current").toObject().value("color").toString(), "blue");
    EXPECT_EQ(bytesOf("Shop.md"), before);
}

TEST_F(ChangingVerbsEndToEnd, TheRunningAppReceivesTheFocusUrl) {
    ASSERT_TRUE(app.start());
    // The focus command needs a running app, so the test waits for the startup line before sending
    // anything.
    ASSERT_TRUE(app.waitForLogLine(QRegularExpression("\\[app\\] Pinwhistle starting up")));
    ok({"new", "--title", "My Note"});
    const QJsonObject focus = ok({"focus", "My Note"});
    EXPECT_EQ(focus.value("sent").toString(), "pinwhistle://open?note=My%20Note");
    EXPECT_EQ(focus.value("app").toString(),
              QFileInfo(AppProcess::executablePath()).canonicalFilePath());
    // The log may show the blank either encoded or decoded, so the pattern takes both.
    EXPECT_TRUE(app.waitForLogLine(
        QRegularExpression("\\[app\\] URL received: pinwhistle://open\\?note=My(%20| )Note$")))
        << app.log().toStdString();

    // A second start with a URL ends with code 0, and the URL then appears in the log of the
    // instance already running.
    const AppProcess::Result second = app.runApp({"pinwhistle://tidy"});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_TRUE(
        app.waitForLogLine(QRegularExpression("\\[app\\] URL received: pinwhistle://tidy$")));
    EXPECT_EQ(app.stop(), 0);

    // With the app stopped, the same command that succeeded above must end with code 5.
    const AppProcess::Result gone = app.runCli({"focus", "My Note"});
    EXPECT_EQ(gone.exitCode, 5);
    EXPECT_EQ(QJsonDocument::fromJson(gone.err).object().value("error").toString(),
              "Pinwhistle is not running");
}

// Guarded writers started together with one fresh stamp: exactly one changes the note, every
// other is refused with the note's current record; fifty rounds.
TEST_F(ChangingVerbsEndToEnd, OfEightGuardedRacersWithOneStampExactlyOneWins) {
    constexpr int rounds = 50;
    const QStringList colours{"pink",   "blue",  "green", "purple",
                              "orange", "black", "white", "yellow"};
    const QString path = QDir(app.vaultPath()).filePath("Race.md");
    for (int round = 0; round < rounds; ++round) {
        // The note is written afresh in every round, so a round does not begin with the previous
        // winner's colour.
        QFile note(path);
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("---\ntitle: \"Race\"\ncreated: 2026-09-20T18:40:11Z\ncolor: white\n---\n\n"
                   "# Race\n");
        note.close();
        // The stamp is read once, after the note is closed, and handed to all eight racers.
        const QString stamp = ok({"show", "Race"}).value("modified").toString();
        std::vector<std::unique_ptr<QProcess>> racers;
        for (const QString& colour : colours) {
            auto racer = std::make_unique<QProcess>();
            racer->setProcessEnvironment(app.environment());
            racer->start(AppProcess::cliPath(),
                         {"set", "Race", "--if-unchanged", stamp, "--color", colour});
            racers.push_back(std::move(racer));
        }
        QStringList winners;
        int refused = 0;
        // Waits in starting order, not finishing order; the exit code alone decides whether a
        // racer won or was refused.
        for (std::size_t i = 0; i < racers.size(); ++i) {
            ASSERT_TRUE(racers[i]->waitForFinished(20000));
            const QByteArray err = racers[i]->readAllStandardError();
            if (racers[i]->exitCode() == 0) {
                winners << colours[int(i)];
                continue;
            }
            EXPECT_EQ(racers[i]->exitCode(), 6) << err.toStdString();
            EXPECT_TRUE(QJsonDocument::fromJson(err).object().contains("current"))
                << err.toStdString();
            ++refused;
        }
        // This has to stop the test on failure, because winners.front() below needs an entry.
        ASSERT_EQ(winners.size(), 1)
            << "round " << round << ": " << winners.join(' ').toStdString();
        EXPECT_EQ(refused, 7);
        // The file must hold the colour of the racer that reported success, so a refused racer
        // cannot have written last.
        EXPECT_TRUE(bytesOf("Race.md").contains("\ncolor: " + winners.front().toUtf8() + "\n"))
            << "round " << round;
    }
}

// Writers killed while they write leave their temporary file behind; the next write in the
// vault removes every one of them.
TEST_F(ChangingVerbsEndToEnd, WhatKilledWritersLeaveGoesWithTheNextWrite) {
    QFile big(QDir(app.vaultPath()).filePath("Big.md"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write("---\ntitle: \"Big\"\n---\n\n# Big\n");
    // With its line feed a line has 100 bytes, so 300000 of them make a note of about 30 MB, whose
    // writing lasts long enough to be caught.
    const QByteArray line(99, 'x');
    for (int i = 0; i < 300000; ++i)
        big.write(line + '\n');
    big.close();
    // Created before any writer is killed, so this write cannot clear away what the test is about
    // to leave behind.
    ok({"new", "--title", "Small"});
    const auto temporaries = [&] {
        return QDir(app.vaultPath()).entryList({".pinwhistle-*"}, QDir::Files | QDir::Hidden);
    };
    int killed = 0;
    // A writer may finish before it is caught, so there are up to ten attempts for three kills.
    for (int attempt = 0; attempt < 10 && killed < 3; ++attempt) {
        QProcess writer;
        writer.setProcessEnvironment(app.environment());
        writer.start(AppProcess::cliPath(), {"set", "Big", "--color", "blue"});
        ASSERT_TRUE(writer.waitForStarted(5000));
        // The process id in the name tells this writer's temporary file from one left by a writer
        // killed earlier.
        const QString mine = QStringLiteral(".pinwhistle-%1-").arg(writer.processId());
        for (int poll = 0; poll < 5000 && writer.state() == QProcess::Running; ++poll) {
            const QStringList now = temporaries();
            if (std::any_of(now.begin(), now.end(),
                            [&](const QString& name) { return name.startsWith(mine); })) {
                ::kill(pid_t(writer.processId()), SIGKILL);
                // SIGKILL cannot be caught, so the writer has no chance to remove its file itself.
                ++killed;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Waits for the writer to end before the next one starts or the leftovers are counted.
        writer.waitForFinished(10000);
    }
    ASSERT_GT(killed, 0) << "no writer was caught while it wrote";
    // Each writer removed what the one killed before it left; the last one's is still there.
    EXPECT_EQ(temporaries().size(), 1);
    // Writing a different note is enough to clear the leftover of Big.
    ok({"set", "Small", "--pin"});
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(' ').toStdString();
}

} // namespace
