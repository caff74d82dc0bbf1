#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

// What a folder of note files needs from the file system, through POSIX calls: listings in the
// system's own order, status without following links, checked reads that never wait on a special
// file, moves that never replace, and the lock its writers share.

// The identity of a file's content as seen at one moment: the content-modification time in
// nanoseconds together with the size and the inode. An atomic replace gives a new inode and
// most edits a new size, so a change is seen even when the clock has not ticked since the last
// write (file times are only as fine as the kernel's clock tick).
struct FileStamp {
    qint64 modifiedNs = distantPastNs;
    qint64 size = -1;
    quint64 inode = 0;

    static constexpr qint64 distantPastNs = std::numeric_limits<qint64>::min();

    // The stamp of a file whose date could not be read.
    static FileStamp distantPast() { return {}; }
    bool isDistantPast() const { return modifiedNs == distantPastNs; }
    QDateTime modificationDate() const;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

enum class FileKind { missing, regular, directory, symlink, fifo, socket, device, other };

struct FileStatus {
    FileKind kind = FileKind::missing;
    FileStamp stamp;
    std::optional<QDateTime> creationDate; // birth time, when the file system keeps one
    std::optional<QDateTime> modificationDate;
    int errorCode = 0; // errno of a failed status call; ENOENT for a missing item

    bool exists() const { return kind != FileKind::missing; }
};

// An operation's outcome: on failure a sentence naming the file and the system's reason.
struct FileResult {
    bool ok = true;
    int errorCode = 0;
    QString error;

    static FileResult success() { return {}; }
    static FileResult failure(int code, const QString& what);
};

namespace FileSystem {

enum class Links { follow, noFollow };

FileStatus status(const QString& path, Links links = Links::follow);

// True when anything, a dangling symbolic link included, has this path.
bool itemExists(const QString& path);

// Makes the folder and the parents it lacks; a folder already there is fine. A failure carries
// the errno of the mkdir that failed (EEXIST when something else has the name).
FileResult makeFolder(const QString& path);

struct Listing {
    FileResult result;
    std::vector<QString> names; // in the order the system lists them; "." and ".." left out
};
Listing listFolder(const QString& path);

// The same with the names as the file system stores them, decoded by nobody: the listing of a
// folder of 100,000 notes costs the kernel's time alone. `keep` chooses the names kept.
struct RawListing {
    FileResult result;
    std::vector<QByteArray> names;
};
RawListing listRawNames(const QString& path, bool (*keep)(const char* name, std::size_t length));
// The same handed over a batch at a time as the kernel gives them, so that work on the first
// names can start while the rest of a large folder is still being listed.
FileResult listRawNames(const QString& path, bool (*keep)(const char* name, std::size_t length),
                        const std::function<void(std::vector<QByteArray>&&)>& batch);

// Reads open a name without waiting (a named pipe or a device would otherwise block until a
// writer appears), follow links, and refuse anything but a regular file once it is open, so the
// answer is about the file actually read.
struct ReadResult {
    FileResult result;
    QByteArray bytes;
    FileStatus status; // taken from the open file before its bytes are read
};
// Reads the whole file.
ReadResult readFile(const QString& path);

// A whole file read as strict UTF-8: a malformed or cut-off sequence fails with EILSEQ. The text
// is decoded while it is read, so the file's bytes never exist beside the whole text.
struct TextResult {
    FileResult result;
    QString text;
    FileStatus status; // as for ReadResult
};
TextResult readText(const QString& path);

// A folder kept open, so that many files in it are reached without walking its path each time.
class Folder {
public:
    explicit Folder(const QString& path);
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The failure to open it, when it is not open.
    const FileResult& openResult() const { return m_openResult; }

    // As the free functions, for the entry `name` of this folder.
    FileStatus status(const QString& name, Links links = Links::follow) const;
    // The same for a name as the file system stores it.
    FileStatus status(const QByteArray& name, Links links = Links::follow) const;
    ReadResult readFile(const QString& name) const;
    TextResult readText(const QString& name) const;

    const QString& path() const { return m_path; }
    int descriptor() const { return m_fd; }

private:
    QString m_path;
    int m_fd = -1;
    FileResult m_openResult;
};

// Moves `from` to `to`, failing with EEXIST when anything exists at `to`: never replaces.
// Across file systems the file is copied first and linked into place exclusively. When the
// file is at `to` but `from` could not be removed, the move fails with the reason of that
// removal and `sourceStayed`: both names then hold the file.
struct MoveResult : FileResult {
    bool sourceStayed = false;
};
MoveResult moveNoReplace(const QString& from, const QString& to);

// The system's sentence for an errno value.
QString errorText(int code);

// What a file of this kind is called in a message ("a named pipe").
QString kindText(FileKind kind);

// The advisory lock that every Pinwhistle writer of a folder holds while it reads a file to
// change it, writes the new version and puts it in place, so that two writers never work on
// the same version: flock(2) on the folder's own descriptor, which makes no file. The lock goes
// with the descriptor, so a writer that dies lets go of it.
class FolderLock {
public:
    // How long a writer waits for another one before it gives up.
    static constexpr std::chrono::milliseconds defaultBound{2000};

    // Waits at most `bound` for the lock. On a file system that keeps no such locks, the lock
    // counts as held (there is nothing to wait for).
    explicit FolderLock(const QString& folder, std::chrono::milliseconds bound = defaultBound);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool isHeld() const { return m_result.ok; }
    // Another holder kept it for the whole bound (errorCode ETIMEDOUT). A folder that cannot be
    // opened is not held either; writing into it then fails on its own.
    bool isBusy() const { return m_result.errorCode == ETIMEDOUT; }
    const FileResult& result() const { return m_result; }

private:
    int m_fd = -1;
    FileResult m_result;
};

} // namespace FileSystem
