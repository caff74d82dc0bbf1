#include "support/AppProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The real `pinwhistle` command line changing a temporary vault on a 1440 by 900 display.
class ChangingVerbsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!AppProcess::hasDisplay())
            GTEST_SKIP() << "needs an X display (scripts/test provides one)";
    }

    QJsonObject ok(const QStringList& words, const QByteArray& input = {}) {
        const AppProcess::Result run = app.runCli(words, input);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty());
        return QJsonDocument::fromJson(run.out).object();
    }

    QByteArray bytesOf(const QString& name) const {
        QFile file(QDir(app.vaultPath()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QStringList allNames() const {
        return QDir(app.vaultPath())
            .entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    AppProcess app;
};

TEST_F(ChangingVerbsEndToEnd, NewSetRemindCloseAndDeleteWriteTheExpectedFiles) {
    const QJsonObject created = ok({"new", "--title", "Shop"});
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
    EXPECT_TRUE(bytesOf("Plan.md").contains("\nposition_x: 40.0\nposition_y: 640.0\n"
                                            "size_width: 300.0\nsize_height: 200.0\n"));
    EXPECT_TRUE(bytesOf("Plan.md").endsWith("---\n\n# Plan\n\nsteps\n"));

    const QJsonObject set = ok({"set", "Shop", "--color", "blue", "--opacity", "0.5"});
    EXPECT_EQ(set.value("taken").toObject(), (QJsonObject{{"color", true}, {"opacity", true}}));
    EXPECT_TRUE(bytesOf("Shop.md").contains("\ncolor: blue\nopacity: 0.50\n"));

    ok({"remind", "Shop", "2026-09-30T16:00Z"});
    EXPECT_TRUE(bytesOf("Shop.md").contains("\nreminder: 2026-09-30T16:00:00Z\n"));
    const QJsonObject closed = ok({"close", "Shop"});
    EXPECT_EQ(closed.value("taken").toObject(), (QJsonObject{{"open", true}}));
    EXPECT_EQ(allNames(), (QStringList{"Plan.md", "Shop.md"})) << "a temporary file was left";

    const QJsonObject deleted = ok({"delete", "Shop"});
    EXPECT_EQ(deleted.value("deleted").toObject().value("body").toString(), "# Shop\n\n");
    const QString trashed = deleted.value("trashed").toString();
    EXPECT_EQ(trashed, app.homePath() + "/.local/share/Trash/files/Shop.md");
    EXPECT_TRUE(QFileInfo::exists(trashed));
    EXPECT_EQ(allNames(), QStringList{"Plan.md"});
}

// Runs that choose a name at the same moment never overwrite each other's file: each one that
// finds its name taken when it moves its file into place takes the next free name.
TEST_F(ChangingVerbsEndToEnd, NewNotesMadeAtOnceNeverReplaceEachOther) {
    constexpr int runs = 8;
    std::vector<std::unique_ptr<QProcess>> processes;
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
    for (const QString& name : allNames())
        bodies << QString::fromUtf8(bytesOf(name)).section("# Plan\n\n", 1);
    bodies.sort();
    EXPECT_EQ(bodies, (QStringList{"0", "1", "2", "3", "4", "5", "6", "7"}));
}

TEST_F(ChangingVerbsEndToEnd, TheGuardRefusesAStampTheFileHasMovedOnFrom) {
    ok({"new", "--title", "Shop"});
    const QString stamp = ok({"show", "Shop"}).value("modified").toString();
    ok({"set", "Shop", "--if-unchanged", stamp, "--color", "blue"});
    QFile file(QDir(app.vaultPath()).filePath("Shop.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(3),
                                 QFileDevice::FileModificationTime));
    file.close();
    const QByteArray before = bytesOf("Shop.md");
    const AppProcess::Result conflict =
        app.runCli({"set", "Shop", "--if-unchanged", stamp, "--color", "green"});
    EXPECT_EQ(conflict.exitCode, 6);
    const QJsonObject record = QJsonDocument::fromJson(conflict.err).object();
    EXPECT_EQ(record.value("current").toObject().value("color").toString(), "blue");
    EXPECT_EQ(bytesOf("Shop.md"), before);
}

TEST_F(ChangingVerbsEndToEnd, TheRunningAppReceivesTheFocusUrl) {
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForLogLine(QRegularExpression("\\[app\\] Pinwhistle starting up")));
    ok({"new", "--title", "My Note"});
    const QJsonObject focus = ok({"focus", "My Note"});
    EXPECT_EQ(focus.value("sent").toString(), "pinwhistle://open?note=My%20Note");
    EXPECT_EQ(focus.value("app").toString(),
              QFileInfo(AppProcess::executablePath()).canonicalFilePath());
    EXPECT_TRUE(app.waitForLogLine(
        QRegularExpression("\\[app\\] URL received: pinwhistle://open\\?note=My(%20| )Note$")))
        << app.log().toStdString();

    const AppProcess::Result second = app.runApp({"pinwhistle://tidy"});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_TRUE(
        app.waitForLogLine(QRegularExpression("\\[app\\] URL received: pinwhistle://tidy$")));
    EXPECT_EQ(app.stop(), 0);

    const AppProcess::Result gone = app.runCli({"focus", "My Note"});
    EXPECT_EQ(gone.exitCode, 5);
    EXPECT_EQ(QJsonDocument::fromJson(gone.err).object().value("error").toString(),
              "Pinwhistle is not running");
}

} // namespace
