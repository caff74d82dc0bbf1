#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QString>

// How the changing verbs put a note file in place: the bytes go to the hidden temporary file
// ".<file name>.pinwhistle-<process id>" beside it, which is then renamed over the note file
// in one step (or, for a new note, moved to a name that must still be free).
namespace CLINoteFile {

enum class Placement {
    replace,   // an existing note file is replaced
    createNew, // fails with EEXIST when anything has taken the name meanwhile
};

// `filename` is one name inside `folder`. When the temporary file cannot be written, or the
// rename fails for any reason but a taken name, the temporary file is left where it is (hidden,
// never listed) and the note file keeps its bytes.
FileResult write(const QString& folder, const QString& filename, const QByteArray& bytes,
                 Placement placement);

QString temporaryName(const QString& filename);

} // namespace CLINoteFile
