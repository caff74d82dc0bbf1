/*
 * Exercises the file operations beneath the notes: moves that refuse to replace, status and
 * stamps, reading bytes and strict UTF-8 text, listing folders, and folder locks. Each test works
 * in a temporary directory of its own and compares results with errno values and with the disk.
 * Paths are used both whole and relative to an opened folder, and the two ways must agree. The
 * lock tests use a second lock in the same process and then another process as rival holder.
 */
#include "platform/FileSystem.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    static void put(const QString& path, const QByteArray& bytes) { TestFiles::put(path, bytes); }
    static QByteArray bytesOf(const QString& path) { return TestFiles::bytesOf(path); }
    // Sets both times to a fixed moment, so that tests can compare exact nanoseconds instead of
    // depending on when they run.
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

// c.md is a link to nothing, yet its name is taken, so moving there must fail with EEXIST just as
// for the real file. The source stays in place after both refusals, and the error names it.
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
    // /dev/shm is normally a memory file system of its own on Linux, which makes it a handy second
    // device.
    QTemporaryDir other(QStringLiteral("/dev/shm/pw-move-XXXXXX"));
    struct stat here {
    }, there{};
    // A rename cannot cross devices, so the copying path is reached only if the two st_dev numbers
    // differ. Otherwise the test is skipped, since an ordinary rename would prove nothing about
    // it.
    if (!other.isValid() || ::stat(QFile::encodeName(m_dir.path()).constData(), &here) != 0 ||
        ::stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to move across";
    put(path("a.md"), "across");
    // A date well in the past tells a kept date from that of a fresh copy.
    setModified(path("a.md"), timespec{1'700'000'000, 0});
    const QString target = other.filePath(QStringLiteral("a.md"));
    const FileResult moved = FileSystem::moveNoReplace(path("a.md"), target);
    ASSERT_TRUE(moved.ok) << moved.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("a.md")));
    EXPECT_EQ(bytesOf(target), "across");
    EXPECT_EQ(FileSystem::status(target).stamp.modifiedNs, 1'700'000'000LL * 1'000'000'000);
    // Hidden files are listed as well, so a temporary copy left in the target folder would show
    // up.
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.md"});

    // Refusing to replace must hold for the copying path too, and the source may not be deleted
    // when the copy was refused.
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
    // Following a dangling link finds nothing, while itemExists looks at the name itself. Code
    // that wants to know whether a name is free needs the second answer.
    EXPECT_FALSE(FileSystem::status(path("dangling.md")).exists());
    EXPECT_TRUE(FileSystem::itemExists(path("dangling.md")));
    EXPECT_FALSE(FileSystem::itemExists(path("gone.md")));
    EXPECT_EQ(FileSystem::status(m_dir.path()).kind, FileKind::directory);
}

TEST_F(FileSystemTest, AStampChangesWithAReplaceEvenAtTheSameTime) {
    put(path("a.md"), "first");
    // The 5 ns show that the stamp keeps full nanoseconds: 1'700'000'000 s become
    // 1'700'000'000'000'000'005 ns, which needs 64 bits.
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
    // Both versions have five bytes and the same date, so those two values alone could not tell
    // them apart; the stamp must also depend on the file itself.
    EXPECT_NE(FileSystem::status(path("a.md")).stamp, before);
    // A missing file has a stamp as well, the distant past, so it can be compared like any other.
    EXPECT_TRUE(FileSystem::status(path("missing.md")).stamp.isDistantPast());
}

// The status that comes with the bytes must match a separate status call, so a caller can keep its
// stamp as that of the version it read.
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
    // Names given to this object are entries of the opened folder, not whole paths.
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

    // Opening a missing folder does not throw: the object keeps the errno, and later reads and
    // status calls on it report failure.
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
    // A directory listing comes in no promised order, so the names are sorted before comparing.
    // The expected list also shows that the dot entries are left out.
    QStringList names(listing.names.begin(), listing.names.end());
    names.sort();
    EXPECT_EQ(names, (QStringList{".hidden", "a.md", "sub"}));

    const auto failed = FileSystem::listFolder(path("a.md"));
    EXPECT_FALSE(failed.result.ok);
    EXPECT_EQ(failed.result.errorCode, ENOTDIR);
}

// Each kind of special file is refused at once, named in words; none of them makes a read wait.
TEST_F(FileSystemTest, ReadsRefuseSpecialFilesWithoutWaiting) {
    // An ordinary open of a pipe for reading blocks until somebody opens it for writing, and here
    // nobody does. A read that did not guard against this would hang the test.
    TestFiles::makeFifo(path("pipe.md"));
    TestFiles::makeSocket(path("socket.md"));
    ASSERT_TRUE(QFile::link(path("pipe.md"), path("link.md")));
    const struct {
        const char* name;
        FileKind kind;
        const char* words;
    } rows[] = {
        {"pipe.md", FileKind::fifo, "a named pipe"},
        {"socket.md", FileKind::socket, "a socket"},
        {"link.md", FileKind::fifo, "a named pipe"},
        {".", FileKind::directory, "a folder"},
    };
    // Reads through the folder object and by whole path are both tried. The dot row names the
    // folder itself, and the link row must report the kind of its target, not of the link.
    const FileSystem::Folder folder(m_dir.path());
    for (const auto& row : rows) {
        const QString name = QString::fromUtf8(row.name);
        const auto text = folder.readText(name);
        EXPECT_FALSE(text.result.ok) << row.name;
        // The kind is filled in although the read failed, so callers can tell why it was refused.
        EXPECT_EQ(text.status.kind, row.kind) << row.name;
        EXPECT_TRUE(text.result.error.contains(QString::fromUtf8(row.words))) << row.name;
        EXPECT_FALSE(FileSystem::readFile(path(name)).result.ok) << row.name;
        EXPECT_FALSE(FileSystem::readText(path(name)).result.ok) << row.name;
    }
    EXPECT_EQ(folder.readText(QStringLiteral(".")).result.errorCode, EISDIR);
}

TEST_F(FileSystemTest, ReadTextDecodesStrictUtf8AcrossThePiecesItReads) {
    // Multi-byte characters around every boundary of the 256 KiB pieces the file is read in.
    const QByteArray euro = "\xe2\x82\xac";
    QByteArray bytes = "\xef\xbb\xbf"; // a leading byte-order mark is dropped...
    QString expected;
    // Each round is 2 + 3 + 4 = 9 bytes after the 3-byte mark. The cut at 262144 falls two bytes
    // into the four-byte character, the one at 524288 three bytes into it. The loop ends at
    // exactly 3 << 18 = 786432 bytes, so the later U+FEFF opens a new piece and must not be taken
    // for a leading mark.
    while (bytes.size() < (3 << 18)) {
        bytes += "ab" + euro + "\xf0\x9f\x98\x80";
        expected += QStringLiteral("ab\u20ac\U0001F600");
    }
    bytes += "\xef\xbb\xbf"; // ...but a U+FEFF later on is text
    expected += QChar(0xFEFF);
    put(path("a.md"), bytes);
    const auto read = FileSystem::readText(path("a.md"));
    ASSERT_TRUE(read.result.ok) << read.result.error.toStdString();
    EXPECT_EQ(read.text, expected);
    EXPECT_EQ(read.status.stamp, FileSystem::status(path("a.md")).stamp);

    // Plain ASCII up to where the second piece begins, which then opens with U+FEFF.
    put(path("b.md"), QByteArray(qsizetype(1) << 18, 'x') + "\xef\xbb\xbf"
                                                            "end");
    EXPECT_EQ(FileSystem::readText(path("b.md")).text,
              QString(qsizetype(1) << 18, u'x') + QChar(0xFEFF) + QStringLiteral("end"));
}

TEST_F(FileSystemTest, ReadTextRefusesMalformedAndCutOffSequences) {
    // The cases are a byte that UTF-8 never uses, a three-byte character cut after two bytes, an
    // overlong slash, and a lead byte after 300000 good ones. That last one lies past the first
    // 262144 bytes, so the error is met after a whole piece was decoded.
    for (const QByteArray& bytes :
         {QByteArray("ok \xff no"), QByteArray("ends inside \xe2\x82"),
          QByteArray("\xc0\xaf overlong"), QByteArray(300000, 'a') + "\xe2"}) {
        put(path("bad.md"), bytes);
        const auto read = FileSystem::readText(path("bad.md"));
        EXPECT_FALSE(read.result.ok) << bytes.left(20).toStdString();
        EXPECT_EQ(read.result.errorCode, EILSEQ);
        EXPECT_TRUE(read.result.error.contains(QStringLiteral("not valid UTF-8")));
        // Text decoded before the error must be thrown away; otherwise a caller could take the
        // beginning of a note for all of it.
        EXPECT_TRUE(read.text.isEmpty());
    }
    // No bytes at all is valid text, so an empty result alone does not mean failure; callers must
    // look at ok.
    put(path("empty.md"), "");
    const auto empty = FileSystem::readText(path("empty.md"));
    EXPECT_TRUE(empty.result.ok);
    EXPECT_TRUE(empty.text.isEmpty());
}

TEST_F(FileSystemTest, AFolderLockIsHeldByOneHolderAtATime) {
    using namespace std::chrono_literals;
    {
        const FileSystem::FolderLock first(m_dir.path());
        ASSERT_TRUE(first.isHeld());
        QElapsedTimer timer;
        timer.start();
        // The second lock waits for its whole 100 ms and then gives up as busy. The upper bound of
        // 1000 ms shows that it does not go on waiting for the first holder.
        const FileSystem::FolderLock second(m_dir.path(), 100ms);
        EXPECT_FALSE(second.isHeld());
        EXPECT_TRUE(second.isBusy());
        EXPECT_GE(timer.elapsed(), 100);
        EXPECT_LT(timer.elapsed(), 1000);
    }
    // The first lock ended with its block, so even an attempt that may not wait succeeds. This
    // temporary lets go again at the end of the statement.
    EXPECT_TRUE(FileSystem::FolderLock(m_dir.path(), 0ms).isHeld());
    // A folder that cannot be opened is not held, and not busy either.
    const FileSystem::FolderLock missing(path("nowhere"), 0ms);
    EXPECT_FALSE(missing.isHeld());
    EXPECT_FALSE(missing.isBusy());
}

// The lock is the folder's descriptor's: another process that holds it, even one stopped,
// keeps every writer out until its bound; once that process is gone the lock is free again.
TEST_F(FileSystemTest, AFolderLockOfAnotherProcessIsWaitedForWithinTheBound) {
    using namespace std::chrono_literals;
    QProcess holder;
    // The -o option makes flock close the locked descriptor before running the command, so flock
    // alone holds the lock and the shell does not inherit it. Otherwise the sleep would keep the
    // folder locked after flock is killed.
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("-o"), m_dir.path(), QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("echo held; exec sleep 60")});
    // The word is printed only once flock has the lock, so reading it proves that the folder is
    // locked before the test goes on.
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    ASSERT_EQ(holder.readAll(), "held\n");
    ::kill(pid_t(holder.processId()), SIGSTOP);
    // The holder is stopped by now, not ended, so its descriptor stays open and the lock stands.
    // The wait must end at 50 ms all the same.
    EXPECT_TRUE(FileSystem::FolderLock(m_dir.path(), 50ms).isBusy());
    ::kill(pid_t(holder.processId()), SIGKILL);
    holder.waitForFinished(5000);
    // The kernel closes a dead process's descriptors, which frees the lock without any cleanup by
    // its holder.
    EXPECT_TRUE(FileSystem::FolderLock(m_dir.path(), 2000ms).isHeld());
}

} // namespace
