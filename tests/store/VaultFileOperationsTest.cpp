/*
 * Exercises what the note manager does to files on disk: creating, saving, rescuing, copying,
 * renaming, trashing, restoring and revealing notes. The fixture puts one note, Plan.md, into the
 * folder and opens it; tests that add further files by hand call loadNotes() when the list has to
 * know them. Most tests then compare several views of the same action: the returned note, the
 * order of the in-memory list, the exact bytes written, and the recorded failures and log lines.
 * The failure cases matter as much as the successes, since they show what must stay untouched.
 */
#include "VaultTestSupport.h"

#include "platform/FileReveal.h"
#include "platform/Trash.h"

#include <QMap>
#include <QStandardPaths>

#include <ostream>

namespace {

// The files half of a freedesktop.org trash; the matching .trashinfo records lie in the sibling
// folder "info".
QString trashFiles() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Trash/files");
}

class VaultFileOperationsTest : public VaultFixture {
protected:
    void SetUp() override {
        VaultFixture::SetUp();
        // The file has to exist before open(), which loads the folder. Its tags line is an extra
        // header line, there so that later tests can see whether such lines survive a save, copy,
        // rename or undo.
        writeInPlace(
            QStringLiteral("Plan.md"),
            noteFile(QStringLiteral("Plan"), QStringLiteral("# Plan\n- milk\n"), "tags: a, b\n"));
        open();
    }
    // Returns a copy from the in-memory list, so it works even after the file or folder is gone
    // from disk. It dereferences the result of find() unchecked, so call it only while Plan.md is
    // listed.
    Note plan() const { return *find(QStringLiteral("Plan.md")); }
};

// ---- Create ----

TEST_F(VaultFileOperationsTest, ANewNoteIsNamedAfterItsTitleAndWrittenFirst) {
    const std::optional<Note> note = manager->createNote(QStringLiteral("2026-03-01 09.30"), {});
    ASSERT_TRUE(note.has_value());
    // Only the file name is adapted, with the dot in 09.30 turned into a hyphen; the title and the
    // heading keep the text as typed.
    EXPECT_EQ(note->filename, "2026-03-01 09-30.md");
    EXPECT_EQ(note->title, "2026-03-01 09.30");
    // Empty content is replaced by a heading made from the title.
    EXPECT_EQ(note->content, "# 2026-03-01 09.30\n");
    EXPECT_TRUE(note->tags.isEmpty());
    EXPECT_EQ(filenames().first(), "2026-03-01 09-30.md");

    const QByteArray bytes = bytesOf(QStringLiteral("2026-03-01 09-30.md"));
    EXPECT_TRUE(bytes.startsWith("---\ntitle: \"2026-03-01 09.30\"\ncreated: "))
        << bytes.toStdString();
    // Pins the order and the default values of the header lines, and the blank line between the
    // header and the text.
    EXPECT_TRUE(bytes.endsWith("\npinned: false\nopen: false\ncollapsed: false\ncolor: "
                               "yellow\nopacity: 0.85\nallSpaces: false\n---\n\n"
                               "# 2026-03-01 09.30\n"))
        << bytes.toStdString();
    // A note that was never placed has no position, and the header then leaves the lines out
    // instead of writing zeros.
    EXPECT_FALSE(bytes.contains("position_x"));
}

TEST_F(VaultFileOperationsTest, ATitleWithoutLettersGivesUntitled) {
    const std::optional<Note> note = manager->createNote(QStringLiteral("???"), {});
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->filename, "Untitled.md");
    EXPECT_EQ(note->title, "Untitled");
    EXPECT_TRUE(bytesOf(QStringLiteral("Untitled.md")).endsWith("---\n\n# Untitled\n"));
    // Plan.md is taken, so a number is added to the file name and the existing note is not
    // overwritten.
    EXPECT_EQ(manager->createNote(QStringLiteral("Plan"), QStringLiteral("body"))->filename,
              "Plan-1.md");
}

TEST_F(VaultFileOperationsTest, NewNotesTakeTheirColourAndOpacityFromTheSettings) {
    // The colour names are matched with case: "Blue" is unknown and falls back to yellow, while
    // "green" below is accepted.
    AppSettings::setValue(SettingsKey::defaultNoteColor, QStringLiteral("Blue"));
    AppSettings::setValue(SettingsKey::defaultNoteOpacity, 0.05);
    const Note unknownColour = *manager->createNote(QStringLiteral("a"), {});
    EXPECT_EQ(unknownColour.color, NoteColor::yellow);
    // The setting of 0.05 is raised to the lower limit of 0.15, and the file gets the raised value
    // too.
    EXPECT_EQ(unknownColour.opacity, 0.15);
    EXPECT_TRUE(bytesOf(QStringLiteral("a.md")).contains("\nopacity: 0.15\n"));

    AppSettings::setValue(SettingsKey::defaultNoteColor, QStringLiteral("green"));
    EXPECT_EQ(manager->createNote(QStringLiteral("b"), {})->color, NoteColor::green);
    // A colour passed by the caller wins over the setting, which is still green here.
    EXPECT_EQ(manager->createNote(QStringLiteral("c"), {}, NoteColor::black)->color,
              NoteColor::black);
}

TEST_F(VaultFileOperationsTest, ACreateOrCopyWhoseWriteFailsGivesNoNote) {
    // Putting a plain file where the folder was makes every write below it fail, whatever the
    // permissions. The list in memory is not reloaded, so it still holds Plan.md.
    ASSERT_TRUE(QDir(vaultPath()).removeRecursively());
    QFile fileWhereTheFolderWas(vaultPath());
    ASSERT_TRUE(fileWhereTheFolderWas.open(QIODevice::WriteOnly));
    const QStringList before = filenames();
    EXPECT_FALSE(manager->createNote(QStringLiteral("Lost"), QStringLiteral("text")).has_value());
    // A note that could not be written must not appear in the list either.
    EXPECT_EQ(filenames(), before);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].object, "Lost.md");

    // Nor does a copy that could not be written.
    EXPECT_FALSE(manager->duplicateNote(plan()).has_value());
    EXPECT_EQ(filenames(), before);
    ASSERT_EQ(failures.size(), 2u);
    // The failure names the copy that was to be written, not its source.
    EXPECT_EQ(failures[1].object, "Plan - copy.md");
}

// ---- Save ----

TEST_F(VaultFileOperationsTest, SavingANoteOutsideTheListAddsItFirstOnce) {
    // This note never went through createNote() or a load, so the list does not know its file name
    // yet.
    Note stray =
        Note::make({.filename = QStringLiteral("Stray.md"), .content = QStringLiteral("s")});
    manager->saveNote(stray);
    EXPECT_EQ(filenames().first(), "Stray.md");
    EXPECT_EQ(loggedContaining(QStringLiteral("Save added Stray.md to the note list (new note, or "
                                              "one a reload had dropped)")),
              1);
    stray.content = QStringLiteral("again");
    // The second save finds the name in the list and updates that entry, so there is no second
    // entry and no second log line.
    manager->saveNote(stray);
    EXPECT_EQ(filenames().count(QStringLiteral("Stray.md")), 1);
    EXPECT_EQ(find(QStringLiteral("Stray.md"))->content, "again");
    EXPECT_EQ(loggedContaining(QStringLiteral("Save added Stray.md")), 1);
}

TEST_F(VaultFileOperationsTest, ASaveKeepsTheDatesAndTagsTheNoteArrivedWith) {
    Note note = plan();
    // The new text contains a tag that the note's own tags field does not reflect.
    note.content = QStringLiteral("# Plan\n#newtag\n");
    const QDateTime arrived = note.modifiedAt;
    manager->saveNote(note);
    // The list keeps the date the caller passed in, even though the write has just given the file
    // a newer one.
    EXPECT_EQ(find(QStringLiteral("Plan.md"))->modifiedAt, arrived);
    // Saving does not derive tags from the text; the field stays as empty as it arrived.
    EXPECT_TRUE(find(QStringLiteral("Plan.md"))->tags.isEmpty());
    EXPECT_TRUE(bytesOf(QStringLiteral("Plan.md")).endsWith("---\n\n# Plan\n#newtag\n"));
}

struct RefusedRow {
    const char* name;
    const char* filename;
};
void PrintTo(const RefusedRow& row, std::ostream* os) {
    *os << row.name;
}

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class VaultRefusedSaveTest : public VaultFileOperationsTest,
                             public ::testing::WithParamInterface<RefusedRow> {};

TEST_P(VaultRefusedSaveTest, ANameThatLeavesTheFolderIsRefused) {
    const QString filename = QString::fromUtf8(GetParam().filename);
    manager->saveNote(Note::make({.filename = filename, .content = QStringLiteral("x")}));
    // The log shows the path as it was joined, with ".." still in it, for example the folder
    // followed by "/../x.md".
    EXPECT_TRUE(logged(QStringLiteral("REFUSED to save %1: resolved outside vault (%2)")
                           .arg(filename, vaultPath() + u'/' + filename)));
    // A refusal is only logged; the failure broadcast is for writes that were tried and went
    // wrong.
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(filenames(), QStringList{"Plan.md"});
    // cleanPath() resolves the "..", so this looks in the parent of the folder, where the first
    // row's file would have landed.
    EXPECT_FALSE(QFileInfo::exists(QDir::cleanPath(vaultPath() + QStringLiteral("/../x.md"))));
}

// A note must lie directly in the folder, so a name with a sub-folder is refused just like one
// that climbs out of it. An empty name would resolve to the folder itself.
INSTANTIATE_TEST_SUITE_P(Names, VaultRefusedSaveTest,
                         ::testing::Values(RefusedRow{"parent_segment", "../x.md"},
                                           RefusedRow{"sub_folder", "sub/x.md"},
                                           RefusedRow{"empty", ""}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(VaultFileOperationsTest, ASaveNeverWritesThroughALink) {
    const QString outside = QFileInfo(vaultPath()).path() + QStringLiteral("/outside.md");
    QFile target(outside);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("outside");
    target.close();
    // The link sits in the folder under a valid note name, so the name alone gives no reason to
    // refuse the save.
    ASSERT_TRUE(QFile::link(outside, pathOf(QStringLiteral("Linked.md"))));
    manager->saveNote(
        Note::make({.filename = QStringLiteral("Linked.md"), .content = QStringLiteral("in")}));
    // Still the 7 bytes of "outside": the save replaced the link with a regular file and did not
    // follow it.
    EXPECT_EQ(QFile(outside).size(), 7);
    EXPECT_FALSE(QFileInfo(pathOf(QStringLiteral("Linked.md"))).isSymLink());
    EXPECT_TRUE(bytesOf(QStringLiteral("Linked.md")).endsWith("---\n\nin"));
}

struct FailureRow {
    const char* name;
    // Returns void because the ASSERT macros used inside need that. A failed ASSERT there ends the
    // lambda, not the test that called it.
    std::function<void(const QString& folder)> breakIt;
};
void PrintTo(const FailureRow& row, std::ostream* os) {
    *os << row.name;
}

class VaultFailedSaveTest : public VaultFileOperationsTest,
                            public ::testing::WithParamInterface<FailureRow> {};

// Failures that also happen for root, whom permissions do not stop.
TEST_P(VaultFailedSaveTest, AFailedWriteIsBroadcastWithTheFileNameAndMessage) {
    // The damage is done after the fixture has loaded the folder, so the list still holds Plan.md
    // with its old text.
    GetParam().breakIt(vaultPath());
    Note note = plan();
    note.content = QStringLiteral("lost?");
    EXPECT_FALSE(manager->saveNote(note));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].name, "VaultSaveFailed");
    EXPECT_EQ(failures[0].object, "Plan.md");
    const QString message = failures[0].userInfo.value(QStringLiteral("message")).toString();
    EXPECT_TRUE(message.contains(QStringLiteral("Plan.md"))) << message.toStdString();
    // The broadcast and the log carry the same message, so a user's report can be matched to a log
    // line.
    EXPECT_TRUE(logged(QStringLiteral("Save FAILED for Plan.md: ") + message));
    // The list keeps the text that was last loaded or saved; taking over "lost?" would make it
    // look saved.
    EXPECT_EQ(find(QStringLiteral("Plan.md"))->content, "# Plan\n- milk\n");
}

// The first cause takes away the whole folder, the second blocks only the note's own path with a
// directory of the same name.
INSTANTIATE_TEST_SUITE_P(Causes, VaultFailedSaveTest,
                         ::testing::Values(FailureRow{"a_file_where_the_folder_was",
                                                      [](const QString& folder) {
                                                          ASSERT_TRUE(
                                                              QDir(folder).removeRecursively());
                                                          QFile f(folder);
                                                          ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                                                      }},
                                           FailureRow{"a_folder_where_the_note_file_was",
                                                      [](const QString& folder) {
                                                          const QString file =
                                                              folder + QStringLiteral("/Plan.md");
                                                          ASSERT_TRUE(QFile::remove(file));
                                                          ASSERT_TRUE(QDir().mkpath(file));
                                                      }}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(VaultFileOperationsTest, AFileThatIsNotUtf8IsNeverWrittenOver) {
    // Not valid UTF-8: the byte 0xE9 opens a three-byte sequence, but a quotation mark follows it.
    const QByteArray latin1 = "---\ntitle: \"Caf\xe9\"\n---\n\nna\xefve\n";
    writeInPlace(QStringLiteral("Latin.md"), latin1);
    manager->loadNotes();
    // The load left the file out of the list, so to the manager the name looks unused although the
    // file is there.
    ASSERT_EQ(find(QStringLiteral("Latin.md")), nullptr);
    manager->saveNote(
        Note::make({.filename = QStringLiteral("Latin.md"), .content = QStringLiteral("x")}));
    // The save has to look at the file on disk, because the list cannot tell that text in another
    // encoding would be lost.
    EXPECT_EQ(bytesOf(QStringLiteral("Latin.md")), latin1);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].object, "Latin.md");

    // Nor when it turned into such a file after the last read.
    writeExternally(QStringLiteral("Plan.md"), latin1);
    // The list still holds the readable version from the first load, so the check has to be made
    // at each save and not only at load time.
    manager->saveNote(plan());
    EXPECT_EQ(bytesOf(QStringLiteral("Plan.md")), latin1);
    EXPECT_EQ(failures.size(), 2u);
}

// ---- Rescuing a note another folder could not take ----

TEST_F(VaultFileOperationsTest, ARescuedNoteReplacesOnlyAKnownOlderVersionOfItself) {
    const QByteArray latin1 = "---\ntitle: \"Caf\xe9\"\n---\n\nna\xefve\n";
    writeInPlace(QStringLiteral("Latin.md"), latin1);
    manager->loadNotes();
    struct Case {
        const char* name;
        QString filename;
        // The file that the rescued note may replace, or nothing when no earlier version of it is
        // known.
        std::optional<QString> olderVersion;
        QString written;
    };
    // The rows run one after another in the same folder, so files written by earlier rows are
    // still there for later ones. In the third row the older version is named, but it is not UTF-8
    // text, so the note goes to Latin-1.md and Latin.md stays as it is.
    const Case cases[] = {
        {"its own older version", QStringLiteral("Plan.md"), QStringLiteral("Plan.md"),
         QStringLiteral("Plan.md")},
        {"a name another note has", QStringLiteral("Plan.md"), std::nullopt,
         QStringLiteral("Plan-1.md")},
        {"an older version that is no text", QStringLiteral("Latin.md"), QStringLiteral("Latin.md"),
         QStringLiteral("Latin-1.md")},
        {"a free name", QStringLiteral("Fresh.md"), std::nullopt, QStringLiteral("Fresh.md")},
    };
    // Maps each file name to its bytes, so comparing two of these maps shows files that were
    // added, removed or changed.
    const auto files = [this] {
        QMap<QString, QByteArray> bytes;
        for (const QString& name : QDir(vaultPath()).entryList(QDir::Files))
            bytes.insert(name, bytesOf(name));
        return bytes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMap<QString, QByteArray> others = files();
        // with() gives the copy the row's file name; the list entry itself is not altered.
        Note unsaved = plan().with(c.filename);
        // The row's name goes into the text, so each rescue writes different content and a
        // leftover of an earlier row cannot pass for it.
        unsaved.content = QStringLiteral("# Plan\n- rescued as %1\n").arg(c.name);
        const std::optional<Note> written = manager->rescueNote(unsaved, c.olderVersion);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->filename, c.written);
        EXPECT_EQ(written->content, unsaved.content);
        EXPECT_NE(find(c.written), nullptr) << "listed for the windows";
        QMap<QString, QByteArray> after = files();
        // take() also removes the written file from the map, leaving only the files that must not
        // have changed.
        EXPECT_TRUE(after.take(c.written).endsWith(unsaved.content.toUtf8()));
        // Does something only in the first row, where the written name existed before; in the
        // other rows the name is new and there is nothing to remove.
        others.remove(c.written);
        EXPECT_EQ(after, others) << "no other file written or added";
    }
    EXPECT_EQ(bytesOf(QStringLiteral("Latin.md")), latin1);
    EXPECT_TRUE(bytesOf(QStringLiteral("Plan.md")).contains("tags: a, b"))
        << "the header lines of the version replaced stay";
}

// ---- Duplicate ----

TEST_F(VaultFileOperationsTest, ACopyIsOpenOffsetAndWithoutReminder) {
    Note source = plan();
    source.position = NotePoint{100, 500};
    source.size = NoteSize{300, 220};
    // Collapsed and closed are the opposite of what the copy must be, so the checks below cannot
    // pass by plain copying.
    source.isCollapsed = true;
    source.isOpen = false;
    source.reminderDate = QDateTime::currentDateTimeUtc().addDays(1);
    source.color = NoteColor::purple;
    manager->saveNote(source);

    const std::optional<Note> copy = manager->duplicateNote(source);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->filename, "Plan - copy.md");
    // Only the file name tells the copy from its source; the title stays the same.
    EXPECT_EQ(copy->title, "Plan");
    // The copy is moved by 24 on each axis, with opposite signs: 100 + 24 = 124 and 500 - 24 =
    // 476.
    EXPECT_EQ(copy->position, (NotePoint{124, 476}));
    EXPECT_EQ(copy->size, source.size);
    EXPECT_TRUE(copy->isOpen);
    EXPECT_FALSE(copy->isCollapsed);
    EXPECT_FALSE(copy->reminderDate.has_value());
    EXPECT_EQ(copy->color, NoteColor::purple);
    EXPECT_EQ(filenames().first(), "Plan - copy.md");
    const QByteArray bytes = bytesOf(QStringLiteral("Plan - copy.md"));
    EXPECT_TRUE(bytes.contains("position_x: 124.0\nposition_y: 476.0\n"));
    // The extra header line of the source file is carried over and stays last in the header.
    EXPECT_TRUE(bytes.contains("tags: a, b\n---\n")) << bytes.toStdString();

    // The first copy has no number, so the next one starts at 2.
    EXPECT_EQ(manager->duplicateNote(source)->filename, "Plan - copy 2.md");
}

// ---- Rename ----

TEST_F(VaultFileOperationsTest, ARenameMovesTheFileAndKeepsTheTitleAsTyped) {
    // Takes the name the rename would otherwise use, which forces the numbered Trip-1.md.
    writeInPlace(QStringLiteral("Trip.md"), noteFile(QStringLiteral("Trip"), {}));
    manager->loadNotes();
    const std::optional<Note> renamed = manager->renameNote(plan(), QStringLiteral(" Trip "));
    ASSERT_TRUE(renamed.has_value());
    EXPECT_EQ(renamed->filename, "Trip-1.md");
    // The spaces around the title are dropped for the file name only; the title keeps them, in the
    // returned note and in the file.
    EXPECT_EQ(renamed->title, " Trip ");
    EXPECT_FALSE(QFileInfo::exists(pathOf(QStringLiteral("Plan.md"))));
    EXPECT_EQ(filenames().first(), "Trip-1.md");
    EXPECT_EQ(filenames().count(QStringLiteral("Plan.md")), 0);
    const QByteArray bytes = bytesOf(QStringLiteral("Trip-1.md"));
    EXPECT_TRUE(bytes.startsWith("---\ntitle: \" Trip \"\n"));
    EXPECT_TRUE(bytes.contains("tags: a, b\n")) << bytes.toStdString();
    // A rename leaves the text alone, so the heading still says Plan.
    EXPECT_TRUE(bytes.endsWith("# Plan\n- milk\n"));
}

TEST_F(VaultFileOperationsTest, ARenameToTheSameNameOrNoNameChangesNothing) {
    // "Plan" leads to the file name the note already has; the empty title and "///" leave nothing
    // to build a name from.
    for (const QString& title : {QStringLiteral("Plan"), QString(), QStringLiteral("///")})
        EXPECT_FALSE(manager->renameNote(plan(), title).has_value()) << title.toStdString();
    EXPECT_EQ(filenames(), QStringList{"Plan.md"});
    EXPECT_TRUE(QFileInfo::exists(pathOf(QStringLiteral("Plan.md"))));
}

TEST_F(VaultFileOperationsTest, ARenameOfAMissingFileFailsAndIsLogged) {
    Note gone = plan();
    // A copy of the note under a name with no file behind it, so the move itself has to fail.
    gone.filename = QStringLiteral("Missing.md");
    EXPECT_FALSE(manager->renameNote(gone, QStringLiteral("Other")).has_value());
    EXPECT_EQ(loggedContaining(QStringLiteral("Error renaming Missing.md: ")), 1);
}

// ---- Trash and undo ----

TEST_F(VaultFileOperationsTest, ADeletedNoteGoesToTheTrashAndComesBackOnce) {
    const Note note = plan();
    manager->deleteNote(note);
    EXPECT_TRUE(filenames().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(pathOf(QStringLiteral("Plan.md"))));
    // The trash may already hold files from other tests, so the check further down compares counts
    // and does not expect an empty folder.
    const QStringList trashed = QDir(trashFiles()).entryList(QDir::Files);
    ASSERT_FALSE(trashed.isEmpty());
    EXPECT_TRUE(manager->canUndoDelete());

    const std::optional<Note> restored = manager->undoDelete();
    ASSERT_TRUE(restored.has_value());
    // The whole note comes back equal, not just its text.
    EXPECT_EQ(*restored, note);
    EXPECT_EQ(filenames(), QStringList{"Plan.md"});
    EXPECT_TRUE(bytesOf(QStringLiteral("Plan.md")).contains("tags: a, b\n"));
    EXPECT_EQ(QDir(trashFiles()).entryList(QDir::Files).size(), trashed.size() - 1);
    // The trash record must go along with the file. The wildcard allows for a number added when
    // the trash already had a Plan.md.
    EXPECT_TRUE(QDir(trashFiles() + QStringLiteral("/../info"))
                    .entryList({QStringLiteral("Plan.md*.trashinfo")}, QDir::Files)
                    .isEmpty());
    // A successful undo uses up the record, so the same note cannot be restored twice.
    EXPECT_FALSE(manager->undoDelete().has_value());

    // The extra header lines came back with the note and are written again.
    manager->saveNote(*restored);
    EXPECT_TRUE(bytesOf(QStringLiteral("Plan.md")).contains("tags: a, b\n"));
}

TEST_F(VaultFileOperationsTest, AnUndoOntoARecreatedNameFailsAndKeepsBoth) {
    manager->deleteNote(plan());
    // Written directly to disk, so the list does not know that the name is in use again.
    writeInPlace(QStringLiteral("Plan.md"), "newer");
    EXPECT_FALSE(manager->undoDelete().has_value());
    EXPECT_EQ(bytesOf(QStringLiteral("Plan.md")), "newer");
    EXPECT_EQ(loggedContaining(QStringLiteral("Error restoring Plan.md: ")), 1);
    // A failed undo keeps its record; otherwise the note could no longer be restored from the app.
    EXPECT_TRUE(manager->canUndoDelete());

    // Once the name is free again, the kept record can still be restored.
    ASSERT_TRUE(QFile::remove(pathOf(QStringLiteral("Plan.md"))));
    EXPECT_TRUE(manager->undoDelete().has_value());
    EXPECT_TRUE(bytesOf(QStringLiteral("Plan.md")).contains("- milk"));
}

TEST_F(VaultFileOperationsTest, UndoRestoresOnlyTheLastOfTwoDeletions) {
    const Note other = *manager->createNote(QStringLiteral("Other"), {});
    manager->deleteNote(plan());
    manager->deleteNote(other);
    EXPECT_EQ(manager->undoDelete()->filename, "Other.md");
    // There is room for one record only: deleting Other replaced the one for Plan, which stays in
    // the trash.
    EXPECT_FALSE(manager->undoDelete().has_value());
    EXPECT_FALSE(QFileInfo::exists(pathOf(QStringLiteral("Plan.md"))));
}

TEST_F(VaultFileOperationsTest, DeletingANoteWhoseFileIsGoneOnlyForgetsIt) {
    const Note other = *manager->createNote(QStringLiteral("Other"), {});
    // Leaves a record that the next deletion must not replace, because that one moves nothing to
    // the trash.
    manager->deleteNote(other);
    const Note note = plan();
    ASSERT_TRUE(QFile::remove(pathOf(QStringLiteral("Plan.md"))));
    manager->deleteNote(note);
    EXPECT_TRUE(filenames().isEmpty());
    // The earlier record is untouched.
    EXPECT_EQ(manager->undoDelete()->filename, "Other.md");
}

TEST_F(VaultFileOperationsTest, UndoPutsTheNoteBackInDateOrder) {
    const qint64 base = QDateTime::currentSecsSinceEpoch() - 3600;
    writeInPlace(QStringLiteral("Older.md"), noteFile(QStringLiteral("Older"), {}));
    writeInPlace(QStringLiteral("Newer.md"), noteFile(QStringLiteral("Newer"), {}));
    setModified(pathOf(QStringLiteral("Older.md")), base);
    // Plan.md gets the middle date, so putting it back at either end of the list would show. The
    // steps of 60 seconds keep the order clear at whole-second precision.
    setModified(pathOf(QStringLiteral("Plan.md")), base + 60);
    setModified(pathOf(QStringLiteral("Newer.md")), base + 120);
    manager->loadNotes();
    ASSERT_EQ(filenames(), (QStringList{"Newer.md", "Plan.md", "Older.md"}));
    manager->deleteNote(plan());
    ASSERT_TRUE(manager->undoDelete().has_value());
    EXPECT_EQ(filenames(), (QStringList{"Newer.md", "Plan.md", "Older.md"}));
}

// ---- Reveal ----

class RecordingRevealer : public FileRevealer {
public:
    explicit RecordingRevealer(QStringList& shown)
        : m_shown(shown) {}
    void reveal(const QString& filePath) override { m_shown << filePath; }
    void showFolder(const QString&) override {}

private:
    // A reference, because the manager takes ownership of the revealer while the test has to read
    // the list. The list must exist for as long as reveal() can be called.
    QStringList& m_shown;
};

TEST_F(VaultFileOperationsTest, RevealShowsTheNotesFile) {
    QStringList shown;
    manager->setFileRevealer(std::make_unique<RecordingRevealer>(shown));
    manager->revealInFinder(plan());
    EXPECT_EQ(shown, QStringList{pathOf(QStringLiteral("Plan.md"))});
}

} // namespace
