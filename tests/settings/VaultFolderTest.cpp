/*
 * Checks that the vault path falls back to a folder under Documents until one is stored, and then
 * comes back unchanged.
 */
#include "settings/VaultFolder.h"

#include "store/AppSettings.h"
#include "support/TestEnvironment.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

TEST(VaultFolderTest, TheStoredFolderElseDocumentsPinwhistle) {
    ScopedSettingsFile file;
    const QString documents =
        QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    ASSERT_FALSE(documents.isEmpty());
    EXPECT_EQ(VaultFolder::currentPath(), documents + "/Pinwhistle");
    // The trailing slash has to survive: the stored text is not normalized.
    AppSettings::setValue(SettingsKey::vaultPath, QStringLiteral("/data/Notes/"));
    EXPECT_EQ(VaultFolder::currentPath(), "/data/Notes/");
}

} // namespace
