#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Moving the note files from one notes folder to another, when the user picks a new folder and
// asks for the notes to come along. Only the old folder's own visible Markdown files move; other
// files, sub-folders and hidden entries stay. Nothing is ever replaced: a name already taken in
// the new folder gives the moved file the first free name "<stem>-<n>.md", and a file that
// already is its destination (the same folder under another path) is left where it is. Every
// step is logged in the "vault" category. Main thread; runs to its end synchronously.
namespace VaultMove {

struct Outcome {
    // One entry per failed step: a folder that could not be made, a file that did not move.
    QStringList failures;
    // How many files could not be moved.
    int filesStayed = 0;
    // Old and new name the same folder: nothing was moved or removed.
    bool sameFolder = false;
    bool oldFolderRemoved = false;
    // The name each moved file has in the new folder, by its name in the old one (the same
    // name for a file that already was its destination).
    QHash<QString, QString> movedAs;
};

// Creates the new folder (with its parents), moves the files, and removes the old folder when
// every file moved and it holds nothing at all any more (hidden entries count).
Outcome moveNotes(const QString& oldPath, const QString& newPath);

// The alert shown when files stayed behind.
inline const QString failureMessage = QStringLiteral("Some notes couldn't be moved");
QString failureInformativeText(int filesStayed, const QString& oldPath);

} // namespace VaultMove
