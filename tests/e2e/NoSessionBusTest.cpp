/*
 * Runs the command line and the app itself where no D-Bus session bus can be found, and checks
 * that both carry on without one. SetUp() puts a recording launcher first on PATH and takes the
 * bus address out of the environment, so its steps must come before any process is started. Each
 * test then acts and ends by checking that the launcher's log was never created.
 */
#include "support/AppProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// No session bus: no address and no $XDG_RUNTIME_DIR/bus. libdbus would then start a bus of its
// own through X11 autolaunch, running `dbus-launch`, whose daemon outlives the command; here a
// recording `dbus-launch` stands first on PATH to show that nothing ever runs it.
class NoSessionBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!AppProcess::hasDisplay())
            GTEST_SKIP() << "needs an X display (scripts/test provides one)";
        const QString bin = QDir(app.rootPath()).filePath("bin");
        ASSERT_TRUE(QDir().mkpath(bin));
        QFile launcher(bin + "/dbus-launch");
        ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
        // The log's existence is the whole evidence, since echo creates it even when called
        // without arguments. The path stands in single quotes, so it must not contain one itself.
        launcher.write("#!/bin/sh\necho \"$@\" >> '" + QFile::encodeName(launches()) +
                       "'\nexit 1\n");
        // Closed before anything can run it: this flushes the script, and Linux refuses to execute
        // a file that is still open for writing.
        launcher.close();
        ASSERT_TRUE(launcher.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        app.setEnvironmentChange([bin](QProcessEnvironment& env) {
            env.remove("DBUS_SESSION_BUS_ADDRESS");
            env.insert("PATH", bin + ":" + env.value("PATH"));
        });
        ASSERT_FALSE(
            QFile::exists(QDir(app.environment().value("XDG_RUNTIME_DIR")).filePath("bus")));
    }

    QString launches() const { return QDir(app.rootPath()).filePath("dbus-launch.log"); }

    QJsonObject ok(const QStringList& words) {
        const AppProcess::Result run = app.runCli(words);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Output that is not a JSON object gives an empty object here, so the caller's comparisons
        // fail.
        return QJsonDocument::fromJson(run.out).object();
    }

    AppProcess app;
};

TEST_F(NoSessionBus, TheCommandLineTakesItForTheAppNotRunning) {
    EXPECT_EQ(ok({"new", "--title", "Shop", "--open"}).value("app").toString(), "not running");
    const QJsonObject set = ok({"set", "Shop", "--color", "blue"});
    EXPECT_EQ(set.value("app").toString(), "not running");
    EXPECT_TRUE(set.value("settled").toBool());
    EXPECT_EQ(set.value("taken").toObject(), (QJsonObject{{"color", true}}));
    // Not through ok(), because this command must fail and put its JSON on the error stream.
    const AppProcess::Result focus = app.runCli({"focus", "Shop"});
    EXPECT_EQ(focus.exitCode, 5);
    EXPECT_EQ(QJsonDocument::fromJson(focus.err).object().value("error").toString(),
              "Pinwhistle is not running");
    EXPECT_FALSE(QFile::exists(launches())) << "dbus-launch ran";
}

TEST_F(NoSessionBus, TheAppStartsWithoutItsBusFeaturesAndLaunchesNone) {
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForLogLine(QRegularExpression("\\[app\\] Pinwhistle starting up$")))
        << app.log().toStdString() << app.errors().toStdString();
    EXPECT_TRUE(app.log().contains("[app] No session bus: ")) << app.log().toStdString();
    EXPECT_EQ(app.stop(), 0) << app.errors().toStdString();
    // Checked after stop(), so the shutdown is covered as well.
    EXPECT_FALSE(QFile::exists(launches())) << "dbus-launch ran";
}

} // namespace
