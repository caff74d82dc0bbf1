// The About box in the real app, opened from the tray: its music on a sound server of the
// test's own, the music button's choice in the settings file, and the licences it shows only
// where they are installed beside the app.
#include "AccessibleTree.h"
#include "ShellAppTest.h"
#include "TrayDriving.h"

#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

using namespace std::chrono_literals;
using namespace TrayDriving;

// Adds the tray and the accessibility tree to the shell fixture. A test makes its environment
// changes first, then opens About through the tray, finds widgets by name and role, and clicks
// where the tree says they are.
class AboutEndToEndTest : public ShellAppTest {
protected:
    // The base runs first because it provides the display and the app that prepare needs. When
    // there is no display, nothing is prepared. Calls to alsoSet belong after this, since prepare
    // sets its own environment change without carrying over an earlier one.
    void SetUp() override {
        ShellAppTest::SetUp();
        if (display)
            AccessibleTree::prepare(app, *display);
    }
    // Adds to the environment the app starts with.
    void alsoSet(const QString& name, const QString& value) {
        // The app object is given one change function, so the new one captures the old before
        // replacing it and runs it first. In the music test, prepare's accessibility variable is
        // set, then PULSE_SERVER. For a name set twice, the later value wins.
        app.setEnvironmentChange(
            [previous = app.environmentChange(), name, value](QProcessEnvironment& env) {
                if (previous)
                    previous(env);
                env.insert(name, value);
            });
    }
    // The app started beside a tray, and About chosen from the icon's menu.
    quint32 openAboutFromTheTray() {
        // The tray comes before the app, so there is one to hold the icon when the app starts.
        // emplace also drops a tray left from an earlier run in the same test.
        tray.emplace(*display);
        startApp();
        const std::optional<QRect> icon = waitForIcon(*display);
        EXPECT_TRUE(icon);
        // A function that returns a value cannot use the ASSERT macros, so failure is recorded by
        // EXPECT and reported as 0, which the tests turn into a fatal ASSERT_NE.
        if (!icon)
            return 0;
        return chooseFromMenu(*display, *icon, 5) ? theOneWindow(QStringLiteral("About Pinwhistle"))
                                                  : 0;
    }
    // The app's sound streams on the server: whether each is corked (paused).
    QList<bool> appStreams(const PrivateAudio& audio) {
        QProcess list;
        list.start(QStringLiteral("pactl"),
                   {QStringLiteral("--server=") + audio.server(), QStringLiteral("list"),
                    QStringLiteral("sink-inputs")});
        if (!list.waitForFinished(5000))
            return {};
        QList<bool> corked;
        // The closing quote is part of the pattern, so process 12 does not match a stream of
        // process 123.
        const QString owner =
            QStringLiteral("application.process.id = \"%1\"").arg(QString::number(app.pid()));
        // Each piece after a split describes one stream; whatever comes before the first header
        // has no owner line and drops out. One playing and one paused stream of the app give
        // {false, true}.
        for (const QString& stream : QString::fromUtf8(list.readAllStandardOutput())
                                         .split(QStringLiteral("Sink Input #"))) {
            if (stream.contains(owner))
                corked << stream.contains(QStringLiteral("Corked: yes"));
        }
        return corked;
    }

    // Optional, so that a test can drop it between two runs of the app and make another.
    std::optional<Tray> tray;
    // Declared in the derived fixture, so it is destroyed before the base's app, whose session bus
    // its destructor still calls.
    AccessibleTree tree{app};
};

TEST_F(AboutEndToEndTest, TheMusicPlaysWhileAboutIsOpenAndItsButtonStoresTheChoice) {
    PrivateAudio audio;
    if (!audio.isValid())
        GTEST_SKIP() << "no PulseAudio server could be started here";
    // Must be set before the app starts, or its sound would not go to the server that appStreams
    // lists.
    alsoSet(QStringLiteral("PULSE_SERVER"), audio.server());

    const quint32 about = openAboutFromTheTray();
    ASSERT_NE(about, 0u);
    // Equal only for exactly one stream that is not paused; no stream, two streams or a corked one
    // keep the wait going.
    EXPECT_TRUE(
        TestEnvironment::waitUntil([&] { return appStreams(audio) == QList<bool>{false}; }, 10s))
        << "the music plays while the box is open";

    const std::optional<AccessibleTree::Element> music =
        tree.waitFor(QStringLiteral("Music"), QStringLiteral("push button"));
    ASSERT_TRUE(music) << tree.names(QStringLiteral("About Pinwhistle")).join(u'|').toStdString();
    click(music->extents);
    EXPECT_TRUE(TestEnvironment::waitUntil(
        [&] { return app.setting(QStringLiteral("aboutMusicMuted")).toString() == "true"; }, 5s));
    EXPECT_TRUE(TestEnvironment::waitUntil(
        [&] {
            // Muting may either end the stream or leave it corked; both count as silence.
            const QList<bool> streams = appStreams(audio);
            return streams.isEmpty() || streams == QList<bool>{true};
        },
        5s))
        << "muted, nothing plays";
    // Uses the place found earlier, so the box must not have moved since the first click.
    click(music->extents);
    EXPECT_TRUE(TestEnvironment::waitUntil(
        [&] { return app.setting(QStringLiteral("aboutMusicMuted")).toString() == "false"; }, 5s));
    EXPECT_TRUE(
        TestEnvironment::waitUntil([&] { return appStreams(audio) == QList<bool>{false}; }, 10s))
        << "unmuted, it plays again";

    closeByWindowManager(about);
    EXPECT_TRUE(TestEnvironment::waitUntil([&] { return appStreams(audio).isEmpty(); }, 10s))
        << "the music ends with the box";
    EXPECT_EQ(app.stop(), 0);
}

TEST_F(AboutEndToEndTest, OnlyAnInstalledAppRevealsItsLicenses) {
    // In the build tree the licences are not where an installed app keeps them.
    ASSERT_NE(openAboutFromTheTray(), 0u);
    std::optional<AccessibleTree::Element> credits = tree.waitFor(
        QStringLiteral("[ credits / acknowledgments ]"), QStringLiteral("push button"));
    ASSERT_TRUE(credits) << tree.names(QStringLiteral("About Pinwhistle")).join(u'|').toStdString();
    click(credits->extents);
    // CLOSE on screen shows that the credits are up. Without this wait, the missing licence button
    // below could just mean that the click had not taken effect yet.
    ASSERT_TRUE(tree.waitFor(QStringLiteral("CLOSE"), QStringLiteral("push button")));
    EXPECT_FALSE(tree.names(QStringLiteral("About Pinwhistle")).contains("REVEAL LICENSES"));
    EXPECT_EQ(app.stop(), 0);
    tray.reset();

    // Installed as a package installs it, with an opener that records what it is asked to open.
    QTemporaryDir installed;
    QProcess install;
    install.start(QStringLiteral("cmake"),
                  {QStringLiteral("--install"), QStringLiteral(PW_BUILD_DIR),
                   QStringLiteral("--prefix"), installed.path()});
    // A timeout ends the condition before the exit code is read, so only a finished install can
    // pass.
    ASSERT_TRUE(install.waitForFinished(60000) && install.exitCode() == 0)
        << install.readAllStandardError().toStdString();
    app.setExecutable(QDir(installed.path()).filePath(QStringLiteral("bin/Pinwhistle")));
    const QString bin = QDir(installed.path()).filePath(QStringLiteral("opener"));
    const QString opened = QDir(installed.path()).filePath(QStringLiteral("opened.txt"));
    ASSERT_TRUE(QDir().mkpath(bin));
    // The script appends each argument as a line of its own. QString's arg replaces only the
    // numbered %1, so the %s meant for printf stays as it is.
    TestFiles::put(
        QDir(bin).filePath(QStringLiteral("xdg-open")),
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(opened).toUtf8());
    QFile::setPermissions(QDir(bin).filePath(QStringLiteral("xdg-open")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The opener's folder goes first, so its xdg-open is found before the system's; the rest of
    // the path stays for the other programs the app may need.
    alsoSet(QStringLiteral("PATH"), bin + u':' + qEnvironmentVariable("PATH"));

    ASSERT_NE(openAboutFromTheTray(), 0u);
    credits = tree.waitFor(QStringLiteral("[ credits / acknowledgments ]"),
                           QStringLiteral("push button"));
    ASSERT_TRUE(credits);
    click(credits->extents);
    const std::optional<AccessibleTree::Element> reveal =
        tree.waitFor(QStringLiteral("REVEAL LICENSES"), QStringLiteral("push button"));
    ASSERT_TRUE(reveal) << tree.names(QStringLiteral("About Pinwhistle")).join(u'|').toStdString();
    EXPECT_TRUE(display->screenshot(shotPath("e2e-about-installed.png")));
    click(reveal->extents);
    EXPECT_TRUE(TestEnvironment::waitUntil(
        [&] {
            // trimmed removes the newline the script adds. As the script appends, a second
            // argument or a second call would leave another line and the comparison would fail.
            return TestFiles::bytesOf(opened).trimmed() ==
                   QDir(installed.path())
                       .filePath(QStringLiteral("share/pinwhistle/Resources/Licenses"))
                       .toUtf8();
        },
        10s))
        << "the desktop is asked to open the licences' folder: "
        << TestFiles::bytesOf(opened).toStdString();
    EXPECT_EQ(app.stop(), 0);
}

} // namespace
