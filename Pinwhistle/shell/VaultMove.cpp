/*
 * Moves the Markdown files of one notes folder into another, and reports what happened in an
 * Outcome. moveNotes makes the target, rules out that both paths are one folder, then handles the
 * sorted names one by one, choosing a free name where one is taken. A failed file does not stop
 * the others; it is recorded and the loop goes on. The old folder is removed only if no step
 * failed, so the failure list decides both the caller's alert and that last step.
 */
#include "shell/VaultMove.h"

#include "platform/FileSystem.h"
#include "store/DiagnosticLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace VaultMove {
namespace {

void log(const QString& message) {
    DiagnosticLog::shared().append(message, QStringLiteral("vault"));
}

// True when both paths name one file (the same device and inode), links not followed.
bool isSameFile(const QString& a, const QString& b) {
    // If either path cannot be examined the answer is false, and the caller then treats the two as
    // different files and looks for a free name.
    struct stat first {};
    struct stat second {};
    return ::lstat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::lstat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The suffix is what follows the last dot and must be lower case: "a.b.md" is moved, "A.MD" stays.
bool isMovedName(const QString& name) {
    return !name.startsWith(u'.') && QFileInfo(name).suffix() == QLatin1String("md");
}

} // namespace

QString failureInformativeText(int filesStayed, const QString& oldPath) {
    return QString::number(filesStayed) + QStringLiteral(" file(s) stayed in the old folder:\n") +
           oldPath +
           QStringLiteral("\n\nThey're safe there. Move them by hand or try again. Free disk "
                          "space and folder permissions are the usual causes.");
}

Outcome moveNotes(const QString& oldPath, const QString& newPath) {
    Outcome outcome;
    const QDir target(newPath);
    // A failure here does not end the move; the files are still tried and counted one by one. This
    // entry holds the reason rather than a file name, so failures can have more entries than
    // filesStayed, and it alone is enough to keep the old folder.
    if (const FileResult made = FileSystem::makeFolder(newPath); !made.ok) {
        const QString reason = FileSystem::errorText(made.errorCode);
        log(QStringLiteral("Vault move: createDirectory failed (%1): %2").arg(newPath, reason));
        outcome.failures << reason;
    }

    const QString oldCanonical = QFileInfo(oldPath).canonicalFilePath();
    // The canonical path of a missing folder is empty, so without the first test two missing
    // folders would count as the same one.
    if (!oldCanonical.isEmpty() && oldCanonical == QFileInfo(newPath).canonicalFilePath()) {
        log(QStringLiteral("Vault move: %1 and %2 are the same folder, nothing moved")
                .arg(oldPath, newPath));
        outcome.sameFolder = true;
        return outcome;
    }

    FileSystem::Listing listing = FileSystem::listFolder(oldPath);
    if (!listing.result.ok)
        return outcome; // nothing to move; the old folder stays
    // The order decides who keeps a name. Say the old folder has "a.md" and "a-1.md" and the new
    // one has "a.md": "a-1.md" sorts first and keeps its name, then "a.md" finds "a-1.md" taken
    // and becomes "a-2.md".
    std::sort(listing.names.begin(), listing.names.end());
    for (const QString& name : listing.names) {
        const QString source = QDir(oldPath).filePath(name);
        // Links are not followed, so a link to a folder does not count as a directory here.
        if (!isMovedName(name) ||
            FileSystem::status(source, FileSystem::Links::noFollow).kind == FileKind::directory)
            continue;
        QString destination = target.filePath(name);
        if (FileSystem::itemExists(destination)) {
            if (isSameFile(source, destination)) {
                outcome.movedAs.insert(name, name); // already there under another path
                continue;
            }
            // The base name keeps inner dots, so "a.b.md" becomes "a.b-1.md".
            const QString stem = QFileInfo(name).completeBaseName();
            for (int n = 1; FileSystem::itemExists(destination); ++n)
                destination = target.filePath(stem + u'-' + QString::number(n) + ".md");
            log(QStringLiteral("Vault move: %1 already exists at destination, moved as %2")
                    .arg(name, QFileInfo(destination).fileName()));
        }
        const FileSystem::MoveResult moved = FileSystem::moveNoReplace(source, destination);
        const QString destinationName = QFileInfo(destination).fileName();
        if (moved.ok) {
            outcome.movedAs.insert(name, destinationName);
            continue;
        }
        QString reason = FileSystem::errorText(moved.errorCode);
        if (moved.sourceStayed) {
            // Both folders hold it now; the new folder's copy is the note as it was.
            outcome.movedAs.insert(name, destinationName);
            reason += QStringLiteral(" (copied to the new folder as %1; the old file stays too)")
                          .arg(destinationName);
        }
        log(QStringLiteral("Vault move: %1 failed: %2").arg(name, reason));
        // A file that was copied but could not be removed gets here too. Its name is then in both
        // movedAs and failures, and it counts as stayed.
        outcome.failures << name;
        ++outcome.filesStayed;
    }

    if (outcome.failures.isEmpty()) {
        // rmdir removes only a folder that holds nothing, hidden entries included.
        outcome.oldFolderRemoved = QDir().rmdir(oldPath);
    }
    return outcome;
}

} // namespace VaultMove
