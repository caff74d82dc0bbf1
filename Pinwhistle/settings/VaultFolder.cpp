#include "settings/VaultFolder.h"

#include "store/AppSettings.h"
#include "store/VaultManager.h"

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

} // namespace VaultFolder
