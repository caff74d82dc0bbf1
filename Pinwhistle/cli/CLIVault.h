#pragma once

#include "cli/CLIError.h"
#include "platform/FileSystem.h"
#include "store/Note.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One note as read from its file, with the front-matter lines the reader did not recognise (they
// go back to the writer unchanged whenever the note is written again).
struct VaultEntry {
    Note note; // without tags: the command line reports none, so its reads skip looking for them
    QStringList extraLines;
    QString path;    // absolute path of the note file
    FileStamp stamp; // of the file as it was read
};

// The command line's only door to the vault folder. Reading and writing go through the note
// store's one reader and writer, so a file written here is the file the app would write.
class CLIVault {
public:
    // The `--vault` value when given and not empty ("~" expanded), else the app's "vaultPath"
    // setting exactly as stored.
    static CLIResult<CLIVault> locate(const std::optional<QString>& override);

    // Absolute, without a trailing slash.
    const QString& directory() const { return m_directory; }

    // One note file as the folder lists it: its name as stored and its modification time.
    struct Listed {
        QByteArray name;
        qint64 modifiedMs = 0;
    };
    // The note files (visible, directly inside the folder, extension exactly "md") in the
    // order of note lists: newest modification first, ties in file-name order. The times are
    // read in parallel; nothing else of the files is.
    CLIResult<std::vector<Listed>> newestFirst() const;
    // One listed file read as a note; nothing when it is no readable note (not UTF-8, a named
    // pipe, gone). `folder` is this vault's folder, kept open.
    std::optional<VaultEntry> entry(const FileSystem::Folder& folder, const QByteArray& name) const;
    // One file; nothing when it cannot be read or is not UTF-8.
    std::optional<VaultEntry> entry(const QString& path) const;

    // A note word: the file name with or without ".md", else a unique case-insensitive part of
    // a title. A word holding "/" or naming a hidden file is only looked for among titles, so no
    // word reaches a file outside the folder's notes. A word that names an existing file which
    // is no readable note fails, naming the file and why, and never falls through to the titles.
    CLIResult<VaultEntry> resolve(const QString& word) const;

    // The entry as its file holds it now: the same entry while the file is still the version it
    // was read from, else the file read again. A file gone meanwhile is no note for `word`.
    CLIResult<VaultEntry> current(VaultEntry entry, const QString& word) const;

    // Writes front matter and body through a hidden temporary file renamed over the note file
    // (or into place when none exists). `createNew` puts it only into a name that is still free;
    // with `expected`, it replaces only that version of the file, checked just before the
    // rename (see AtomicFile::write). Either refusal writes nothing and is said in the result.
    struct Written {
        QString path;    // of the note file
        FileStamp stamp; // of the file written
        bool nameTaken = false;
        bool changedMeanwhile = false;
    };
    CLIResult<Written> write(const Note& note, const QStringList& extraLines,
                             bool createNew = false,
                             const std::optional<FileStamp>& expected = std::nullopt) const;

    // A free file name for a new note titled `title`: the sanitised title (or "Untitled"),
    // then "-1", "-2" ... before ".md" while the name is taken.
    QString uniqueFilename(const QString& title) const;

    // Moves the entry's file to the Trash; gives the path it has there.
    CLIResult<QString> moveToTrash(const VaultEntry& entry) const;

    static std::optional<QDateTime> modificationDate(const QString& path);
    // True once the file is no longer the one `written` stands for (another write replaced or
    // changed it), checked at once and then every 50 ms until `timeoutSeconds` have passed. A
    // write-back is seen whatever time it carries, even one within the same clock tick.
    static bool waitForWriteBack(const QString& path, const FileStamp& written,
                                 double timeoutSeconds);

    QString pathOf(const QString& filename) const;

private:
    explicit CLIVault(QString directory)
        : m_directory(std::move(directory)) {}

    QString m_directory;
};
