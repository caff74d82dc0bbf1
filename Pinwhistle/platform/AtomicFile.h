#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

// Writes a whole file in a folder so that readers see either the old or the new bytes: a hidden
// temporary file in the same folder is written, flushed to disk and renamed over the name, then
// the folder itself is flushed. The name is one path component, and a symbolic link at it is
// replaced, never written through, so the bytes always land inside the folder.
//
// Every writer of note files, the app and the command line, writes through here, while it holds
// the folder's lock (FileSystem::FolderLock).
namespace AtomicFile {

enum class Placement {
    replaceExisting, // an existing file (or link) of that name is replaced
    createNew,       // fails with EEXIST when anything has the name
};

struct WriteResult {
    FileResult result;
    // The stamp of the file as written, taken from the temporary file before it was renamed
    // into place, so that a write by someone else after the rename is never taken for ours.
    FileStamp stamp;
    // The name no longer held the expected file just before the rename (someone else wrote it
    // meanwhile); nothing was replaced and the temporary file is gone.
    bool changedMeanwhile = false;
};

// With `expected`, a replacing write goes ahead only while the name still refers to the file of
// that stamp (links followed, as a reader sees it; the stamp of a missing file when there was
// none), checked just before the rename.
//
// A replacing write also moves the file's modification time on to the next whole second when
// it would otherwise stay within the second of the version it replaces: the whole-second stamp
// that `pinwhistle show` prints then changes with every write of ours, which is what the command
// line's `--if-unchanged` compares.
WriteResult write(const QString& folder, const QString& name, const QByteArray& bytes,
                  Placement placement = Placement::replaceExisting,
                  const std::optional<FileStamp>& expected = std::nullopt);

// The same for text, written as UTF-8 a piece at a time: a large text is never held a second
// time as bytes.
WriteResult writeText(const QString& folder, const QString& name,
                      std::initializer_list<QStringView> parts,
                      Placement placement = Placement::replaceExisting,
                      const std::optional<FileStamp>& expected = std::nullopt);

// True for a name that stays inside its folder: not empty, no "/", not "." or "..".
bool isPlainName(const QString& name);

// Temporary files are named ".pinwhistle-<process id>-<random>", short whatever the note's name;
// their writer holds a lock on them until they are renamed into place. The owner's process id
// of such a name, also of the longer names earlier versions used (".<name>.pinwhistle-<pid>").
std::optional<qint64> temporaryOwner(const QString& name);

// Removes the temporary files of writers that are gone (killed before their rename) from
// `folder`, given its listing: only when the owner's process no longer runs and nobody holds the
// file's lock, so a live writer's file is never touched.
void removeLeftovers(const QString& folder, const std::vector<QString>& names);
// The same after listing the folder.
void removeLeftovers(const QString& folder);

// For tests: called once the new bytes are on disk, just before the name is checked and
// replaced; a non-zero errno fails the write there as a failing system call would.
class ScopedBeforeReplace {
public:
    using Hook = std::function<int(const QString& folder, const QString& name)>;
    explicit ScopedBeforeReplace(Hook hook);
    ~ScopedBeforeReplace();
    ScopedBeforeReplace(const ScopedBeforeReplace&) = delete;
    ScopedBeforeReplace& operator=(const ScopedBeforeReplace&) = delete;
};

} // namespace AtomicFile
