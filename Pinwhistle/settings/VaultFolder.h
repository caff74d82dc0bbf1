#pragma once

#include <QString>

// The notes folder as the settings windows show it and start from.
namespace VaultFolder {

// "vaultPath" when it is not empty; otherwise the user's Documents folder ("~" when the
// system names none) followed by "/Pinwhistle", the folder the note store falls back to.
QString currentPath();

// The same folder, also when reached through a link or spelled with a trailing "/".
bool isSameFolder(const QString& a, const QString& b);

} // namespace VaultFolder
