/*
 * Checks the text of the autostart entry and what apply() does with the file on disk. The first
 * two tests only need entryText(), the second handing its output to an outside validator. The last
 * one works at the real entry path, so it expects XDG_CONFIG_HOME to be set: it replaces, then
 * removes, the entry in the autostart folder below it.
 */
#include "settings/LaunchAtLogin.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(LaunchAtLoginTest, TheExecutableIsQuotedAndEscapedForTheDesktopEntry) {
    const QByteArray plain = LaunchAtLogin::entryText(QStringLiteral("/opt/pw/bin/Pinwhistle"));
    EXPECT_TRUE(plain.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(plain.contains("\nType=Application\n"));
    EXPECT_TRUE(plain.contains("\nName=Pinwhistle\n"));
    EXPECT_TRUE(plain.contains("\nExec=\"/opt/pw/bin/Pinwhistle\"\n"));
    // Spaces stay inside the quotes; ", `, $ and \ are escaped, then the backslashes doubled
    // for the string value; % is doubled.
    const QByteArray odd = LaunchAtLogin::entryText(
        QString::fromUtf8("/home/a b/\"q\"/$x/`c`/back\\slash/100%/Pinwhistle"));
    // The raw literal shows the bytes as they stand in the file. One quote becomes \" and then
    // \\", and one backslash becomes two and then four.
    EXPECT_TRUE(
        odd.contains(R"(Exec="/home/a b/\\"q\\"/\\$x/\\`c\\`/back\\\\slash/100%%/Pinwhistle")"))
        << odd.toStdString();
}

TEST(LaunchAtLoginTest, TheEntryPassesTheDesktopFileValidator) {
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    QTemporaryDir dir;
    for (const QString& exe : {QStringLiteral("/usr/bin/Pinwhistle"),
                               QString::fromUtf8("/home/a b/\"q\"/$x/100%/Pinwhistle")}) {
        // Both passes use the same path, and the validator looks at the extension as well as the
        // content.
        const QString path = dir.filePath(LaunchAtLogin::entryName);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(LaunchAtLogin::entryText(exe));
        // Closing flushes the text, so the separate validator process reads a whole entry.
        file.close();
        QProcess run;
        run.start(validator, {path});
        // False on a timeout or a failed start, so the exit code below belongs to a finished run.
        ASSERT_TRUE(run.waitForFinished(10000));
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardOutput().toStdString()
                                     << run.readAllStandardError().toStdString();
    }
}

TEST(LaunchAtLoginTest, TheEntryIsWrittenAtomicallyAndReplacesALinkWithoutFollowingIt) {
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("target"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    QDir().mkpath(LaunchAtLogin::autostartFolder());
    // QFile::link() does not overwrite, so an entry left here would make the link fail.
    QFile::remove(LaunchAtLogin::entryPath());
    ASSERT_TRUE(QFile::link(target, LaunchAtLogin::entryPath()));
    // Writing through the link would overwrite "keep" in the target.
    ASSERT_TRUE(LaunchAtLogin::apply(true, QStringLiteral("/usr/bin/Pinwhistle")).ok);
    QFile target2(target);
    ASSERT_TRUE(target2.open(QIODevice::ReadOnly));
    EXPECT_EQ(target2.readAll(), "keep");
    EXPECT_FALSE(QFileInfo(LaunchAtLogin::entryPath()).isSymLink());
    ASSERT_TRUE(LaunchAtLogin::apply(false).ok);
    EXPECT_FALSE(QFileInfo::exists(LaunchAtLogin::entryPath()));
    EXPECT_TRUE(LaunchAtLogin::apply(false).ok) << "already off";
    EXPECT_EQ(LaunchAtLogin::autostartFolder(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart"));
}

} // namespace
