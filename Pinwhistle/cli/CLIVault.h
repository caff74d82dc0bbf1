#pragma once

#include "cli/CLIError.h"
#include "store/Note.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One note as read from its file, with the front-matter lines the reader did not recognise (they
// go back to the writer unchanged whenever the note is written again).
struct VaultEntry {
    Note note;
    QStringList extraLines;
    QString path; // absolute path of the note file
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

    // Every readable note file (visible, directly inside the folder, extension exactly "md"),
    // in file-name order. Files that are not UTF-8 or cannot be read are left out. Read and
    // parsed in parallel.
    CLIResult<std::vector<VaultEntry>> entries() const;
    // One file; nothing when it cannot be read or is not UTF-8.
    std::optional<VaultEntry> entry(const QString& path) const;

    // A note word: the file name with or without ".md", else a unique case-insensitive part of
    // a title. A word holding "/" or naming a hidden file is only looked for among titles, so no
    // word reaches a file outside the folder's notes.
    CLIResult<VaultEntry> resolve(const QString& word) const;

    // Writes front matter and body through a hidden temporary file renamed over the note file
    // (or into place when none exists). `createNew` refuses a name that appeared meanwhile.
    // Returns the path of the note file.
    CLIResult<QString> write(const Note& note, const QStringList& extraLines,
                             bool createNew = false) const;

    // A free file name for a new note titled `title`: the sanitised title (or "Untitled"),
    // then "-1", "-2" ... before ".md" while the name is taken.
    QString uniqueFilename(const QString& title) const;

    // Moves the entry's file to the Trash; gives the path it has there.
    CLIResult<QString> moveToTrash(const VaultEntry& entry) const;

    static std::optional<QDateTime> modificationDate(const QString& path);
    // True once the file's modification time is later than `after`, checked at once and then
    // every 50 ms until `timeoutSeconds` have passed.
    static bool waitForWriteBack(const QString& path, const QDateTime& after,
                                 double timeoutSeconds);

    QString pathOf(const QString& filename) const;

private:
    explicit CLIVault(QString directory)
        : m_directory(std::move(directory)) {}

    QString m_directory;
};
