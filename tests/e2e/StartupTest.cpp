#include "support/AppProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(StartupTest, StartsLogsAndStopsCleanlyOnSigterm) {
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
    EXPECT_EQ(app.stop(), 0) << app.errors().toStdString();
    EXPECT_TRUE(app.log().contains(QStringLiteral("[app] Pinwhistle shutting down")));
}

TEST(StartupTest, TheCommandLineNameSitsBesideTheApp) {
    const QFileInfo link(AppProcess::cliPath());
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(QFileInfo(link.symLinkTarget()).fileName(), "Pinwhistle");
}

} // namespace
