#pragma once

#include <QString>

// The notes folder as the settings windows show it and start from.
namespace VaultFolder {

// "vaultPath" when it is not empty; otherwise the user's Documents folder ("~" when the
// system names none) followed by "/Pinwhistle", the folder the note store falls back to.
QString currentPath();

} // namespace VaultFolder
