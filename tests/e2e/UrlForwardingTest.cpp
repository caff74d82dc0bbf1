/*
 * Checks where a URL given on the command line ends up: in the app that is already running, or in
 * the started process itself when there is none. start() launches the long-lived app, runApp()
 * makes a further start that runs to its end, and the log of the first shows which URLs arrived.
 */
#include "support/AppProcess.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class UrlForwardingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip or a failed ASSERT in SetUp keeps the test body from running.
        if (!AppProcess::hasDisplay())
            GTEST_SKIP() << "needs an X display (scripts/test provides one)";
        ASSERT_FALSE(app.busAddress().isEmpty()) << "dbus-daemon did not start";
    }
    // googletest builds a new fixture for each test, so no log lines carry over from one to the
    // next.
    AppProcess app;
};

TEST_F(UrlForwardingTest, ASecondStartHandsItsUrlToTheRunningAppAndEnds) {
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(
        app.waitForLogLine(QRegularExpression(QStringLiteral("\\[app\\] Pinwhistle starting up"))));

    const AppProcess::Result second = app.runApp({QStringLiteral("pinwhistle://tidy")});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_FALSE(second.out.contains("starting up")) << "the second start must not launch";
    EXPECT_TRUE(app.waitForLogLine(
        QRegularExpression(QStringLiteral("\\[app\\] URL received: pinwhistle://tidy$"))))
        << app.log().toStdString();
    EXPECT_TRUE(app.isRunning());
    EXPECT_EQ(app.stop(), 0);
}

TEST_F(UrlForwardingTest, WithoutARunningAppTheStartHandlesItsOwnUrl) {
    ASSERT_TRUE(app.start({QStringLiteral("pinwhistle://open?note=Groceries")}));
    // The question mark is escaped, as it would otherwise make the n before it optional and the
    // literal URL would not match.
    EXPECT_TRUE(app.waitForLogLine(QRegularExpression(
        QStringLiteral("\\[app\\] URL received: pinwhistle://open\\?note=Groceries$"))))
        << app.log().toStdString();
    EXPECT_EQ(app.stop(), 0);
}

TEST_F(UrlForwardingTest, OtherSchemesAreIgnored) {
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForLogLine(QRegularExpression(QStringLiteral("starting up"))));
    EXPECT_EQ(app.runApp({QStringLiteral("pinwhistle:/x"), QStringLiteral("other://new")}).exitCode,
              0);
    // A line that must not appear cannot be waited for. This accepted URL is sent after the
    // ignored ones, so once it is in the log, an earlier one that had been let through would be
    // there too.
    const AppProcess::Result marker = app.runApp({QStringLiteral("pinwhistle://hide")});
    EXPECT_EQ(marker.exitCode, 0);
    ASSERT_TRUE(
        app.waitForLogLine(QRegularExpression(QStringLiteral("URL received: pinwhistle://hide"))));
    EXPECT_FALSE(app.log().contains(QStringLiteral("other://")));
    EXPECT_EQ(app.stop(), 0);
}

} // namespace
