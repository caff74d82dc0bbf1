// Launch at login in the real app: the General tab's switch writes the desktop's autostart
// entry for the running executable, and takes it away again.
#include "AccessibleTree.h"
#include "ShellAppTest.h"

#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

using namespace std::chrono_literals;

// The test works the Settings window through its accessibility tree: it finds the switch's
// rectangle, clicks it, and reads the result from the autostart folder and the app's stored
// setting. The tree has to be prepared before the app starts, which is why SetUp does it and the
// test calls startApp later. Both effects are polled, as the app writes them in its own process.
class LaunchAtLoginEndToEndTest : public ShellAppTest {
protected:
    void SetUp() override {
        ShellAppTest::SetUp();
        if (display)
            AccessibleTree::prepare(app, *display);
    }
    // The switch in the row of that title: the row's one check box, level with the title.
    std::optional<QRect> switchOfRow(const QString& title) {
        const std::optional<AccessibleTree::Element> label =
            tree.waitFor(title, QStringLiteral("label"));
        if (!label)
            return std::nullopt;
        // The check box has no name of its own, so it is found by position: right of the title,
        // with the title's middle between its top and bottom. For a title whose middle is at y
        // 110, a box from 98 to 121 matches and one from 140 down belongs to another row.
        for (const AccessibleTree::Element& element : tree.showing()) {
            if (element.role == QLatin1String("check box") && element.name.isEmpty() &&
                element.extents.top() <= label->extents.center().y() &&
                label->extents.center().y() <= element.extents.bottom() &&
                element.extents.left() > label->extents.right())
                return element.extents;
        }
        return std::nullopt;
    }
    QString entryPath() const {
        return QDir(app.homePath())
            .filePath(QStringLiteral(".config/autostart/com.brindlemoss.Pinwhistle.desktop"));
    }

    AccessibleTree tree{app};
};

TEST_F(LaunchAtLoginEndToEndTest, TheGeneralTabsSwitchWritesAValidEntryForThisAppAndRemovesIt) {
    startApp();
    send(QStringLiteral("pinwhistle://preferences"));
    ASSERT_NE(theOneWindow(QStringLiteral("Settings")), 0u);
    const std::optional<QRect> launch = switchOfRow(QStringLiteral("Launch at login"));
    ASSERT_TRUE(launch) << tree.names(QStringLiteral("Settings")).join(u'|').toStdString();

    click(*launch);
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return QFileInfo::exists(entryPath()); }, 5s));
    EXPECT_TRUE(TestEnvironment::waitUntil(
        [&] { return app.setting(QStringLiteral("launchAtLogin")).toString() == "true"; }, 5s));
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {entryPath()});
    ASSERT_TRUE(validate.waitForFinished(10000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    const QByteArray entry = TestFiles::bytesOf(entryPath());
    // The path is compared with symbolic links resolved, and in quotes, which keep a path with
    // spaces as one argument.
    EXPECT_TRUE(entry.contains(
        "\nExec=\"" + QFileInfo(AppProcess::executablePath()).canonicalFilePath().toUtf8() +
        "\"\n"))
        << entry.toStdString();

    // The rectangle found earlier is used again, so the window must not have moved or scrolled
    // since.
    click(*launch);
    EXPECT_TRUE(TestEnvironment::waitUntil([&] { return !QFileInfo::exists(entryPath()); }, 5s))
        << "off takes the entry away";
    EXPECT_TRUE(TestEnvironment::waitUntil(
        [&] { return app.setting(QStringLiteral("launchAtLogin")).toString() == "false"; }, 5s));
    EXPECT_TRUE(QDir(QFileInfo(entryPath()).path()).isEmpty()) << "and nothing else";
    EXPECT_EQ(app.stop(), 0);
}

} // namespace
