/*
 * Runs the move of notes from one folder to another on real temporary folders and compares three
 * things afterwards: what is on disk, what the returned outcome says, and which lines reached the
 * diagnostic log. The cases go from name clashes and two spellings of one folder to folders that
 * cannot be made and moves between file systems. The log is shared by the whole process, so the
 * fixture marks where its own part begins. Tests that need a second file system or immutable files
 * skip themselves where there are none.
 */
#include "shell/VaultMove.h"

#include "store/DiagnosticLog.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hidden brings in dot files and System brings in dangling links, which a plain listing leaves
// out. The names come sorted, so they can be compared with a literal list.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A file that cannot be opened gives "<missing>", which keeps it apart from an empty file.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Old exists from the start, while New is left for the move to create. A test that needs something
// there beforehand puts it there itself.
class VaultMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(oldPath()));
        // A line of its own marks where the test's lines begin (the log keeps only its tail).
        DiagnosticLog::shared().append(m_mark, QStringLiteral("test"));
    }

    QString oldPath() const { return m_dir.path() + QStringLiteral("/Old"); }
    QString newPath() const { return m_dir.path() + QStringLiteral("/New"); }
    // Makes the folder when it is missing. A failed assertion in here leaves this helper but not
    // the test that called it.
    void put(const QString& folder, const QString& name, const QByteArray& text) {
        ASSERT_TRUE(QDir().mkpath(folder));
        TestFiles::put(folder + u'/' + name, text);
    }
    // The "vault" lines logged since the test began, without their time.
    QStringList logged() const {
        QStringList lines;
        const QString log = DiagnosticLog::shared().snapshot();
        // Searches for the last mark, so appending the mark again starts a fresh stretch. The test
        // with several cases relies on this.
        for (const QString& line : log.mid(log.lastIndexOf(m_mark)).split(u'\n')) {
            // Drops everything up to and including "[vault] ", so the expected text needs no
            // timestamp.
            if (line.contains(QLatin1String("[vault] Vault move")))
                lines << line.section(QStringLiteral("[vault] "), 1);
        }
        return lines;
    }

    // A rename cannot cross file systems, so the copying path is reached only when the two device
    // numbers differ. A failed stat counts as no, and the test is skipped.
    bool onAnotherFileSystem(const QTemporaryDir& other) const {
        struct stat here {};
        struct stat there {};
        return other.isValid() && ::stat(QFile::encodeName(m_dir.path()).constData(), &here) == 0 &&
               ::stat(QFile::encodeName(other.path()).constData(), &there) == 0 &&
               here.st_dev != there.st_dev;
    }

    QTemporaryDir m_dir;
    // The fixture's address sets this mark apart from that of another live fixture. An address can
    // come round again in a later test, which is harmless because logged() takes the last mark.
    const QString m_mark = QStringLiteral("vault move test %1").arg(quintptr(this));
};

TEST_F(VaultMoveTest, OnlyVisibleMarkdownFilesMoveAndATakenNameGetsTheFirstFreeNumber) {
    put(oldPath(), "a.md", "old a");
    put(oldPath(), "b.md", "old b");
    put(oldPath(), "notes.txt", "text");
    // This name and the next are hidden, notes.txt has another ending, and folder.md is a
    // directory. Each tests a different reason for staying put.
    put(oldPath(), ".c.md.icloud", "placeholder");
    put(oldPath(), ".hidden.md", "hidden");
    ASSERT_TRUE(QDir().mkpath(oldPath() + QStringLiteral("/folder.md")));
    put(newPath(), "a.md", "new a");

    const VaultMove::Outcome outcome = VaultMove::moveNotes(oldPath(), newPath());

    EXPECT_TRUE(outcome.failures.isEmpty());
    // Zero although four entries are still there: the count is of notes that should have moved and
    // did not.
    EXPECT_EQ(outcome.filesStayed, 0);
    EXPECT_FALSE(outcome.oldFolderRemoved);
    EXPECT_EQ(entries(newPath()), (QStringList{"a-1.md", "a.md", "b.md"}));
    EXPECT_EQ(contents(newPath() + "/a.md"), "new a");
    EXPECT_EQ(contents(newPath() + "/a-1.md"), "old a");
    EXPECT_EQ(contents(newPath() + "/b.md"), "old b");
    // Maps each old name to the name in the new folder, also where the two are equal, so a caller
    // can look up every moved note the same way.
    EXPECT_EQ(outcome.movedAs, (QHash<QString, QString>{{"a.md", "a-1.md"}, {"b.md", "b.md"}}));
    EXPECT_EQ(entries(oldPath()),
              (QStringList{".c.md.icloud", ".hidden.md", "folder.md", "notes.txt"}));
    // Only the clash is logged. The plain move of b.md leaves no line.
    EXPECT_EQ(logged(),
              QStringList{"Vault move: a.md already exists at destination, moved as a-1.md"});
}

TEST_F(VaultMoveTest, TheNumberCountsOnPastNamesAlreadyTaken) {
    put(oldPath(), "a.md", "old a");
    put(newPath(), "a.md", "1");
    put(newPath(), "a-1.md", "2");
    // A dangling link takes its name too.
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(newPath() + "/a-2.md").constData()), 0);
    VaultMove::moveNotes(oldPath(), newPath());
    // a-1 is a file and a-2 a link to nothing. A check that follows links would call a-2 free, so
    // the expected a-3 shows that the link itself is counted.
    EXPECT_EQ(contents(newPath() + "/a-3.md"), "old a");
    EXPECT_EQ(contents(newPath() + "/a-1.md"), "2");
}

TEST_F(VaultMoveTest, AnEmptiedFolderGoesAndOneWithHiddenEntriesStays) {
    put(oldPath(), "a.md", "a");
    // Neither New nor the two levels below it exist yet, so the move has to create the whole
    // chain.
    const VaultMove::Outcome removed =
        VaultMove::moveNotes(oldPath(), newPath() + QStringLiteral("/deep/er"));
    EXPECT_TRUE(removed.oldFolderRemoved);
    EXPECT_FALSE(QFileInfo::exists(oldPath()));
    EXPECT_EQ(contents(newPath() + "/deep/er/a.md"), "a");

    // put() makes the old folder again after the first move removed it. The second move takes
    // b.md, and the hidden leftover alone is enough to keep the folder.
    put(oldPath(), "b.md", "b");
    put(oldPath(), ".DS_Store", "x");
    const VaultMove::Outcome kept = VaultMove::moveNotes(oldPath(), newPath());
    EXPECT_FALSE(kept.oldFolderRemoved);
    EXPECT_EQ(entries(oldPath()), QStringList{".DS_Store"});
}

// The same folder under another spelling: every file would "already exist" as itself.
TEST_F(VaultMoveTest, TheSameFolderByAnotherPathMovesAndRenamesNothing) {
    put(oldPath(), "a.md", "a");
    put(oldPath(), "b.md", "b");
    const QString link = m_dir.path() + QStringLiteral("/Link");
    ASSERT_EQ(
        ::symlink(QFile::encodeName(oldPath()).constData(), QFile::encodeName(link).constData()),
        0);
    // A trailing slash, a symbolic link, a detour through the parent and a trailing dot. Comparing
    // the paths as text would take each of them for a different folder.
    const QStringList spellings = {oldPath() + u'/', link, oldPath() + QStringLiteral("/../Old"),
                                   oldPath() + QStringLiteral("/.")};
    for (const QString& other : spellings) {
        SCOPED_TRACE(other.toStdString());
        // Runs each spelling once as the destination and once as the source, because either side
        // may be the odd one.
        for (const auto& [from, to] : {std::pair{oldPath(), other}, std::pair{other, oldPath()}}) {
            const VaultMove::Outcome outcome = VaultMove::moveNotes(from, to);
            EXPECT_TRUE(outcome.sameFolder);
            EXPECT_TRUE(outcome.failures.isEmpty());
            EXPECT_FALSE(outcome.oldFolderRemoved);
            // Without the same-folder check, a.md would clash with itself and be renamed to
            // a-1.md.
            EXPECT_EQ(entries(oldPath()), (QStringList{"a.md", "b.md"}));
        }
    }
}

TEST_F(VaultMoveTest, AFileThatAlreadyIsItsDestinationStaysAsItIs) {
    put(oldPath(), "a.md", "a");
    put(oldPath(), "b.md", "b");
    ASSERT_TRUE(QDir().mkpath(newPath()));
    // A hard link gives one file two names, so New/a.md is the very file that is about to be moved
    // and not a clash with another note.
    ASSERT_EQ(::link(QFile::encodeName(oldPath() + "/a.md").constData(),
                     QFile::encodeName(newPath() + "/a.md").constData()),
              0);
    const VaultMove::Outcome outcome = VaultMove::moveNotes(oldPath(), newPath());
    EXPECT_TRUE(outcome.failures.isEmpty());
    EXPECT_EQ(entries(newPath()), (QStringList{"a.md", "b.md"}));
    // Only b.md leaves. The old name a.md remains as a second name of the same file, which also
    // keeps the old folder from being removed.
    EXPECT_EQ(entries(oldPath()), QStringList{"a.md"});
    EXPECT_EQ(outcome.movedAs, (QHash<QString, QString>{{"a.md", "a.md"}, {"b.md", "b.md"}}))
        << "the new folder holds both";
    EXPECT_FALSE(outcome.oldFolderRemoved);
}

TEST_F(VaultMoveTest, AFolderThatCannotBeMadeFailsEveryFileAndCountsOnlyFiles) {
    put(oldPath(), "a.md", "a");
    put(oldPath(), "b.md", "b");
    // A regular file holding the name stops the folder from being made whatever the permissions
    // are, so the test also works as root.
    put(m_dir.path(), "New", "a file where the folder should be");
    const VaultMove::Outcome outcome = VaultMove::moveNotes(oldPath(), newPath());
    EXPECT_EQ(outcome.filesStayed, 2);
    // The first entry is for the folder and the other two are for the files. The number of
    // failures is therefore one more than filesStayed, which is why the two are separate.
    ASSERT_EQ(outcome.failures.size(), 3);
    EXPECT_EQ(outcome.failures.mid(1), (QStringList{"a.md", "b.md"}));
    EXPECT_TRUE(outcome.movedAs.isEmpty());
    EXPECT_EQ(entries(oldPath()), (QStringList{"a.md", "b.md"}));
    EXPECT_EQ(contents(newPath()), "a file where the folder should be");
    const QStringList lines = logged();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("Vault move: createDirectory failed (" + newPath() + "): "));
    EXPECT_TRUE(lines[1].startsWith("Vault move: a.md failed: "));

    // Nothing to move at all: the failure is still told, with no file counted.
    QDir(oldPath()).removeRecursively();
    // removeRecursively() deletes the folder along with its contents, so an empty one has to be
    // made again.
    ASSERT_TRUE(QDir().mkpath(oldPath()));
    const VaultMove::Outcome empty = VaultMove::moveNotes(oldPath(), newPath());
    EXPECT_EQ(empty.failures.size(), 1);
    EXPECT_EQ(empty.filesStayed, 0);
    // The old folder is empty now, yet it must stay, since there is no new folder to take its
    // place.
    EXPECT_TRUE(QFileInfo(oldPath()).isDir());
}

// The reason is the one the making of the folder met, not what a look at the missing name says.
TEST_F(VaultMoveTest, TheLogGivesWhyTheFolderCouldNotBeMade) {
    put(m_dir.path(), "file", "a file where the folder should be");
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(m_dir.path() + "/link").constData()), 0);
    struct Case {
        const char* name;
        QString newPath;
        QString reason;
    };
    const Case cases[] = {
        {"a file has the name", m_dir.path() + "/file", "File exists"},
        {"a dangling link has the name", m_dir.path() + "/link", "File exists"},
        {"a parent is a file", m_dir.path() + "/file/Notes", "Not a directory"},
        // sysfs makes no folders of its own, even for root.
        {"a file system that makes no folders", "/sys/pinwhistle-move-test/Notes",
         "Operation not permitted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Marks the log again for each case, so that the first line read below belongs to this
        // case and not to the one before.
        DiagnosticLog::shared().append(m_mark, QStringLiteral("test"));
        VaultMove::moveNotes(oldPath(), c.newPath);
        // value(0) gives an empty string when nothing was logged, so the check fails with a
        // message where an index would run off the list.
        EXPECT_EQ(logged().value(0),
                  "Vault move: createDirectory failed (" + c.newPath + "): " + c.reason);
    }
}

TEST_F(VaultMoveTest, AFolderThatCannotBeListedMovesAndRemovesNothing) {
    const VaultMove::Outcome outcome =
        VaultMove::moveNotes(m_dir.path() + QStringLiteral("/Missing"), newPath());
    // A source that cannot be listed is not reported as a failure, and the destination is created
    // all the same.
    EXPECT_TRUE(outcome.failures.isEmpty());
    EXPECT_FALSE(outcome.oldFolderRemoved);
    EXPECT_TRUE(QFileInfo(newPath()).isDir());
}

TEST_F(VaultMoveTest, AcrossFileSystemsFilesAreCopiedWithTheirDatesAndLinksStay) {
    QTemporaryDir other(QStringLiteral("/dev/shm/pinwhistle-move-XXXXXX"));
    if (!onAnotherFileSystem(other))
        GTEST_SKIP() << "no second file system here";
    put(oldPath(), "a.md", "a");
    const QString source = oldPath() + "/a.md";
    // Sets access and modification time to a fixed moment in the past, so a copy that kept the
    // time of copying would be noticed.
    const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(source).constData(), times, 0), 0);
    // Lies outside the old folder and is reached only through link.md. Following the link would
    // copy a file that does not belong to the notes.
    put(m_dir.path(), "outside.md", "not a note of the vault");
    ASSERT_EQ(::symlink(QFile::encodeName(m_dir.path() + "/outside.md").constData(),
                        QFile::encodeName(oldPath() + "/link.md").constData()),
              0);

    const QString target = other.path() + QStringLiteral("/Notes");
    const VaultMove::Outcome outcome = VaultMove::moveNotes(oldPath(), target);

    EXPECT_EQ(contents(target + "/a.md"), "a");
    struct stat copied {};
    ASSERT_EQ(::stat(QFile::encodeName(target + "/a.md").constData(), &copied), 0);
    EXPECT_EQ(copied.st_mtim.tv_sec, 1700000000);
    EXPECT_FALSE(QFileInfo::exists(source));
    // The link is not followed: it stays, and so does what it points to.
    EXPECT_EQ(outcome.failures, QStringList{"link.md"});
    // The link was listed as a note and did not move, so it counts as one that stayed.
    EXPECT_EQ(outcome.filesStayed, 1);
    EXPECT_TRUE(QFileInfo(oldPath() + "/link.md").isSymLink());
    EXPECT_FALSE(QFileInfo::exists(target + "/link.md"));
    EXPECT_EQ(contents(m_dir.path() + "/outside.md"), "not a note of the vault");
}

// An immutable file can be read and copied, but not removed, even by root.
bool setImmutable(const QString& path, bool on) {
    // Reads the flags, changes the one bit and writes them back, so the file's other flags
    // survive. Returns false where the file system has no such flags or the process may not set
    // them, and the caller then skips its test.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    // The && keeps flags that were never read from being written back.
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

TEST_F(VaultMoveTest, ACopiedFileWhoseOriginalCannotGoIsCountedAndLogged) {
    QTemporaryDir other(QStringLiteral("/dev/shm/pinwhistle-move-XXXXXX"));
    if (!onAnotherFileSystem(other))
        GTEST_SKIP() << "no second file system here";
    put(oldPath(), "a.md", "a");
    put(oldPath(), "b.md", "b");
    const QString stuck = oldPath() + QStringLiteral("/a.md");
    if (!setImmutable(stuck, true))
        GTEST_SKIP() << "no immutable files here";
    // Clears the flag on every way out of the test, including a failed assertion. It runs before
    // the fixture goes, because the temporary folder could not be deleted with an immutable file
    // in it.
    const auto removable = qScopeGuard([&] { setImmutable(stuck, false); });
    const QString target = other.path() + QStringLiteral("/Notes");

    const VaultMove::Outcome outcome = VaultMove::moveNotes(oldPath(), target);

    // a.md appears here and in movedAs as well: the copy succeeded and the removal of the original
    // did not. The copy is kept, so the note is present in both folders.
    EXPECT_EQ(outcome.failures, QStringList{"a.md"});
    EXPECT_EQ(outcome.filesStayed, 1);
    EXPECT_FALSE(outcome.oldFolderRemoved);
    EXPECT_EQ(entries(oldPath()), QStringList{"a.md"});
    EXPECT_EQ(entries(target), (QStringList{"a.md", "b.md"}));
    EXPECT_EQ(contents(target + "/a.md"), "a");
    EXPECT_EQ(outcome.movedAs, (QHash<QString, QString>{{"a.md", "a.md"}, {"b.md", "b.md"}}))
        << "the new folder's copy is the note";
    EXPECT_EQ(logged(), QStringList{"Vault move: a.md failed: Operation not permitted (copied to "
                                    "the new folder as a.md; the old file stays too)"});
}

TEST(VaultMoveAlertTest, TheTextCountsTheFilesAndNamesTheOldFolder) {
    EXPECT_EQ(VaultMove::failureMessage, "Some notes couldn't be moved");
    // The number and the folder are both put into the text. The path stands on a line of its own,
    // which a caller can rely on when showing it.
    EXPECT_EQ(VaultMove::failureInformativeText(2, QStringLiteral("/home/me/Notes")),
              "2 file(s) stayed in the old folder:\n/home/me/Notes\n\nThey're safe there. Move "
              "them by hand or try again. Free disk space and folder permissions are the usual "
              "causes.");
}

} // namespace
