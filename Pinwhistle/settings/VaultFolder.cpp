/*
 * Finds the notes folder to display, from the setting or a default under Documents, and compares
 * two folder paths by what they point to.
 */
#include "settings/VaultFolder.h"

#include "store/AppSettings.h"
#include "store/VaultManager.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace VaultFolder {

QString currentPath() {
    const QString stored = AppSettings::vaultPath();
    if (!stored.isEmpty())
        return stored;
    const QStringList documents =
        QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    const QString base = documents.isEmpty() ? QStringLiteral("~") : documents.first();
    return base + u'/' + VaultManager::defaultVaultName;
}

bool isSameFolder(const QString& a, const QString& b) {
    if (a == b)
        return true;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so if just one of the two
    // exists they differ here without comparing spellings.
    if (!canonicalA.isEmpty() || !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    // Neither exists: the same spelling once cleaned.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace VaultFolder
