/*
 * Checks how the manager picks a folder at start-up and what it takes from it. The first tests
 * cover the choice between the configured folder and the fallback under Documents, including when
 * the setting is written back. The later ones cover which files count as notes, their order, what
 * is skipped and logged, and which signals a reload sends. Files are put in place first and then
 * open() runs set-up and load, so each test sees the result of a fresh start. The last test uses a
 * manager without a folder.
 */
#include "VaultTestSupport.h"

#include "support/TestFiles.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QStandardPaths>

namespace {

// The fallback folder. It lies outside the fixture's own notes folder, so this class has to remove
// it itself.
QString documentsVault() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/Pinwhistle");
}

class VaultLoadingTest : public VaultFixture {
protected:
    void TearDown() override {
        // The manager goes first, so that its file watcher no longer watches the folder when it is
        // deleted.
        manager.reset();
        QDir(documentsVault()).removeRecursively();
        // One test leaves a plain file under this name, which the folder removal above does not
        // delete. When there is no such file this does nothing.
        QFile::remove(documentsVault());
    }
};

TEST_F(VaultLoadingTest, AConfiguredFolderIsLoadedAndNamedAfterItself) {
    writeInPlace(QStringLiteral("Plan.md"), noteFile(QStringLiteral("Plan"), QStringLiteral("x")));
    open();
    ASSERT_TRUE(manager->currentVault().has_value());
    EXPECT_EQ(manager->currentVault()->path, vaultPath());
    EXPECT_EQ(manager->currentVault()->name, "Notes");
    EXPECT_EQ(filenames(), QStringList{"Plan.md"});
    EXPECT_FALSE(manager->isLoading());
    EXPECT_EQ(manager->pendingICloudCount(), 0);
    // With no placeholders in the folder, the log stays free of any mention of them.
    EXPECT_EQ(loggedContaining(QStringLiteral("iCloud")), 0);
    ASSERT_NE(manager->fileWatcher(), nullptr);
    EXPECT_TRUE(manager->fileWatcher()->isWatching());
}

TEST_F(VaultLoadingTest, AnEmptySettingGetsTheDocumentsFolderCreatedAndWrittenBack) {
    AppSettings::remove(SettingsKey::vaultPath);
    // Makes sure that the folder found later was created by open() and is not a leftover.
    ASSERT_FALSE(QFileInfo::exists(documentsVault()));
    open();
    ASSERT_TRUE(manager->currentVault().has_value());
    EXPECT_EQ(manager->currentVault()->path, documentsVault());
    EXPECT_EQ(manager->currentVault()->name, "Pinwhistle");
    EXPECT_TRUE(QFileInfo(documentsVault()).isDir());
    // With no earlier choice to lose, the fallback becomes the setting.
    EXPECT_EQ(AppSettings::vaultPath(), documentsVault());
}

TEST_F(VaultLoadingTest, AMissingConfiguredFolderFallsBackAndKeepsTheSetting) {
    const QString missing = vaultPath() + QStringLiteral("-gone");
    AppSettings::setValue(SettingsKey::vaultPath, missing);
    open();
    EXPECT_EQ(manager->currentVault()->path, documentsVault());
    EXPECT_TRUE(QFileInfo(documentsVault()).isDir());
    // Here the user did choose a folder, so the fallback is used without overwriting that choice.
    EXPECT_EQ(AppSettings::vaultPath(), missing);
    EXPECT_TRUE(logged(QStringLiteral("Configured vault path '%1' is missing, using fallback '%2'")
                           .arg(missing, documentsVault())));
}

TEST_F(VaultLoadingTest, AFileNamedAsTheFolderIsNoVault) {
    const QString file = vaultPath() + QStringLiteral(".md");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    AppSettings::setValue(SettingsKey::vaultPath, file);
    open();
    EXPECT_EQ(manager->currentVault()->path, documentsVault());
    EXPECT_EQ(AppSettings::vaultPath(), file);
    EXPECT_TRUE(
        logged(QStringLiteral("Configured vault path '%1' is not a folder, using fallback '%2'")
                   .arg(file, documentsVault())));
    // The kind of the path is checked before the load, so the file is never read as a folder.
    EXPECT_EQ(loggedContaining(QStringLiteral("Error loading notes")), 0);
}

TEST_F(VaultLoadingTest, AFallbackThatCannotBeAFolderIsLoggedNotFatal) {
    AppSettings::remove(SettingsKey::vaultPath);
    // Creates the parent only, so that a plain file can take the name of the fallback folder.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(documentsVault()).path()));
    QFile f(documentsVault());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    open();
    // The vault is still set, with an empty list, so callers get an empty folder and not a missing
    // one.
    ASSERT_TRUE(manager->currentVault().has_value());
    EXPECT_TRUE(filenames().isEmpty());
    // The loading state has to end after a failed load too, or it would stay on for good.
    EXPECT_FALSE(manager->isLoading());
    EXPECT_EQ(loggedContaining(QStringLiteral("[vault] Error loading notes: ")), 1);
    EXPECT_TRUE(logged(QStringLiteral("FileWatcher: inotify watch failed for %1 "
                                      "(inotify_add_watch: Not a directory)")
                           .arg(documentsVault())));
    EXPECT_FALSE(manager->fileWatcher()->isWatching());
}

TEST_F(VaultLoadingTest, EverySetUpGivesTheVaultANewId) {
    open();
    const QUuid first = manager->currentVault()->id;
    // The same folder is opened again, so the new id comes from the set-up and not from the path.
    open();
    EXPECT_NE(manager->currentVault()->id, first);
    EXPECT_FALSE(first.isNull());
}

TEST_F(VaultLoadingTest, OnlyVisibleFilesEndingInMdAreNotes) {
    const QByteArray body = noteFile(QStringLiteral("T"), QStringLiteral("x"));
    // The ending is matched with case, so Upper.MD is left out, and "md" has no dot. The last name
    // has the form of a temporary file left by a save.
    for (const char* name : {"Note.md", "a.b.md", ".hidden.md", "Upper.MD", "text.txt", "md",
                             "Note.md.bak", ".Note.md.pinwhistle-1-1"})
        writeInPlace(QString::fromUtf8(name), body);
    ASSERT_TRUE(QDir().mkpath(pathOf(QStringLiteral("sub"))));
    writeInPlace(QStringLiteral("sub/inner.md"), body);
    // A directory with a note's name is passed over silently, unlike the pipes and sockets in the
    // next test.
    ASSERT_TRUE(QDir().mkpath(pathOf(QStringLiteral("Folder.md"))));
    open();
    QStringList names = filenames();
    // The list is ordered by date, and files written this close together have no dependable order.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Note.md", "a.b.md"}));
    EXPECT_EQ(loggedContaining(QStringLiteral("Unreadable note")), 0);
}

// A named pipe, a socket and a link to a pipe named like notes would block a plain read until
// a writer appears; the load skips them at once and logs them.
TEST_F(VaultLoadingTest, SpecialFilesNamedLikeNotesAreSkippedWithoutWaiting) {
    writeInPlace(QStringLiteral("Good.md"), noteFile(QStringLiteral("Good"), QStringLiteral("x")));
    TestFiles::makeFifo(pathOf(QStringLiteral("y.md")));
    TestFiles::makeSocket(pathOf(QStringLiteral("s.md")));
    // The link itself looks harmless; what counts is the type of the file it leads to.
    ASSERT_TRUE(QFile::link(pathOf(QStringLiteral("y.md")), pathOf(QStringLiteral("l.md"))));
    open();
    EXPECT_EQ(filenames(), QStringList{"Good.md"});
    for (const char* name : {"y.md", "s.md", "l.md"})
        EXPECT_TRUE(logged(QStringLiteral("Unreadable note (not an iCloud placeholder): ") +
                           QString::fromUtf8(name)))
            << name;
}

// A writer killed before its rename leaves its temporary file; loading the folder removes it
// once its process is gone, and never a live writer's.
TEST_F(VaultLoadingTest, LeftoversOfGoneWritersAreRemovedByTheLoad) {
    const pid_t child = ::fork();
    // The child leaves through _exit() so that it does not run the test program's exit handlers or
    // flush its buffers a second time. Once waitpid() has collected it, its process id belongs to
    // no running process.
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The number after "pinwhistle-" is the writer's process id, which the load uses to decide
    // whether the file may be removed.
    const QString dead = QStringLiteral(".pinwhistle-%1-0badf00d").arg(child);
    const QString live = QStringLiteral(".pinwhistle-1-0badf00d"); // the init process runs
    writeInPlace(dead, "partial");
    writeInPlace(live, "partial");
    open();
    EXPECT_FALSE(QFile::exists(pathOf(dead)));
    EXPECT_TRUE(QFile::exists(pathOf(live)));
}

TEST_F(VaultLoadingTest, TheListIsNewestFirst) {
    const qint64 ten = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC).toSecsSinceEpoch();
    const struct {
        const char* name;
        qint64 modified;
    } files[] = {{"ten.md", ten}, {"twelve.md", ten + 7200}, {"eleven.md", ten + 3600}};
    for (const auto& f : files) {
        writeInPlace(QString::fromUtf8(f.name), noteFile(QString::fromUtf8(f.name), {}));
        setModified(pathOf(QString::fromUtf8(f.name)), f.modified);
    }
    open();
    EXPECT_EQ(filenames(), (QStringList{"twelve.md", "eleven.md", "ten.md"}));
    EXPECT_EQ(find(QStringLiteral("eleven.md"))->modifiedAt.toSecsSinceEpoch(), ten + 3600);
}

TEST_F(VaultLoadingTest, AFileThatIsNotUtf8IsSkippedAndLogged) {
    writeInPlace(QStringLiteral("Good.md"), noteFile(QStringLiteral("Good"), QStringLiteral("ü")));
    writeInPlace(QStringLiteral("Latin.md"), "---\ntitle: \"Caf\xe9\"\n---\n\nna\xefve\n");
    open();
    EXPECT_EQ(filenames(), QStringList{"Good.md"});
    // The valid file next to it shows that text beyond ASCII is read correctly and that one bad
    // file does not stop the load.
    EXPECT_EQ(find(QStringLiteral("Good.md"))->content, "ü");
    EXPECT_TRUE(logged(QStringLiteral("Unreadable note (not an iCloud placeholder): Latin.md")));
}

TEST_F(VaultLoadingTest, CloudPlaceholdersAreCountedAndLogged) {
    writeInPlace(QStringLiteral("Shared.md.icloud"), "");
    writeInPlace(QStringLiteral("Other.md.icloud"), "");
    open();
    // Placeholders are only counted: they hold no text yet, so they do not appear in the list.
    EXPECT_EQ(manager->pendingICloudCount(), 2);
    EXPECT_TRUE(filenames().isEmpty());
    EXPECT_TRUE(logged(QStringLiteral(
        "iCloud: 2 note(s) not downloaded yet — requested download, will appear once "
        "materialised")));
}

TEST_F(VaultLoadingTest, ExtraHeaderLinesComeBackOnTheNextSave) {
    writeInPlace(QStringLiteral("Plan.md"),
                 noteFile(QStringLiteral("Plan"), QStringLiteral("# Plan\n"), "tags: a, b\n"));
    open();
    Note note = *find(QStringLiteral("Plan.md"));
    // Changes a field the app knows, so the save has to write a new header around the extra line.
    note.color = NoteColor::blue;
    manager->saveNote(note);
    const QByteArray bytes = bytesOf(QStringLiteral("Plan.md"));
    EXPECT_TRUE(bytes.contains("color: blue\n"));
    // The extra line comes back after the known fields, directly before the end of the header.
    EXPECT_TRUE(bytes.contains("tags: a, b\n---\n\n# Plan\n")) << bytes.toStdString();
}

TEST_F(VaultLoadingTest, PublishedStateAnnouncesOnlyRealChanges) {
    writeInPlace(QStringLiteral("Plan.md"), noteFile(QStringLiteral("Plan"), QStringLiteral("x")));
    open();
    int notesSignals = 0, loadingSignals = 0, vaultSignals = 0;
    // Connected after open(), so the signals of the first load are not counted.
    QObject::connect(manager.get(), &VaultManager::notesChanged, [&] { ++notesSignals; });
    QObject::connect(manager.get(), &VaultManager::isLoadingChanged, [&] { ++loadingSignals; });
    QObject::connect(manager.get(), &VaultManager::currentVaultChanged, [&] { ++vaultSignals; });
    manager->loadNotes(); // same files: the list is unchanged
    EXPECT_EQ(notesSignals, 0);
    EXPECT_EQ(loadingSignals, 2); // on, then off
    EXPECT_EQ(vaultSignals, 0);

    // A new date alone is a change of the list (the palette shows dates).
    setModified(pathOf(QStringLiteral("Plan.md")), 1'800'000'000);
    manager->loadNotes();
    // The text is the same as before, so only the date can have caused this signal.
    EXPECT_EQ(notesSignals, 1);
}

TEST(VaultWithoutFolderTest, NothingHappensWithoutAVault) {
    // This test has no fixture, so it brings its own settings file.
    ScopedSettingsFile settings;
    VaultManager manager(false);
    EXPECT_FALSE(manager.currentVault().has_value());
    EXPECT_FALSE(manager.createNote(QStringLiteral("x"), {}).has_value());
    EXPECT_FALSE(manager.undoDelete().has_value());
    // Without a folder there is nowhere to write, so the save must return without adding the note
    // to the list.
    manager.saveNote(Note::make({.filename = QStringLiteral("x.md")}));
    manager.loadNotes();
    EXPECT_TRUE(manager.notes().isEmpty());
    EXPECT_EQ(manager.fileWatcher(), nullptr);
}

} // namespace
