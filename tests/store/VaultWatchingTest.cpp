/*
 * Runs a real VaultManager and its file watcher on a temporary folder and changes files from
 * outside. The first tests note the reload counter, change a file, run the event loop until a
 * reload has started and settled, and then check the announced changes, the held notes and the
 * log. The later ones save before the loop has run, so the store has to find the outside edit
 * itself and merge it. A counter must be taken before the loop handles the change it is meant to
 * measure, or the wait misses its reload.
 */
#include "VaultTestSupport.h"

#include "platform/AtomicFile.h"

namespace {

// A real watcher on the folder, driven by this test's event loop.
class VaultWatchingTest : public VaultFixture {
protected:
    // The files are written before the store opens, so they belong to its first load and aren't
    // announced as additions. Without a running watcher the waits below would just time out.
    void SetUp() override {
        VaultFixture::SetUp();
        writeInPlace(QStringLiteral("Plan.md"),
                     noteFile(QStringLiteral("Plan"), QStringLiteral("# Plan\n- milk\n")));
        writeInPlace(QStringLiteral("Trip.md"),
                     noteFile(QStringLiteral("Trip"), QStringLiteral("# Trip\n")));
        open();
        ASSERT_TRUE(manager->fileWatcher()->isWatching());
    }
    // Returns a copy that a test can edit and keep while a reload replaces the store's list. The
    // name must be in that list, as the pointer from find is dereferenced directly.
    Note note(const QString& filename) const { return *find(filename); }
};

TEST_F(VaultWatchingTest, AnOutsideRewriteIsAnnouncedOnceAsModified) {
    const int starts = reloadStarts;
    const int reads = manager->backgroundReadCount();
    writeExternally(QStringLiteral("Plan.md"),
                    noteFile(QStringLiteral("Plan"), QStringLiteral("# Plan\n- eggs\n")));
    ASSERT_TRUE(waitForReload(starts));
    ASSERT_EQ(changes.size(), 1u);
    ASSERT_EQ(changes[0].modified.size(), 1);
    EXPECT_TRUE(changes[0].removed.isEmpty());
    EXPECT_TRUE(changes[0].added.isEmpty());
    EXPECT_EQ(changes[0].modified[0].fresh.content, "# Plan\n- eggs\n");
    EXPECT_EQ(changes[0].modified[0].previous.content, "# Plan\n- milk\n");
    EXPECT_EQ(note(QStringLiteral("Plan.md")).content, "# Plan\n- eggs\n");
    // One file changed, so one is read; Trip.md is left alone.
    EXPECT_EQ(manager->backgroundReadCount(), reads + 1);
    EXPECT_TRUE(logged(QStringLiteral("External vault change: 1 modified, 0 removed, 0 added")));
}

// The save's own file event still starts a reload, which is what the test waits for, but that
// reload must leave the file unread.
TEST_F(VaultWatchingTest, TheAppsOwnSaveIsNeitherReadNorAnnounced) {
    const int starts = reloadStarts;
    const int reads = manager->backgroundReadCount();
    Note plan = note(QStringLiteral("Plan.md"));
    plan.content = QStringLiteral("# Plan\n- bread\n");
    manager->saveNote(plan);
    ASSERT_TRUE(waitForReload(starts));
    EXPECT_EQ(manager->backgroundReadCount(), reads);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(note(QStringLiteral("Plan.md")).content, "# Plan\n- bread\n");
}

TEST_F(VaultWatchingTest, ATouchIsReadButNotAnnounced) {
    const int starts = reloadStarts;
    const int reads = manager->backgroundReadCount();
    // The new date is reason enough to read the file again, but the text is the same, so the
    // comparison finds nothing to announce. The held note still takes the date.
    setModified(pathOf(QStringLiteral("Plan.md")), 1'800'000'000);
    ASSERT_TRUE(waitForReload(starts));
    EXPECT_EQ(manager->backgroundReadCount(), reads + 1);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(loggedContaining(QStringLiteral("External vault change")), 0);
    EXPECT_EQ(note(QStringLiteral("Plan.md")).modifiedAt.toSecsSinceEpoch(), 1'800'000'000);

    // The new date is now the known one: a save writes without merging.
    manager->saveNote(note(QStringLiteral("Plan.md")));
    EXPECT_EQ(loggedContaining(QStringLiteral("merged instead of overwritten")), 0);
}

TEST_F(VaultWatchingTest, AnOutsideMoveIsARemovalAndAnAddition) {
    const int starts = reloadStarts;
    // One reload finds both halves of the move, so they arrive in a single announcement.
    ASSERT_TRUE(
        QFile::rename(pathOf(QStringLiteral("Trip.md")), pathOf(QStringLiteral("Journey.md"))));
    ASSERT_TRUE(waitForReload(starts));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].modified.isEmpty());
    ASSERT_EQ(changes[0].removed.size(), 1);
    EXPECT_EQ(changes[0].removed[0].filename, "Trip.md");
    ASSERT_EQ(changes[0].added.size(), 1);
    EXPECT_EQ(changes[0].added[0].filename, "Journey.md");
}

TEST_F(VaultWatchingTest, AnAppendInPlaceIsNoticed) {
    const int starts = reloadStarts;
    // Append keeps the header and the first line, where plain WriteOnly would empty the file on
    // opening. No rename happens here, so writes to an existing file have to be noticed too.
    writeInPlace(QStringLiteral("Trip.md"), "- tickets\n", QIODevice::Append);
    ASSERT_TRUE(waitForReload(starts));
    ASSERT_EQ(changes.size(), 1u);
    ASSERT_EQ(changes[0].modified.size(), 1);
    EXPECT_EQ(changes[0].modified[0].fresh.content, "# Trip\n- tickets\n");
}

// "milk" and "eggs" are both four bytes, so the size stays the same, and the date is put back to
// the nanosecond. The inode still differs, because the temporary file is created while the old one
// exists and then takes over its name.
TEST_F(VaultWatchingTest, AnEditInTheSameClockTickIsStillNoticed) {
    Note plan = note(QStringLiteral("Plan.md"));
    manager->saveNote(plan);
    const FileStatus ours = FileSystem::status(pathOf(QStringLiteral("Plan.md")));
    // Another program replaces the file with the very same date and size.
    writeExternally(QStringLiteral("Plan.md"),
                    bytesOf(QStringLiteral("Plan.md")).replace("milk", "eggs"));
    // Splits the nanosecond count for utimensat: 1'700'000'000'123'456'789 becomes 1'700'000'000 s
    // and 123'456'789 ns. The two entries are access and modification time.
    const timespec same[2] = {
        {ours.stamp.modifiedNs / 1'000'000'000, ours.stamp.modifiedNs % 1'000'000'000},
        {ours.stamp.modifiedNs / 1'000'000'000, ours.stamp.modifiedNs % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD,
                          QFile::encodeName(pathOf(QStringLiteral("Plan.md"))).constData(), same,
                          0),
              0);
    // Waits for an announcement, since the save's own event can start a reload as well.
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return !changes.empty() && settled(); },
                                           std::chrono::seconds(5)));
    ASSERT_EQ(changes.back().modified.size(), 1);
    EXPECT_EQ(note(QStringLiteral("Plan.md")).content, "# Plan\n- eggs\n");
}

TEST_F(VaultWatchingTest, LeadingBlankLinesAreNoChangeWhenAnotherFileChanges) {
    Note plan = note(QStringLiteral("Plan.md"));
    plan.content = QStringLiteral("\n\n# Plan\n- milk\n");
    const int saveStarts = reloadStarts;
    // The held body keeps its two leading line breaks, while a read drops them. This save is
    // waited out first so that its event isn't mixed up with the one from Trip.md.
    manager->saveNote(plan);
    ASSERT_TRUE(waitForReload(saveStarts));
    ASSERT_TRUE(changes.empty());

    const int starts = reloadStarts;
    writeExternally(QStringLiteral("Trip.md"),
                    noteFile(QStringLiteral("Trip"), QStringLiteral("# Trip\n- train\n")));
    ASSERT_TRUE(waitForReload(starts));
    ASSERT_EQ(changes.size(), 1u);
    ASSERT_EQ(changes[0].modified.size(), 1);
    EXPECT_EQ(changes[0].modified[0].fresh.filename, "Trip.md");
}

TEST_F(VaultWatchingTest, ASaveDuringAReloadDropsTheReloadsResult) {
    const int starts = reloadStarts;
    const int reads = manager->backgroundReadCount();
    // Runs after the reload has taken its copies and before its result is back.
    duringReload = [&] {
        Note trip = note(QStringLiteral("Trip.md"));
        trip.content = QStringLiteral("# Trip\n- ferry\n");
        manager->saveNote(trip);
    };
    writeExternally(QStringLiteral("Plan.md"),
                    noteFile(QStringLiteral("Plan"), QStringLiteral("# Plan\n- eggs\n")));
    // Two starts are needed: the dropped reload and the one that replaces it.
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return reloadStarts > starts + 1 && settled(); },
                                           std::chrono::seconds(5)));
    // The first read was thrown away; what it saw was read again and announced once.
    EXPECT_EQ(manager->backgroundReadCount(), reads + 2);
    ASSERT_EQ(changes.size(), 1u);
    ASSERT_EQ(changes[0].modified.size(), 1);
    EXPECT_EQ(changes[0].modified[0].fresh.filename, "Plan.md");
    EXPECT_EQ(note(QStringLiteral("Trip.md")).content, "# Trip\n- ferry\n");
    EXPECT_EQ(note(QStringLiteral("Plan.md")).content, "# Plan\n- eggs\n");
    EXPECT_FALSE(manager->isLoading());
}

// Trip.md is already gone from disk when deleteNote runs, so the deletion brings no event that
// could start another reload. The store has to finish loading by itself and still pick up the new
// date of Plan.md.
TEST_F(VaultWatchingTest, LoadingEndsWhenTheLastReloadIsDroppedWithoutAFileEvent) {
    const int starts = reloadStarts;
    // An in-memory change that writes nothing, so no file event follows it.
    duringReload = [&] { manager->deleteNote(note(QStringLiteral("Trip.md"))); };
    // Both in the one batch that starts the reload.
    ASSERT_TRUE(QFile::remove(pathOf(QStringLiteral("Trip.md"))));
    setModified(pathOf(QStringLiteral("Plan.md")), 1'800'000'000);
    // settled() needs isLoading to be false, so a loading flag left on would end this wait in a
    // timeout.
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return reloadStarts > starts && settled(); },
                                           std::chrono::seconds(5)));
    EXPECT_FALSE(manager->isLoading());
    EXPECT_EQ(note(QStringLiteral("Plan.md")).modifiedAt.toSecsSinceEpoch(), 1'800'000'000);
}

// ---- Merging at save time ----

TEST_F(VaultWatchingTest, ASaveOverAnOutsideEditWritesTheMergedNote) {
    const Note held = note(QStringLiteral("Plan.md"));
    // Colour and body changed on disk; the window only moved. The save comes before the
    // file event is handled.
    QByteArray disk = noteFile(QStringLiteral("Plan"), QStringLiteral("# Plan\n- eggs #food\n"));
    disk.replace("color: yellow", "color: blue");
    writeExternally(QStringLiteral("Plan.md"), disk);
    Note live = held;
    // noteFile writes no position, so setting one is the application's only change and the rest
    // can come from the disk.
    live.position = NotePoint{40, 60};
    // No event loop has run since the outside write, so the watcher can't have reported it; the
    // save has to look at the file itself.
    manager->saveNote(live);

    const QByteArray written = bytesOf(QStringLiteral("Plan.md"));
    EXPECT_TRUE(written.contains("color: blue\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("position_x: 40.0\nposition_y: 60.0\n"));
    EXPECT_TRUE(written.endsWith("---\n\n# Plan\n- eggs #food\n"));
    ASSERT_EQ(changes.size(), 1u);
    ASSERT_EQ(changes[0].modified.size(), 1);
    EXPECT_TRUE(changes[0].removed.isEmpty());
    EXPECT_TRUE(changes[0].added.isEmpty());
    EXPECT_EQ(changes[0].modified[0].fresh.content, "# Plan\n- eggs #food\n");
    // noteFile writes no tags line, so this tag comes from #food in the body.
    EXPECT_EQ(changes[0].modified[0].fresh.tags, QSet<QString>{"food"});
    EXPECT_EQ(changes[0].modified[0].previous, held);
    EXPECT_EQ(note(QStringLiteral("Plan.md")).color, NoteColor::blue);
    EXPECT_TRUE(logged(QStringLiteral("Plan.md changed on disk before a save; merged instead of "
                                      "overwritten")));

    // Its file event then finds nothing new.
    const int starts = reloadStarts;
    ASSERT_TRUE(waitForReload(starts));
    EXPECT_EQ(changes.size(), 1u);
}

// Another program's save that lands while the app writes its own is merged as well: the save
// writes again, and neither change is lost.
TEST_F(VaultWatchingTest, AnOutsideSaveDuringTheAppsOwnWriteIsMergedToo) {
    const Note held = note(QStringLiteral("Plan.md"));
    // Counts the attempts to replace the file: the first is overtaken by the outside save, the
    // second writes the merged note.
    int calls = 0;
    bool lockedMeanwhile = false;
    const AtomicFile::ScopedBeforeReplace outside([&](const QString&, const QString&) {
        // The command line's writers would wait for the save, which holds the vault's lock.
        lockedMeanwhile =
            FileSystem::FolderLock(vaultPath(), std::chrono::milliseconds(0)).isBusy();
        // Writing on each call would give the save another change to merge at every attempt.
        if (calls++ == 0)
            writeExternally(QStringLiteral("Plan.md"),
                            noteFile(QStringLiteral("Plan"), QStringLiteral("# Plan\n- eggs\n")));
        return 0;
    });
    Note live = held;
    live.color = NoteColor::green;
    manager->saveNote(live);

    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(lockedMeanwhile);
    const QByteArray written = bytesOf(QStringLiteral("Plan.md"));
    EXPECT_TRUE(written.contains("color: green\n")) << written.toStdString();
    EXPECT_TRUE(written.endsWith("---\n\n# Plan\n- eggs\n")) << written.toStdString();
    EXPECT_TRUE(failures.empty());
    ASSERT_EQ(changes.size(), 1u);
    ASSERT_EQ(changes[0].modified.size(), 1);
    EXPECT_EQ(changes[0].modified[0].fresh.content, "# Plan\n- eggs\n");
    EXPECT_EQ(note(QStringLiteral("Plan.md")).color, NoteColor::green);
    EXPECT_TRUE(FileSystem::FolderLock(vaultPath(), std::chrono::milliseconds(0)).isHeld());
}

TEST_F(VaultWatchingTest, BothBodiesEditedKeepsTheOtherVersionInAConflictCopy) {
    const QByteArray disk =
        noteFile(QStringLiteral("Plan"), QStringLiteral("# Plan\n- eggs\n"), "source: phone\n");
    writeExternally(QStringLiteral("Plan.md"), disk);
    // This is still the milk text, as the outside write hasn't been handled yet. Bread added here
    // and eggs on disk are both edits of it, so neither body may be lost.
    Note live = note(QStringLiteral("Plan.md"));
    live.content = QStringLiteral("# Plan\n- milk\n- bread\n");
    manager->saveNote(live);

    EXPECT_TRUE(bytesOf(QStringLiteral("Plan.md")).endsWith("---\n\n# Plan\n- milk\n- bread\n"));
    const QStringList copies =
        QDir(vaultPath()).entryList({QStringLiteral("Plan (conflict *).md")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    const QString copy = copies[0];
    const QByteArray kept = bytesOf(copy);
    EXPECT_TRUE(kept.endsWith("---\n\n# Plan\n- eggs\n")) << kept.toStdString();
    // The disk version says open: true, so the copy is not byte for byte: this value and the title
    // are changed, while the extra source line is kept.
    EXPECT_TRUE(kept.contains("\nopen: false\n"));
    EXPECT_TRUE(kept.contains("\nsource: phone\n"));
    EXPECT_TRUE(kept.startsWith("---\ntitle: \"Plan (conflict "));
    // The copy is in the held list straight after the save, before any reload has seen its file.
    EXPECT_TRUE(filenames().contains(copy));
    EXPECT_TRUE(logged(QStringLiteral("Plan.md was edited here and on disk; saved this version "
                                      "and kept the one from disk in ") +
                       copy));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].modified[0].fresh.content, "# Plan\n- milk\n- bread\n");

    // The copy is the store's own file: its event announces nothing.
    const int starts = reloadStarts;
    ASSERT_TRUE(waitForReload(starts));
    EXPECT_EQ(changes.size(), 1u);
}

// The counterpart of the same clock tick test: there the new file had another inode, here date,
// size and inode all match, so the save writes the held text over the edit without merging.
TEST_F(VaultWatchingTest, AFileWhoseDateIsUnchangedIsNotReReadAtSave) {
    const FileStatus before = FileSystem::status(pathOf(QStringLiteral("Trip.md")));
    // Same size, same inode, same date: written in place and the date put back.
    QByteArray bytes = bytesOf(QStringLiteral("Trip.md"));
    // Six bytes replace six, so the size stays the same.
    bytes.replace("# Trip", "# Tr1p");
    writeInPlace(QStringLiteral("Trip.md"), bytes);
    const timespec same[2] = {
        {before.stamp.modifiedNs / 1'000'000'000, before.stamp.modifiedNs % 1'000'000'000},
        {before.stamp.modifiedNs / 1'000'000'000, before.stamp.modifiedNs % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD,
                          QFile::encodeName(pathOf(QStringLiteral("Trip.md"))).constData(), same,
                          0),
              0);
    manager->saveNote(note(QStringLiteral("Trip.md")));
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(bytesOf(QStringLiteral("Trip.md")).endsWith("# Trip\n"));
}

// A rename merges as a save does. The note passed in has the milk body, equal to the last saved
// one, so the body comes from the disk, while the title was changed here and wins.
TEST_F(VaultWatchingTest, ARenameRightAfterAnOutsideEditStillMerges) {
    writeExternally(QStringLiteral("Plan.md"),
                    noteFile(QStringLiteral("Plan"), QStringLiteral("# Plan\n- eggs\n")));
    // The window's copy still holds the old body, unedited.
    const std::optional<Note> renamed =
        manager->renameNote(note(QStringLiteral("Plan.md")), QStringLiteral("Groceries"));
    ASSERT_TRUE(renamed.has_value());
    const QByteArray written = bytesOf(QStringLiteral("Groceries.md"));
    EXPECT_TRUE(written.startsWith("---\ntitle: \"Groceries\"\n")) << written.toStdString();
    EXPECT_TRUE(written.endsWith("---\n\n# Plan\n- eggs\n")) << written.toStdString();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].modified[0].fresh.title, "Groceries");
}

} // namespace
