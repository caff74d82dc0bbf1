#pragma once

#include "platform/FileSystem.h"

#include <QString>

// The desktop's Trash (the freedesktop.org layout: Trash/files holds the item, Trash/info its
// ".trashinfo" with the original path and the deletion date).
namespace Trash {

struct MoveResult {
    FileResult result;
    QString trashPath; // where the item now lies
};

// Moves the item at `path` (a symbolic link itself, not what it points to) to the Trash.
MoveResult moveToTrash(const QString& path);

// Moves a trashed item back to `destination`, never replacing anything there, and removes
// its ".trashinfo" so that the Trash no longer lists it.
FileResult restore(const QString& trashPath, const QString& destination);

// The ".trashinfo" file that describes a trashed item; empty when the path is not in a Trash.
QString infoFileFor(const QString& trashPath);

} // namespace Trash
