#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QString>

// Writes a whole file in a folder so that readers see either the old or the new bytes: a hidden
// temporary file in the same folder is written, flushed to disk and renamed over the name, then
// the folder itself is flushed. The name is one path component, and a symbolic link at it is
// replaced, never written through, so the bytes always land inside the folder.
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
};

WriteResult write(const QString& folder, const QString& name, const QByteArray& bytes,
                  Placement placement = Placement::replaceExisting);

// True for a name that stays inside its folder: not empty, no "/", not "." or "..".
bool isPlainName(const QString& name);

} // namespace AtomicFile
