#pragma once

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/NotificationCenter.h"
#include "store/Note.h"
#include "store/VaultStateLedger.h"
#include "store/VaultSync.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

class FileRevealer;
class FileWatcher;

// The one note store of the application process. It chooses the notes folder, reads every
// note file into `notes`, and is the only writer of note files inside the application:
// creating, saving, duplicating, renaming, trashing and restoring them. It watches the folder,
// re-reads it off the main thread after edits made by other programs and announces the
// differences ("VaultNotesChangedExternally"); a save first merges an edit made on disk since
// the store last read or wrote the file.
//
// Everything but the static members is used on the main thread only. The published state
// (`currentVault`, `notes`, `isLoading`, `pendingICloudCount`) announces each real change with
// its signal.
class VaultManager : public QObject {
    Q_OBJECT

public:
    // Sets every field to its initial value; with true also chooses and creates the folder
    // from the "vaultPath" setting (Documents/Pinwhistle when it is empty or names no folder),
    // loads every note before returning and starts watching the folder.
    explicit VaultManager(bool configuringVault, QObject* parent = nullptr);
    ~VaultManager() override;

    static inline const QString externalChangesNotification =
        NotificationName::VaultNotesChangedExternally;
    static inline const QString saveFailedNotification = NotificationName::VaultSaveFailed;
    static inline const QString defaultVaultName = QStringLiteral("Pinwhistle");

    const std::optional<Vault>& currentVault() const { return m_currentVault; }
    // Newest modification first after a load.
    const QList<Note>& notes() const { return m_notes; }
    bool isLoading() const { return m_isLoading; }
    // Cloud placeholders ("<name>.md.icloud") seen at the last read; nothing downloads them.
    int pendingICloudCount() const { return m_pendingICloudCount; }

    // Reads the whole folder on this thread and installs the result without announcing it.
    void loadNotes();

    // A new note file named after the title (numbered when taken, "Untitled" when the title
    // leaves no name), its colour from the argument or "defaultNoteColor", its opacity from
    // "defaultNoteOpacity", an empty body given the heading "# <title>". Never replaces a
    // file; none when there is no vault or the file could not be written.
    std::optional<Note> createNote(const QString& title, const QString& content,
                                   std::optional<NoteColor> color = std::nullopt);
    // Writes the note's file at once; false when it was not written. A failure is logged and
    // broadcast ("VaultSaveFailed").
    bool saveNote(const Note& note);
    // Writes into this folder a note whose save failed elsewhere (or here, before the folder
    // was made again), so that the text only its window held is not lost. `olderVersion` names
    // a file here that holds an earlier version of the same note, which the note replaces;
    // otherwise, or when that file cannot be written, the note keeps its file name while that
    // is free and takes the first free one after it ("Plan-1.md") when not: another note's
    // file is never replaced. The note as written; none when no file could be written.
    std::optional<Note> rescueNote(const Note& note, const std::optional<QString>& olderVersion);
    // Keeps the version of the file the store last read in a conflict copy beside it, as a
    // save does when both sides changed the body: for a window that keeps its own unsaved text
    // over what another program wrote. False when there is no such note or no copy was written.
    bool keepDiskVersionAside(const QString& filename);
    // An open copy "<name> - copy.md", offset 24 points right and down, without reminder.
    std::optional<Note> duplicateNote(const Note& note);
    // Moves the file to the name the title gives and keeps the title as typed; none when the
    // title gives no other free name or the file cannot be moved.
    std::optional<Note> renameNote(const Note& note, const QString& newTitle);
    // Moves the file to the Trash, keeping the note for one undo.
    void deleteNote(const Note& note);
    // Moves the last trashed note back, never over a file that has taken its name.
    std::optional<Note> undoDelete();
    bool canUndoDelete() const { return m_lastDeletedNote && m_lastDeletedTrashPath; }
    // Shows the note's file in the file manager.
    void revealInFinder(const Note& note);

    // Replaces how files are shown (the file manager over D-Bus by default).
    void setFileRevealer(std::unique_ptr<FileRevealer> revealer);

    // Observation points for diagnostics and tests: the folder watcher (absent without a
    // vault or when watching failed), and how many background reloads read every file.
    const FileWatcher* fileWatcher() const { return m_fileWatcher.get(); }
    int backgroundReadCount() const { return m_backgroundReadCount; }

    // ---- The note file reader and file names, shared with the command line (pure) ----

    // What the file system reports for a note file; either date may be missing.
    struct FileAttributes {
        std::optional<QDateTime> creationDate{};
        std::optional<QDateTime> modificationDate{};
    };

    struct ParsedNote {
        Note note;
        QStringList extraLines; // header lines the reader did not recognise
    };

    // The one note-file parser. `path` is the file's path (only its last component, the file
    // name, is used). Never fails: a text without a header is all body. A text handed over with
    // std::move becomes the body in place, without a copy. Without `withTags` the body is not
    // looked through for tags (the command line reports none).
    static ParsedNote note(QString raw, const QString& path, const FileAttributes& attributes,
                           bool withTags = true);

    // One note file as the app and the command line both read it: opened without waiting on a
    // named pipe or device, refused unless it is a regular file, decoded as strict UTF-8 (a file
    // that is not is never taken for text, so never rewritten), then parsed.
    struct NoteFileRead {
        enum class Outcome { note, folder, unreadable, undecodable };
        Outcome outcome = Outcome::unreadable;
        // Of the file read; of the name when it could not be read.
        FileStamp stamp;
        std::optional<ParsedNote> parsed;
        // Why it is no note, for messages: "it is not valid UTF-8 text", "it is a named pipe,
        // not a regular file", or the system's reason.
        QString reason;
    };
    static NoteFileRead readNoteFile(const FileSystem::Folder& folder, const QString& name,
                                     bool withTags = true);
    static NoteFileRead readNoteFile(const QString& path, bool withTags = true);

    // The one writer of note files, for the app and the command line: the header for the note
    // and its extra lines, then its body, written atomically into `folder` (see
    // AtomicFile::write for `placement` and `expected`).
    static AtomicFile::WriteResult
    writeNoteFile(const QString& folder, const Note& note, const QStringList& extraLines,
                  AtomicFile::Placement placement = AtomicFile::Placement::replaceExisting,
                  const std::optional<FileStamp>& expected = std::nullopt);

    // The words after "#" in a body. First-level heading lines ("# Trip") are skipped.
    static QSet<QString> extractTags(const QString& body);

    // A note file's name: visible, with the extension exactly "md".
    static bool isNoteFilename(const QString& name);
    // The file-name base for a title (without ".md"), possibly empty: the ten characters
    // / : \ ? * " < > | . become "-", white space and then dashes are trimmed at both ends,
    // and the result is cut to 185 bytes of UTF-8 at a character boundary.
    static QString sanitizeFilename(const QString& title);

    // Whether a file name is taken in the notes folder.
    using IsTaken = std::function<bool(const QString& filename)>;
    // Anything at the path counts, a dangling symbolic link included.
    static IsTaken takenIn(const QString& folder);

    struct NewNoteName {
        QString filename;
        QString title;
    };
    // "Plan.md", else "Plan-1.md", "Plan-2.md" ...; a title without a letter or digit that
    // leaves no base becomes "Untitled".
    static NewNoteName newNoteFilename(const QString& title, const IsTaken& isTaken);

    // "Plan - copy.md", else "Plan - copy 2.md", "Plan - copy 3.md" ...
    static QString copyFilename(const QString& sourceTitle, const IsTaken& isTaken);

    // "Trip.md", else "Trip-1.md" ...; none when the title leaves no base or when the search
    // reaches the note's own file (the rename would change nothing).
    static std::optional<QString> renameFilename(const QString& currentFilename,
                                                 const QString& newTitle, const IsTaken& isTaken);

signals:
    void currentVaultChanged();
    void notesChanged();
    void isLoadingChanged();
    void pendingICloudCountChanged();

private:
    // Reading the folder: no store state, so the background reload runs these off the main
    // thread.
    struct ReadResult {
        QList<Note> notes; // newest modification first, ties in listing order
        // The stamp of every listed note file by file name, unreadable ones included.
        QHash<QString, FileStamp> dates;
        int pendingCount = 0;
        QHash<QString, QStringList> extras; // only files that have extra lines
        // Files skipped because they are not valid UTF-8, with the stamp they had: they are
        // never written over while unchanged.
        QHash<QString, FileStamp> undecodable;
    };
    // None when the folder cannot be listed (logged).
    static std::optional<ReadResult> readVault(const QString& folder);
    // The stamps of the folder's visible ".md" entries; empty when it cannot be listed.
    static QHash<QString, FileStamp> diskSnapshot(const QString& folder);

    static constexpr qsizetype filenameByteBudget = 185;
    static QString withinFilenameBudget(const QString& base);

    enum class Placement { replaceExisting, createNew };
    enum class SaveOutcome { saved, refused, nameTaken, failed };
    struct SaveOptions {
        Placement placement = Placement::replaceExisting;
        // The version the merge compares against, when it is not the list's note of that name.
        std::optional<Note> lastSaved{};
        // A title that stays whatever the merge brings from disk.
        std::optional<QString> keptTitle{};
    };

    // What the save of a file finds on disk.
    struct UnseenEdit {
        enum class Kind { none, merged, undecodable } kind = Kind::none;
        VaultSync::ModifiedNote modified{};
        // The version on disk this was decided on; the write replaces only that version.
        FileStamp diskStamp{};
        // The disk version when both sides edited the body, with its extra lines.
        std::optional<ParsedNote> conflictingDisk{};
    };

    void setupVault();
    void startFileWatcher();
    void reloadFromWatcher(bool everyFileMayHaveChanged);

    struct ReloadOutcome {
        std::optional<ReadResult> result;
        std::optional<VaultSync::ExternalChanges> changes;
        bool didRead = false;
        bool forced = false; // every file was to be read, whatever the dates said
    };
    void finishReload(quint64 generation, ReloadOutcome outcome, const QList<Note>& previous);
    void apply(std::optional<ReadResult> result, const QList<Note>& previous,
               bool announcingExternalChanges,
               std::optional<VaultSync::ExternalChanges> precomputed = std::nullopt);

    void recordOwnWrite(const QString& filename, const FileStamp& stamp);
    SaveOutcome save(const Note& note, const SaveOptions& options);
    // Writes the note `candidate` gives as a new file, asking again while its name turns out
    // to be taken.
    std::optional<Note> createUnderFreeName(const std::function<Note()>& candidate);
    std::optional<Note> makeNote(const QString& title, const QString& content,
                                 std::optional<NoteColor> color);
    UnseenEdit mergeUnseenExternalEdit(const Note& live, const QString& path,
                                       const std::optional<Note>& lastSavedOverride);
    bool keepConflictingDiskVersion(const Note& written, const ParsedNote& disk);
    bool isInsideVault(const QString& path) const;
    void saveFailed(const QString& filename, const QString& message);
    QString pathOf(const QString& filename) const;
    IsTaken isTaken() const;

    void setCurrentVault(std::optional<Vault> vault);
    void setNotes(QList<Note> notes);
    void setIsLoading(bool loading);
    void setPendingICloudCount(int count);

    std::optional<Vault> m_currentVault;
    QList<Note> m_notes;
    bool m_isLoading = false;
    int m_pendingICloudCount = 0;

    std::unique_ptr<FileWatcher> m_fileWatcher;
    VaultStateLedger m_ledger;
    QHash<QString, QStringList> m_frontMatterExtras;
    QHash<QString, FileStamp> m_undecodable;
    // Serial: one background re-read at a time ("com.pinwhistle.vault-io").
    QThreadPool m_ioQueue;
    // Bumped by every in-memory change of the list and by the start of every load or reload;
    // a background read is installed only when the number has not moved since it started, so
    // a late result can never overwrite a newer change.
    quint64 m_reloadGeneration = 0;
    // Reloads whose result has not come back yet; when the last one is dropped as stale,
    // nothing else would end the loading state.
    int m_reloadsInFlight = 0;
    int m_backgroundReadCount = 0;

    std::optional<Note> m_lastDeletedNote;
    std::optional<QString> m_lastDeletedTrashPath;
    std::optional<QStringList> m_lastDeletedExtras;

    std::unique_ptr<FileRevealer> m_revealer;
};
