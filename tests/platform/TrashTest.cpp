/*
 * Drives Trash against a real folder tree: each fixture test writes a file or link in a temporary
 * vault, moves it and checks the result on disk. The returned trashPath carries a test from one
 * step to the next: infoFileFor turns it into the path of the matching .trashinfo file, and
 * restore takes it together with the place to return to. Failures are expected as values, with ok
 * false and an error text or code. The Trash lies under the user's generic data folder, outside
 * the vault, so it is shared by the tests here.
 */
#include "platform/Trash.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

class TrashTest : public ::testing::Test {
protected:
    // The vault is a subfolder, so a test can also put files beside it in the same temporary
    // directory. A failed assertion here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(vault())); }

    QString vault() const { return m_dir.path() + QStringLiteral("/vault"); }
    QString inVault(const QString& name) const { return vault() + QLatin1Char('/') + name; }
    // Asks for the location at each call, so the answer follows the environment of the moment.
    static QString trashFolder() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/Trash");
    }
    static void put(const QString& path, const QByteArray& bytes) { TestFiles::put(path, bytes); }
    static QByteArray bytesOf(const QString& path) { return TestFiles::bytesOf(path); }

    // Fresh for each test and deleted with the fixture. What went to the Trash is not in it and
    // can outlast the test, so find a trashed file by the returned trashPath, not by a guessed
    // name.
    QTemporaryDir m_dir;
};

TEST_F(TrashTest, AFileGoesToTheUsersTrashWithItsInfo) {
    // The space and the ü are there for the escaping checked below.
    const QString name = QStringLiteral("Trip plan ü.md");
    put(inVault(name), "trip");
    const Trash::MoveResult moved = Trash::moveToTrash(inVault(name));
    ASSERT_TRUE(moved.result.ok) << moved.result.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(inVault(name)));
    EXPECT_EQ(QFileInfo(moved.trashPath).path(), trashFolder() + QStringLiteral("/files"));
    EXPECT_EQ(bytesOf(moved.trashPath), "trip");

    const QString info = Trash::infoFileFor(moved.trashPath);
    EXPECT_EQ(QFileInfo(info).path(), trashFolder() + QStringLiteral("/info"));
    const QByteArray text = bytesOf(info);
    EXPECT_TRUE(text.startsWith("[Trash Info]\n")) << text.toStdString();
    // The original path is escaped as in a URL.
    const QByteArray escapedPath = QUrl::toPercentEncoding(inVault(name), "/");
    // Checks the expectation itself first: a space becomes %20, and ü, two bytes in UTF-8, becomes
    // %C3%BC. The slash is excluded from escaping, so the folders stay separated.
    EXPECT_TRUE(escapedPath.contains("Trip%20plan%20%C3%BC.md"));
    EXPECT_TRUE(text.contains("\nPath=" + escapedPath + "\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nDeletionDate=")) << text.toStdString();
}

TEST_F(TrashTest, AMissingDataFolderIsCreatedNotTheWorkingDirectoryUsed) {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // This removes the whole generic data folder, not just the Trash in it, so the tests must run
    // with that location pointing somewhere disposable.
    ASSERT_TRUE(QDir(dataHome).removeRecursively());
    QTemporaryDir cwd;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    put(inVault(QStringLiteral("a.md")), "a");
    const Trash::MoveResult moved = Trash::moveToTrash(inVault(QStringLiteral("a.md")));
    // Goes back before the assertions: a failed ASSERT leaves the test at once, and the process
    // would be left standing in a folder that cwd deletes.
    QDir::setCurrent(previous);
    ASSERT_TRUE(moved.result.ok) << moved.result.error.toStdString();
    EXPECT_TRUE(moved.trashPath.startsWith(dataHome + QStringLiteral("/Trash/files/")));
    // A relative path, as an empty data location would give, would have left a Trash folder here.
    EXPECT_TRUE(QDir(cwd.path()).isEmpty());
}

TEST_F(TrashTest, ALinkIsTrashedItselfAndWhatItNamesStays) {
    const QString target = m_dir.path() + QStringLiteral("/elsewhere.md");
    put(target, "kept");
    // The target lies outside the vault and must keep its bytes. Following the link would move the
    // target instead and leave no link in the Trash.
    ASSERT_TRUE(QFile::link(target, inVault(QStringLiteral("link.md"))));
    const Trash::MoveResult moved = Trash::moveToTrash(inVault(QStringLiteral("link.md")));
    ASSERT_TRUE(moved.result.ok) << moved.result.error.toStdString();
    EXPECT_TRUE(QFileInfo(moved.trashPath).isSymLink());
    EXPECT_EQ(bytesOf(target), "kept");
}

TEST_F(TrashTest, RestoreBringsTheFileBackAndRemovesItsInfo) {
    put(inVault(QStringLiteral("b.md")), "b");
    const Trash::MoveResult moved = Trash::moveToTrash(inVault(QStringLiteral("b.md")));
    ASSERT_TRUE(moved.result.ok);
    const QString info = Trash::infoFileFor(moved.trashPath);
    ASSERT_TRUE(QFileInfo::exists(info));

    const FileResult restored = Trash::restore(moved.trashPath, inVault(QStringLiteral("b.md")));
    ASSERT_TRUE(restored.ok) << restored.error.toStdString();
    EXPECT_EQ(bytesOf(inVault(QStringLiteral("b.md"))), "b");
    EXPECT_FALSE(QFileInfo::exists(moved.trashPath));
    EXPECT_FALSE(QFileInfo::exists(info));
}

TEST_F(TrashTest, RestoreOntoATakenNameFailsAndKeepsBoth) {
    put(inVault(QStringLiteral("c.md")), "old");
    const Trash::MoveResult moved = Trash::moveToTrash(inVault(QStringLiteral("c.md")));
    ASSERT_TRUE(moved.result.ok);
    // The name is taken again between trashing and restoring, as when a new note gets the old
    // one's name.
    put(inVault(QStringLiteral("c.md")), "new");

    const FileResult restored = Trash::restore(moved.trashPath, inVault(QStringLiteral("c.md")));
    EXPECT_FALSE(restored.ok);
    // The caller can tell a taken name from other failures by this code. Nothing has moved, and
    // the info file is still there, so a restore to another name remains possible.
    EXPECT_EQ(restored.errorCode, EEXIST);
    EXPECT_EQ(bytesOf(inVault(QStringLiteral("c.md"))), "new");
    EXPECT_EQ(bytesOf(moved.trashPath), "old");
    EXPECT_TRUE(QFileInfo::exists(Trash::infoFileFor(moved.trashPath)));
}

TEST_F(TrashTest, TrashingWhatIsNotThereFails) {
    const Trash::MoveResult moved = Trash::moveToTrash(inVault(QStringLiteral("none.md")));
    EXPECT_FALSE(moved.result.ok);
    EXPECT_TRUE(moved.trashPath.isEmpty());
    // The error names the file, so it can be shown as it is.
    EXPECT_TRUE(moved.result.error.contains(QStringLiteral("none.md")));
}

// The info path is worked out from the text of the path: files becomes info and .trashinfo is
// appended. Any path without that folder layout gives an empty string.
TEST(TrashInfoFileTest, OnlyItemsInAFilesFolderHaveOne) {
    EXPECT_EQ(Trash::infoFileFor(QStringLiteral("/h/.local/share/Trash/files/a.md")),
              "/h/.local/share/Trash/info/a.md.trashinfo");
    EXPECT_EQ(Trash::infoFileFor(QStringLiteral("/h/notes/a.md")), "");
}

// A name with no room left for ".trashinfo" still goes to the Trash, under a shorter name whose
// info keeps the original path, and comes back from there.
TEST_F(TrashTest, ANoteWithA250ByteNameGoesToTheTrashAndBack) {
    // Each ü takes two bytes, so 123 of them make 246, and "-.md" adds 4. With the 10 bytes of
    // ".trashinfo" the info file's name would need 260, over the usual limit of 255.
    const QString name = QString(123, QChar(0x00FC)) + QStringLiteral("-.md"); // 250 bytes
    ASSERT_EQ(QFile::encodeName(name).size(), 250);
    for (int round = 0; round < 2; ++round) { // the second finds the first's name taken
        put(inVault(name), "long");
        const Trash::MoveResult moved = Trash::moveToTrash(inVault(name));
        ASSERT_TRUE(moved.result.ok) << moved.result.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(inVault(name)));
        EXPECT_EQ(QFileInfo(moved.trashPath).path(), trashFolder() + QStringLiteral("/files"));
        EXPECT_TRUE(moved.trashPath.endsWith(QStringLiteral(".md")));
        EXPECT_EQ(bytesOf(moved.trashPath), "long");
        const QByteArray text = bytesOf(Trash::infoFileFor(moved.trashPath));
        EXPECT_TRUE(
            text.startsWith("[Trash Info]\nPath=" + QUrl::toPercentEncoding(inVault(name), "/") +
                            "\nDeletionDate="))
            << text.toStdString();
        // The first round's file is left in the Trash so that the second has to find another short
        // name. Restoring needs the full original path from the caller, as the trashed name no
        // longer holds it.
        if (round == 1) {
            ASSERT_TRUE(Trash::restore(moved.trashPath, inVault(name)).ok);
            EXPECT_EQ(bytesOf(inVault(name)), "long");
            EXPECT_FALSE(QFileInfo::exists(Trash::infoFileFor(moved.trashPath)));
        }
    }
}

} // namespace
