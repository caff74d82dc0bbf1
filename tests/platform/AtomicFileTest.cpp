/*
 * Exercises writing files into one folder through a temporary file that then takes the wanted
 * name, and the clearing of temporary files whose writers are gone. Tests write through AtomicFile
 * and then judge the result from the disk: bytes, directory entries, errno values, modes and
 * stamps. A hook that runs just before the replace lets a test look at the folder in mid-write or
 * play another writer. The hook acts while its object lives, so where it is declared decides which
 * writes it touches. The later tests build leftovers by hand from process ids that are gone, alive
 * or the test's own.
 */
#include "platform/AtomicFile.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// googletest builds a new fixture object for each test, so every test starts with empty folders
// and none sees another's files.
class AtomicFileTest : public ::testing::Test {
protected:
    // The folder written to is a child of m_dir, not m_dir itself, so that a name such as
    // ../outside/x.md would lead to a real place where a stray file can be looked for.
    QString folder() const { return m_dir.path() + QStringLiteral("/vault"); }
    QString outside() const { return m_dir.path() + QStringLiteral("/outside"); }
    QString inVault(const QString& name) const { return folder() + QLatin1Char('/') + name; }

    // A fatal failure here makes googletest skip the test body, so the tests can take both folders
    // for granted.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(folder()));
        ASSERT_TRUE(QDir().mkpath(outside()));
    }

    static void put(const QString& path, const QByteArray& bytes) { TestFiles::put(path, bytes); }
    static QByteArray bytesOf(const QString& path) { return TestFiles::bytesOf(path); }
    // Hidden is needed because temporary names begin with a dot; without it a leftover would go
    // unseen. System adds entries such as dangling links. The names come back in QDir's default
    // name order.
    QStringList entries() const {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot);
    }

    // Its destructor deletes the whole tree, leftovers included, when the test ends.
    QTemporaryDir m_dir;
};

// The exact listing shows that the temporary file is gone, and the stamp comparison that the write
// reports the file a later status call will find, so a caller can keep it to notice changes.
TEST_F(AtomicFileTest, WritesTheBytesAndLeavesNoTemporaryFile) {
    const auto written = AtomicFile::write(folder(), QStringLiteral("Plan.md"), "hello\n");
    ASSERT_TRUE(written.result.ok) << written.result.error.toStdString();
    EXPECT_EQ(bytesOf(inVault("Plan.md")), "hello\n");
    EXPECT_EQ(entries(), QStringList{"Plan.md"});
    // The recorded stamp is that of the file now in place.
    EXPECT_EQ(written.stamp, FileSystem::status(inVault("Plan.md")).stamp);
}

// Replacing puts a new file under the name, so the old mode has to be carried over to it. 0600 is
// chosen because a file made with the usual umask 022 would end up readable by others and fail the
// check.
TEST_F(AtomicFileTest, ReplacingKeepsTheFilesPermissions) {
    put(inVault("Plan.md"), "old");
    ASSERT_TRUE(QFile::setPermissions(inVault("Plan.md"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(AtomicFile::write(folder(), QStringLiteral("Plan.md"), "new").result.ok);
    EXPECT_EQ(bytesOf(inVault("Plan.md")), "new");
    // Plain stat is used to compare the permission bits themselves; the mask 0777 cuts off the
    // file type that st_mode also holds.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(inVault("Plan.md")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Opening the name for writing would follow the link and change the file outside. Taking over the
// name replaces the link itself, so the target keeps its bytes and the name ends up as a regular
// file.
TEST_F(AtomicFileTest, ALinkAtTheNameIsReplacedNeverWrittenThrough) {
    const QString target = outside() + QStringLiteral("/secret.md");
    put(target, "outside stays");
    ASSERT_TRUE(QFile::link(target, inVault("Plan.md")));
    ASSERT_TRUE(AtomicFile::write(folder(), QStringLiteral("Plan.md"), "inside").result.ok);
    EXPECT_EQ(bytesOf(target), "outside stays");
    EXPECT_FALSE(QFileInfo(inVault("Plan.md")).isSymLink());
    EXPECT_EQ(bytesOf(inVault("Plan.md")), "inside");
}

// Opening a dangling link with O_CREAT would create the file it points to, so the target's absence
// is checked as well as the bytes in the folder.
TEST_F(AtomicFileTest, ADanglingLinkCreatesNothingWhereItPoints) {
    const QString target = outside() + QStringLiteral("/created.md");
    ASSERT_TRUE(QFile::link(target, inVault("Plan.md")));
    ASSERT_TRUE(AtomicFile::write(folder(), QStringLiteral("Plan.md"), "inside").result.ok);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(bytesOf(inVault("Plan.md")), "inside");
}

// Link.md points to nothing, so an existence check that follows links would take the name for
// free. The refusal has to go by the directory entry itself, with EEXIST for both names. The count
// of two entries at the end shows that neither refused write left a temporary file.
TEST_F(AtomicFileTest, CreatingNewRefusesAnyExistingItem) {
    put(inVault("Plan.md"), "theirs");
    ASSERT_TRUE(QFile::link(outside() + QStringLiteral("/nothing"), inVault("Link.md")));
    for (const QString& name : {QStringLiteral("Plan.md"), QStringLiteral("Link.md")}) {
        const auto written =
            AtomicFile::write(folder(), name, "ours", AtomicFile::Placement::createNew);
        EXPECT_FALSE(written.result.ok) << name.toStdString();
        EXPECT_EQ(written.result.errorCode, EEXIST);
    }
    EXPECT_EQ(bytesOf(inVault("Plan.md")), "theirs");
    EXPECT_TRUE(QFileInfo(inVault("Link.md")).isSymLink());
    EXPECT_EQ(entries().size(), 2);
}

TEST_F(AtomicFileTest, CreatingNewWritesAFreeName) {
    const auto written = AtomicFile::write(folder(), QStringLiteral("New.md"), "x",
                                           AtomicFile::Placement::createNew);
    ASSERT_TRUE(written.result.ok) << written.result.error.toStdString();
    EXPECT_EQ(entries(), QStringList{"New.md"});
}

// A file cannot take the place of a directory, so the write fails late enough to have something to
// clean up. The error must name the file, and the folder must be the one entry left.
TEST_F(AtomicFileTest, AFolderAtTheNameFailsAndLeavesNothingBehind) {
    ASSERT_TRUE(QDir().mkpath(inVault("Plan.md")));
    const auto written = AtomicFile::write(folder(), QStringLiteral("Plan.md"), "x");
    EXPECT_FALSE(written.result.ok);
    EXPECT_EQ(written.result.errorCode, EISDIR);
    EXPECT_TRUE(written.result.error.contains(QStringLiteral("Plan.md")));
    EXPECT_EQ(entries(), QStringList{"Plan.md"});
}

TEST_F(AtomicFileTest, AFileWhereTheFolderShouldBeFails) {
    put(m_dir.path() + QStringLiteral("/notafolder"), "file");
    const auto written = AtomicFile::write(m_dir.path() + QStringLiteral("/notafolder"),
                                           QStringLiteral("a.md"), "x");
    EXPECT_FALSE(written.result.ok);
    EXPECT_EQ(written.result.errorCode, ENOTDIR);
    EXPECT_FALSE(written.result.error.isEmpty());
}

// One refused name: the first field labels the test case, the second is the file name handed to
// the write.
struct NameRow {
    const char* name;
    const char* fileName;
};
// googletest finds this through argument-dependent lookup, so it must stay in the namespace of
// NameRow. Without it a failure would print the struct as raw bytes.
void PrintTo(const NameRow& row, std::ostream* os) {
    *os << row.name;
}

// Adds only the parameter interface to the fixture; TestWithParam would bring in a second
// ::testing::Test base.
class AtomicFileNameTest : public AtomicFileTest, public ::testing::WithParamInterface<NameRow> {};

// Both folders must stay empty, so a bad name has to be refused with EINVAL and without a trace,
// either at the place it leads to or as a temporary file.
TEST_P(AtomicFileNameTest, NamesThatLeaveTheFolderAreRefused) {
    const auto written = AtomicFile::write(folder(), QString::fromUtf8(GetParam().fileName), "x");
    EXPECT_FALSE(written.result.ok);
    EXPECT_EQ(written.result.errorCode, EINVAL);
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_TRUE(QDir(outside()).isEmpty());
}

// The lambda turns each row's label into the test's name. Labels must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Names, AtomicFileNameTest,
                         ::testing::Values(NameRow{"parent_segment", "../outside/x.md"},
                                           NameRow{"sub_path", "sub/x.md"},
                                           NameRow{"absolute", "/tmp/x.md"}, NameRow{"empty", ""},
                                           NameRow{"dot", "."}, NameRow{"dot_dot", ".."}),
                         [](const auto& i) { return std::string(i.param.name); });

// Text is written as UTF-8 a piece at a time; the bytes are those of the whole text encoded at
// once, also where a surrogate pair or a lone surrogate meets the end of a piece.
TEST_F(AtomicFileTest, TextIsWrittenAsUtf8PieceByPiece) {
    QString body;
    // Each round adds five UTF-16 units: two ASCII letters, a surrogate pair and one two-byte
    // character. 39322 rounds give 196610 units, the first total not below 3 << 16 = 196608, so
    // the text is long enough to span several pieces.
    while (body.size() < (3 << 16))
        body += QStringLiteral("ab\U0001F600\u00fc");
    body += QChar(0xD800); // a lone surrogate, as an editor may leave one
    body += QStringLiteral("end");
    const QString header = QStringLiteral("---\ntitle: \"T\"\n---\n\n");
    // Putting 0 to 3 extra units in front moves the text against any fixed cut, so a cut falls on
    // four neighbouring places of the five-unit round in turn.
    for (qsizetype shift = 0; shift < 4; ++shift) {
        const QString text = QString(shift, u'x') + body;
        ASSERT_TRUE(
            AtomicFile::writeText(folder(), QStringLiteral("T.md"), {header, text}).result.ok);
        // The expected bytes come from one toUtf8 call over the joined text, so the lone surrogate
        // must come out just as QString itself encodes it.
        EXPECT_EQ(bytesOf(inVault("T.md")), (header + text).toUtf8()) << shift;
    }
}

// Integer division drops the nanoseconds: 1'500'000'000 gives 1.
qint64 secondOf(const FileStamp& stamp) {
    return stamp.modifiedNs / 1'000'000'000;
}

// Sets access and modification time alike. The ASSERT returns from this helper only, not from the
// calling test, and needs the void return type.
void setModified(const QString& path, qint64 seconds, long nanoseconds = 0) {
    const timespec times[2] = {{time_t(seconds), nanoseconds}, {time_t(seconds), nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Linux file systems commonly allow 255 bytes for a name. With a note's name of 251 + 3 = 254
// bytes, a temporary name that contained it plus a prefix and process id would be too long to
// create.
TEST_F(AtomicFileTest, TheTemporaryFileHasAShortNameWhateverTheNotesName) {
    const QString name = QString(251, u'n') + QStringLiteral(".md"); // 254 bytes
    QStringList during;
    // At this moment the temporary file is there and the note is not, so the listing holds just
    // the temporary name. Returning 0 lets the write go on.
    const AtomicFile::ScopedBeforeReplace hook([&](const QString&, const QString&) {
        during = entries();
        return 0;
    });
    const auto written = AtomicFile::write(folder(), name, "x");
    ASSERT_TRUE(written.result.ok) << written.result.error.toStdString();
    ASSERT_EQ(during.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.pinwhistle-%1-[0-9a-f]{8}$").arg(::getpid()))
                    .match(during.front())
                    .hasMatch())
        << during.front().toStdString();
    // The name written and the name parser must agree, or leftovers could not be traced back to
    // their process.
    EXPECT_EQ(AtomicFile::temporaryOwner(during.front()), ::getpid());
    EXPECT_EQ(entries(), QStringList{name});
}

// Another writer's version that lands while this one writes is never replaced.
TEST_F(AtomicFileTest, AFileChangedSinceItWasReadIsNotReplaced) {
    put(inVault("Plan.md"), "read");
    const FileStamp read = FileSystem::status(inVault("Plan.md")).stamp;
    // Plays another program saving in mid-write: a new file is renamed over the name after the
    // stamp was taken. The hook hands back rename's result, 0 on success, so the write goes on to
    // its own check and has to notice the change there.
    const AtomicFile::ScopedBeforeReplace outside([&](const QString&, const QString&) {
        put(inVault(".other"), "theirs");
        return ::rename(QFile::encodeName(inVault(".other")).constData(),
                        QFile::encodeName(inVault("Plan.md")).constData());
    });
    const auto written = AtomicFile::write(folder(), QStringLiteral("Plan.md"), "ours",
                                           AtomicFile::Placement::replaceExisting, read);
    EXPECT_FALSE(written.result.ok);
    EXPECT_TRUE(written.changedMeanwhile);
    EXPECT_EQ(bytesOf(inVault("Plan.md")), "theirs");
    // The other writer's file went away with its rename, so a second entry here could only be our
    // unused temporary file.
    EXPECT_EQ(entries(), QStringList{"Plan.md"});
}

TEST_F(AtomicFileTest, AFileStillAsReadIsReplacedAndAMissingOneMustStayMissing) {
    put(inVault("Plan.md"), "read");
    const FileStamp read = FileSystem::status(inVault("Plan.md")).stamp;
    EXPECT_TRUE(AtomicFile::write(folder(), QStringLiteral("Plan.md"), "ours",
                                  AtomicFile::Placement::replaceExisting, read)
                    .result.ok);
    EXPECT_EQ(bytesOf(inVault("Plan.md")), "ours");

    // Declared after the first write, so it acts on the second only. New.md appears once that
    // write is under way, after any check made at its start.
    const AtomicFile::ScopedBeforeReplace appearing([&](const QString&, const QString&) {
        put(inVault("New.md"), "theirs");
        return 0;
    });
    // The distant past as expected stamp says that the file was missing when it was read. Any file
    // now at the name therefore counts as a change.
    const auto written =
        AtomicFile::write(folder(), QStringLiteral("New.md"), "ours",
                          AtomicFile::Placement::replaceExisting, FileStamp::distantPast());
    EXPECT_TRUE(written.changedMeanwhile);
    EXPECT_EQ(bytesOf(inVault("New.md")), "theirs");
}

// Each write gives the file another whole-second stamp than the version it replaces, also
// within one second; a time far ahead that no write of ours made is not followed.
TEST_F(AtomicFileTest, AWriteMovesTheWholeSecondStampOnFromTheVersionItReplaces) {
    put(inVault("Plan.md"), "first");
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Puts the old version into the current second, 1000 ns in. A write within that same second
    // would share its whole-second stamp, so the new one must be pushed past now.
    setModified(inVault("Plan.md"), now, 1000);
    const auto first = AtomicFile::write(folder(), QStringLiteral("Plan.md"), "second");
    ASSERT_TRUE(first.result.ok);
    EXPECT_GT(secondOf(first.stamp), now);
    EXPECT_EQ(FileSystem::status(inVault("Plan.md")).stamp, first.stamp);

    setModified(inVault("Plan.md"), now + 1, 500'000'000); // the lead an earlier write left
    // An old time of now + 1.5 s gives exactly now + 2 s with no nanoseconds. The next write
    // stores other bytes and must again get another second.
    const auto second = AtomicFile::write(folder(), QStringLiteral("Plan.md"), "second");
    ASSERT_TRUE(second.result.ok);
    EXPECT_EQ(secondOf(second.stamp), now + 2);
    EXPECT_EQ(second.stamp.modifiedNs % 1'000'000'000, 0);
    const auto third = AtomicFile::write(folder(), QStringLiteral("Plan.md"), "third");
    EXPECT_NE(secondOf(third.stamp), secondOf(second.stamp));

    // An hour ahead is too far to be a lead left by earlier writes. Following it would keep the
    // file's date in the future, so the new stamp must not pass the present.
    setModified(inVault("Plan.md"), now + 3600);
    const auto later = AtomicFile::write(folder(), QStringLiteral("Plan.md"), "later");
    EXPECT_LE(secondOf(later.stamp), QDateTime::currentSecsSinceEpoch());

    // The old version is a minute back, so the time of writing already differs from it and is
    // kept: the stamp lies between now and the present.
    setModified(inVault("Plan.md"), now - 60);
    const auto plain = AtomicFile::write(folder(), QStringLiteral("Plan.md"), "plain");
    EXPECT_LE(secondOf(plain.stamp), QDateTime::currentSecsSinceEpoch());
    EXPECT_GE(secondOf(plain.stamp), now);
}

// An owner is read only from a hidden name whose marker is followed by a whole number, then by
// nothing or by a dash and a suffix. So 12x fails because the number runs into a letter, 12-
// because its suffix is empty, and ab/c because a slash makes it a path.
TEST_F(AtomicFileTest, TheTemporaryOwnerIsReadFromOurNamesOnly) {
    const struct {
        const char* name;
        qint64 owner; // 0: no temporary file of ours
    } rows[] = {
        {".pinwhistle-4242-3f9a0c1e", 4242},
        {".Groceries.md.pinwhistle-4242", 4242}, // an earlier version's name
        {".Plan.md.pinwhistle-77-3", 77},        // an earlier version's numbered name
        {".Plan.md.pinwhistle-move-77", 77},     // an earlier version's copy across
        {"Plan.pinwhistle-4242", 0},             // visible: a note's file, never ours
        {".pinwhistle-", 0},
        {".pinwhistle-12x", 0},
        {".pinwhistle-12-", 0},
        {".notes-pinwhistle-12", 0},
        {".pinwhistle-12-ab/c", 0},
    };
    for (const auto& row : rows) {
        // An empty optional is compared as 0, which is never the id of a writing process.
        const std::optional<qint64> owner = AtomicFile::temporaryOwner(QString::fromUtf8(row.name));
        EXPECT_EQ(owner.value_or(0), row.owner) << row.name;
    }
}

// The process id of a process that has ended.
qint64 goneProcess() {
    // The child leaves through _exit, so it runs none of the test program's exit handlers and
    // flushes none of its buffers. The parent waits for it because an unreaped child would still
    // hold its process id.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A write under way marks the folder; a mark found standing (its writer was killed) makes the
// next write look through the folder for what that writer left.
TEST_F(AtomicFileTest, AWriteAfterAKilledOneRemovesWhatItLeft) {
    const QByteArray folderName = QFile::encodeName(folder());
    char value[4];
    bool markedMeanwhile = false;
    {
        // Looks for the mark while a write is under way. getxattr gives the length of the value,
        // or a negative number when there is none. The enclosing block ends the hook before the
        // second write.
        const AtomicFile::ScopedBeforeReplace hook([&](const QString&, const QString&) {
            markedMeanwhile =
                ::getxattr(folderName.constData(), "user.pinwhistle.writing", value, 4) >= 0;
            return 0;
        });
        ASSERT_TRUE(AtomicFile::write(folder(), QStringLiteral("Plan.md"), "x").result.ok);
    }
    // Sets the mark by hand, as a killed writer would leave it. Success also tells that this file
    // system takes user attributes; only then is the mark seen during the first write demanded.
    // The leftover must go in either case.
    const bool marks =
        ::setxattr(folderName.constData(), "user.pinwhistle.writing", "1", 1, 0) == 0;
    if (marks) {
        EXPECT_TRUE(markedMeanwhile);
    }
    const QString left = QStringLiteral(".pinwhistle-%1-0badf00d").arg(goneProcess());
    put(inVault(left), "partial");
    ASSERT_TRUE(AtomicFile::write(folder(), QStringLiteral("Plan.md"), "y").result.ok);
    EXPECT_EQ(entries(), QStringList{"Plan.md"});
    // The finished write must take the mark away too, or each later write would search the folder
    // again.
    EXPECT_LT(::getxattr(folderName.constData(), "user.pinwhistle.writing", value, 4), 0);
}

TEST_F(AtomicFileTest, LeftoversOfGoneWritersAreRemovedAndNothingElse) {
    const qint64 gone = goneProcess();
    // Supplies the id of a living process other than this one. Thirty seconds outlast the test,
    // which kills it at the end.
    QProcess live;
    live.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(live.waitForStarted(5000));
    const QString goneNew = QStringLiteral(".pinwhistle-%1-0badf00d").arg(gone);
    const QString goneOld = QStringLiteral(".Shop.md.pinwhistle-%1").arg(gone);
    const QString goneLocked = QStringLiteral(".pinwhistle-%1-00c0ffee").arg(gone);
    const QString alive = QStringLiteral(".pinwhistle-%1-12345678").arg(live.processId());
    const QString own = QStringLiteral(".pinwhistle-%1-87654321").arg(::getpid());
    // A directory with a leftover's name is no temporary file of a writer and must stay, though
    // its process is gone.
    const QString goneFolder = QStringLiteral(".pinwhistle-%1-deadbeef").arg(gone);
    for (const QString& name : {goneNew, goneOld, goneLocked, alive, own})
        put(inVault(name), "partial");
    put(inVault("Shop.md"), "note");
    put(inVault(".hidden"), "someone's");
    ASSERT_TRUE(QDir().mkpath(inVault(goneFolder)));
    // A writer whose process id this process cannot see still holds its file's lock.
    const int held = ::open(QFile::encodeName(inVault(goneLocked)).constData(), O_RDONLY);
    // flock belongs to the open file description, so a second open of the same file conflicts with
    // it even within this process. The lock must be held until removeLeftovers has returned;
    // closing the descriptor drops it.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    AtomicFile::removeLeftovers(folder());
    ::close(held);
    live.kill();
    live.waitForFinished(5000);
    // Only goneNew and goneOld are missing from this list. It is sorted to match the name order of
    // entries().
    QStringList expected{alive, own, goneLocked, goneFolder, "Shop.md", ".hidden"};
    expected.sort();
    EXPECT_EQ(entries(), expected);
}

} // namespace
