/*
 * Runs the application as a separate process and judges it from outside, by its log, its exit code
 * and the files around it. The first suite follows one run from the startup line to the shutdown
 * line and checks the command-line link. The second installs the build into a temporary prefix,
 * starts the installed copy and expects it to find its sounds there.
 */
#include "support/AppProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(StartupTest, StartsLogsAndStopsCleanlyOnSigterm) {
    // GTEST_SKIP returns from the test body, so without a display no process is created at all.
    if (!AppProcess::hasDisplay())
        GTEST_SKIP() << "needs an X display (scripts/test provides one)";
    AppProcess app;
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForLogLine(QRegularExpression(QStringLiteral(
        "^\\[[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}\\] \\[app\\] Pinwhistle starting up$"))))
        << app.log().toStdString() << app.errors().toStdString();
    EXPECT_TRUE(app.waitForLogLine(
        QRegularExpression(QStringLiteral("\\[resource\\] sound files: alarm=true click=true"))))
        << app.log().toStdString();

    const QString shot =
        QDir(QStringLiteral(PW_BUILD_DIR)).filePath(QStringLiteral("e2e-startup.png"));
    EXPECT_TRUE(app.screenshot(shot));
    // The exit code is taken before the log is searched, because the shutdown line can only appear
    // once the app has been told to stop.
    EXPECT_EQ(app.stop(), 0) << app.errors().toStdString();
    EXPECT_TRUE(app.log().contains(QStringLiteral("[app] Pinwhistle shutting down")));
}

TEST(StartupTest, TheCommandLineNameSitsBesideTheApp) {
    const QFileInfo link(AppProcess::cliPath());
    EXPECT_TRUE(link.isSymLink());
    // symLinkTarget() gives an absolute path, so only its last part is compared.
    EXPECT_EQ(QFileInfo(link.symLinkTarget()).fileName(), "Pinwhistle");
}

} // namespace

namespace {

TEST(InstallTest, TheInstalledAppFindsItsResourcesInTheMainBundle) {
    if (!AppProcess::hasDisplay())
        GTEST_SKIP() << "needs an X display (scripts/test provides one)";
    // Declared before `app`, so the installed tree is removed only after the process running from
    // it has been dealt with.
    QTemporaryDir prefix;
    QProcess install;
    install.start(QStringLiteral("cmake"),
                  {QStringLiteral("--install"), QStringLiteral(PW_BUILD_DIR),
                   QStringLiteral("--prefix"), prefix.path()});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QDir root(prefix.path());
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("bin/pinwhistle"))).isSymLink());
    EXPECT_TRUE(
        QFileInfo(root.filePath(QStringLiteral("share/pinwhistle/Resources/alarm.wav"))).isFile());
    const QString desktop =
        root.filePath(QStringLiteral("share/applications/com.brindlemoss.Pinwhistle.desktop"));
    QFile entry(desktop);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    // These two keys let a desktop hand a pinwhistle: link to the app: the first names the scheme,
    // and %u marks where the single URL is put.
    EXPECT_TRUE(text.contains("MimeType=x-scheme-handler/pinwhistle;"));
    EXPECT_TRUE(text.contains("Exec=Pinwhistle %u"));

    // The variable is set only around start() and removed before the first assertion, so a failed
    // start cannot leave it behind for later tests in this process.
    qputenv("PW_APP", root.filePath(QStringLiteral("bin/Pinwhistle")).toUtf8());
    AppProcess app;
    const bool started = app.start();
    qunsetenv("PW_APP");
    ASSERT_TRUE(started);
    ASSERT_TRUE(app.waitForLogLine(
        QRegularExpression(QStringLiteral("sound files: alarm=true click=true"))))
        << app.log().toStdString();
    // The sounds could also be reported as present after a fallback, so the log must not mention
    // one either.
    EXPECT_FALSE(app.log().contains(QStringLiteral("fell back"))) << app.log().toStdString();
    EXPECT_EQ(app.stop(), 0);
}

} // namespace
