/*
 * Runs the vault layer directly, without a command line, on real files in a temporary folder. The
 * tests build a note, write it or look it up, and compare the folder's names and bytes with what
 * the header serializer gives. A write can fail, or succeed and still report a taken name, so a
 * caller has to look at both. Stamps and modification times link a write to the later wait for
 * another program's change.
 */
#include "CLITestSupport.h"

#include "cli/CLIVault.h"
#include "store/FrontMatter.h"

#include <QFileInfo>

namespace {

class CLIVaultFiles : public CLIVaultTest {
protected:
    // Looks the folder up anew on each call and dereferences the result unchecked, so the
    // temporary folder must exist.
    CLIVault vault() const { return *CLIVault::locate(vaultPath()); }

    // Hidden entries and folders count too, so a temporary file left by a write shows up in the
    // list.
    QStringList names() const {
        return QDir(vaultPath())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QByteArray contentsOf(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static Note note(const QString& filename, const QString& title, const QString& body) {
        return Note::make({.filename = filename,
                           .title = title,
                           .content = body,
                           .createdAt = utc("2026-09-20T18:40:11Z"),
                           .modifiedAt = utc("2026-09-20T18:40:11Z")});
    }
};

TEST_F(CLIVaultFiles, AnEmptyWordResolvesToNoNoteEvenInAVaultOfOne) {
    addNote("Only.md", "Only");
    // An empty string is a prefix of any title, so a plain prefix search would find Only.md here.
    const CLIResult<VaultEntry> found = vault().resolve("");
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().kind, CLIError::Kind::notFound);
}

TEST_F(CLIVaultFiles, FreeNamesFollowTheNewNoteRule) {
    EXPECT_EQ(vault().uniqueFilename("Plan"), "Plan.md");
    addNote("Plan.md", "Plan");
    EXPECT_EQ(vault().uniqueFilename("Plan"), "Plan-1.md");
    addNote("Plan-1.md", "Plan");
    EXPECT_EQ(vault().uniqueFilename("Plan"), "Plan-2.md");
    EXPECT_EQ(vault().uniqueFilename("..."), "Untitled.md");
    // The colon and the slash each become a hyphen, and the space after the colon stays.
    EXPECT_EQ(vault().uniqueFilename("Meeting: 10/12"), "Meeting- 10-12.md");
}

TEST_F(CLIVaultFiles, AWriteIsTheStoresHeaderAndBodyAndLeavesNoTemporaryFile) {
    const Note shop = note("Shop.md", "Shop", "# Shop\n\nmilk\n");
    const CLIResult<CLIVault::Written> written = vault().write(shop, {"tags: a, b"});
    ASSERT_TRUE(written) << written.error().message.toStdString();
    EXPECT_EQ(written->path, pathOf("Shop.md"));
    // The returned stamp is that of the file now in place, so a later wait can compare against it.
    EXPECT_EQ(written->stamp, FileSystem::status(pathOf("Shop.md")).stamp);
    const QByteArray expected =
        (FrontMatter::serialize(shop, {"tags: a, b"}) + shop.content).toUtf8();
    EXPECT_EQ(contentsOf(pathOf("Shop.md")), expected);
    EXPECT_EQ(names(), QStringList{"Shop.md"});

    // Over an existing file: replaced whole, still nothing left beside it.
    const Note changed = note("Shop.md", "Shop", "# Shop\n\neggs\n");
    ASSERT_TRUE(vault().write(changed, {}));
    EXPECT_EQ(contentsOf(pathOf("Shop.md")),
              (FrontMatter::serialize(changed, {}) + changed.content).toUtf8());
    EXPECT_EQ(names(), QStringList{"Shop.md"});

    // A read gives back what was written.
    const std::optional<VaultEntry> back = vault().entry(pathOf("Shop.md"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->note.content, changed.content);
    EXPECT_EQ(back->note.title, "Shop");
}

TEST_F(CLIVaultFiles, ACreatingWriteNeverReplacesAFileThatAppearedMeanwhile) {
    addFile("Plan.md", "someone else's plan\n");
    const CLIResult<CLIVault::Written> written =
        vault().write(note("Plan.md", "Plan", "# Plan\n"), {}, true);
    // A taken name is not an error: the result is ok, and a caller that tests just the result
    // would miss it.
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->nameTaken);
    EXPECT_EQ(contentsOf(pathOf("Plan.md")), "someone else's plan\n");
    EXPECT_EQ(names(), QStringList{"Plan.md"});
}

TEST_F(CLIVaultFiles, AFailedWriteKeepsTheFolderAsItWas) {
    // A folder in the note's place cannot be replaced by a file, which makes the write fail
    // without any hook.
    QDir(vaultPath()).mkdir("Folder.md");
    const CLIResult<CLIVault::Written> written =
        vault().write(note("Folder.md", "Folder", "x"), {});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, CLIError::Kind::failure);
    EXPECT_TRUE(written.error().message.contains("Folder.md"));
    EXPECT_TRUE(QFileInfo(pathOf("Folder.md")).isDir());
    EXPECT_EQ(names(), QStringList{"Folder.md"});
}

TEST_F(CLIVaultFiles, AWriteNeverFollowsALinkOutOfTheVault) {
    QTemporaryDir elsewhere;
    const QString outside = QDir(elsewhere.path()).filePath("target.md");
    QFile target(outside);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("not a note of this vault\n");
    target.close();
    ASSERT_TRUE(QFile::link(outside, pathOf("Linked.md")));
    // The write replaces the link itself by a regular file, so the target's bytes stay.
    ASSERT_TRUE(vault().write(note("Linked.md", "Linked", "# Linked\n"), {}));
    EXPECT_EQ(contentsOf(outside), "not a note of this vault\n");
    EXPECT_FALSE(QFileInfo(pathOf("Linked.md")).isSymLink());
}

TEST_F(CLIVaultFiles, MovingToTheTrashGivesThePathThere) {
    addNote("Old.md", "Old", "bye\n");
    const std::optional<VaultEntry> old = vault().entry(pathOf("Old.md"));
    ASSERT_TRUE(old);
    const CLIResult<QString> trashed = vault().moveToTrash(*old);
    ASSERT_TRUE(trashed) << trashed.error().message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pathOf("Old.md")));
    EXPECT_TRUE(trashed->startsWith(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/"))
        << trashed->toStdString();
    EXPECT_TRUE(contentsOf(*trashed).endsWith("bye\n"));
}

TEST_F(CLIVaultFiles, TheWriteBackWaitSeesAnyChangeOfTheWrittenFile) {
    addNote("Open.md", "Open", "", utc("2026-09-20T12:00:00Z"));
    const QString path = pathOf("Open.md");
    EXPECT_EQ(CLIVault::modificationDate(path), utc("2026-09-20T12:00:00Z"));
    EXPECT_FALSE(CLIVault::modificationDate(pathOf("missing.md")));
    const FileStamp written = FileSystem::status(path).stamp;
    // Nothing has touched the file since the stamp was taken, so the wait runs out its 0.1 s and
    // returns false.
    EXPECT_FALSE(CLIVault::waitForWriteBack(path, written, 0.1));
    // A write-back that carries an earlier time is a write-back all the same.
    addNote("Open.md", "Open", "back", utc("2026-09-20T11:00:00Z"));
    // The time went back by an hour, so a wait that looked just for a newer time would miss the
    // change.
    EXPECT_TRUE(CLIVault::waitForWriteBack(path, written, 1.5));
    // A missing file is no write-back, so the wait ends in false.
    EXPECT_FALSE(CLIVault::waitForWriteBack(pathOf("missing.md"), written, 0.1));
}

} // namespace
