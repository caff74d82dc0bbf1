#include "platform/FileSystem.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    static void put(const QString& path, const QByteArray& bytes) { TestFiles::put(path, bytes); }
    static QByteArray bytesOf(const QString& path) { return TestFiles::bytesOf(path); }
    static void setModified(const QString& path, const timespec& when) {
        const timespec times[2] = {when, when};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }

    QTemporaryDir m_dir;
};

TEST_F(FileSystemTest, MoveNoReplaceMovesToAFreeName) {
    put(path("a.md"), "a");
    const FileResult moved = FileSystem::moveNoReplace(path("a.md"), path("b.md"));
    ASSERT_TRUE(moved.ok) << moved.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("a.md")));
    EXPECT_EQ(bytesOf(path("b.md")), "a");
}

TEST_F(FileSystemTest, MoveNoReplaceNeverReplacesAndKeepsBothFiles) {
    put(path("a.md"), "a");
    put(path("b.md"), "b");
    ASSERT_TRUE(QFile::link(path("nowhere"), path("c.md")));
    for (const QString& target : {QStringLiteral("b.md"), QStringLiteral("c.md")}) {
        const FileResult moved = FileSystem::moveNoReplace(path("a.md"), path(target));
        EXPECT_FALSE(moved.ok);
        EXPECT_EQ(moved.errorCode, EEXIST);
        EXPECT_TRUE(moved.error.contains(QStringLiteral("a.md")));
    }
    EXPECT_EQ(bytesOf(path("a.md")), "a");
    EXPECT_EQ(bytesOf(path("b.md")), "b");
    EXPECT_TRUE(QFileInfo(path("c.md")).isSymLink());
}

TEST_F(FileSystemTest, MoveNoReplaceAcrossFileSystemsCopiesAndKeepsTheDate) {
    QTemporaryDir other(QStringLiteral("/dev/shm/pw-move-XXXXXX"));
    struct stat here {
    }, there{};
    if (!other.isValid() || ::stat(QFile::encodeName(m_dir.path()).constData(), &here) != 0 ||
        ::stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to move across";
    put(path("a.md"), "across");
    setModified(path("a.md"), timespec{1'700'000'000, 0});
    const QString target = other.filePath(QStringLiteral("a.md"));
    const FileResult moved = FileSystem::moveNoReplace(path("a.md"), target);
    ASSERT_TRUE(moved.ok) << moved.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("a.md")));
    EXPECT_EQ(bytesOf(target), "across");
    EXPECT_EQ(FileSystem::status(target).stamp.modifiedNs, 1'700'000'000LL * 1'000'000'000);
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.md"});

    put(path("a.md"), "second");
    EXPECT_FALSE(FileSystem::moveNoReplace(path("a.md"), target).ok);
    EXPECT_EQ(bytesOf(target), "across");
    EXPECT_EQ(bytesOf(path("a.md")), "second");
}

TEST_F(FileSystemTest, StatusSeesLinksOnlyWhenAskedNotToFollow) {
    put(path("real.md"), "x");
    ASSERT_TRUE(QFile::link(path("real.md"), path("link.md")));
    ASSERT_TRUE(QFile::link(path("gone.md"), path("dangling.md")));
    EXPECT_EQ(FileSystem::status(path("link.md")).kind, FileKind::regular);
    EXPECT_EQ(FileSystem::status(path("link.md"), FileSystem::Links::noFollow).kind,
              FileKind::symlink);
    EXPECT_FALSE(FileSystem::status(path("dangling.md")).exists());
    EXPECT_TRUE(FileSystem::itemExists(path("dangling.md")));
    EXPECT_FALSE(FileSystem::itemExists(path("gone.md")));
    EXPECT_EQ(FileSystem::status(m_dir.path()).kind, FileKind::directory);
}

TEST_F(FileSystemTest, AStampChangesWithAReplaceEvenAtTheSameTime) {
    put(path("a.md"), "first");
    const timespec when{1'700'000'000, 5};
    setModified(path("a.md"), when);
    const FileStamp before = FileSystem::status(path("a.md")).stamp;
    EXPECT_EQ(before.modifiedNs, 1'700'000'000LL * 1'000'000'000 + 5);

    // Same date and same size, but a new file renamed over the name.
    put(path("b.md"), "other");
    setModified(path("b.md"), when);
    ASSERT_EQ(::rename(QFile::encodeName(path("b.md")).constData(),
                       QFile::encodeName(path("a.md")).constData()),
              0);
    EXPECT_NE(FileSystem::status(path("a.md")).stamp, before);
    EXPECT_TRUE(FileSystem::status(path("missing.md")).stamp.isDistantPast());
}

TEST_F(FileSystemTest, ReadFileGivesBytesAndStatusAndRefusesFolders) {
    put(path("a.md"), "body");
    const auto read = FileSystem::readFile(path("a.md"));
    ASSERT_TRUE(read.result.ok);
    EXPECT_EQ(read.bytes, "body");
    EXPECT_EQ(read.status.stamp, FileSystem::status(path("a.md")).stamp);
    ASSERT_TRUE(read.status.modificationDate.has_value());

    EXPECT_FALSE(FileSystem::readFile(m_dir.path()).result.ok);
    const auto missing = FileSystem::readFile(path("missing.md"));
    EXPECT_FALSE(missing.result.ok);
    EXPECT_EQ(missing.result.errorCode, ENOENT);
}

TEST_F(FileSystemTest, AnOpenFolderReadsAndStatsItsEntries) {
    put(path("a.md"), "body");
    ASSERT_TRUE(QFile::link(path("gone.md"), path("dangling.md")));
    const FileSystem::Folder folder(m_dir.path());
    ASSERT_TRUE(folder.isOpen());
    const auto read = folder.readFile(QStringLiteral("a.md"));
    ASSERT_TRUE(read.result.ok);
    EXPECT_EQ(read.bytes, "body");
    EXPECT_EQ(read.status.stamp, FileSystem::status(path("a.md")).stamp);
    EXPECT_EQ(folder.status(QStringLiteral("a.md")).stamp, read.status.stamp);
    EXPECT_EQ(folder.status(QStringLiteral("dangling.md"), FileSystem::Links::noFollow).kind,
              FileKind::symlink);
    EXPECT_EQ(folder.readFile(QStringLiteral("missing.md")).result.errorCode, ENOENT);

    const FileSystem::Folder missing(path("nowhere"));
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.openResult().errorCode, ENOENT);
    EXPECT_FALSE(missing.readFile(QStringLiteral("a.md")).result.ok);
    EXPECT_FALSE(missing.status(QStringLiteral("a.md")).exists());
}

TEST_F(FileSystemTest, ListFolderGivesEveryEntryAndFailsForAFile) {
    put(path("a.md"), "a");
    put(path(".hidden"), "h");
    ASSERT_TRUE(QDir().mkpath(path("sub")));
    auto listing = FileSystem::listFolder(m_dir.path());
    ASSERT_TRUE(listing.result.ok);
    QStringList names(listing.names.begin(), listing.names.end());
    names.sort();
    EXPECT_EQ(names, (QStringList{".hidden", "a.md", "sub"}));

    const auto failed = FileSystem::listFolder(path("a.md"));
    EXPECT_FALSE(failed.result.ok);
    EXPECT_EQ(failed.result.errorCode, ENOTDIR);
}

} // namespace
