/*
 * Checks the permission to grab keys on a platform without X11, where the answer is no, along with
 * the override that lets tests change it and the record kept of the first request.
 */
#include "platform/gui/AccessibilityPermission.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(AccessibilityPermissionTest, OffX11NoKeysCanBeGrabbed) {
    AccessibilityPermission permission;
    EXPECT_FALSE(AccessibilityPermission::canGrabKeys());
    EXPECT_FALSE(permission.isTrusted());
}

TEST(AccessibilityPermissionTest, ATestsAnswerCountsAndChangesAreAnnounced) {
    AccessibilityPermission permission;
    QSignalSpy changes(&permission, &AccessibilityPermission::trustChanged);
    permission.setTrustedOverride(true);
    EXPECT_TRUE(permission.isTrusted());
    permission.setTrustedOverride(true);
    permission.setTrustedOverride(false);
    EXPECT_FALSE(permission.isTrusted());
    permission.setTrustedOverride(std::nullopt); // the platform's answer: false as well
    // From false, the first true is one change and the later false the second. The repeated true
    // and the return to the platform's false alter nothing, so they send no signal.
    EXPECT_EQ(changes.size(), 2);
}

TEST(AccessibilityPermissionTest, TheFirstRequestOnlyRecordsThatItWasMade) {
    QTemporaryDir dir;
    QSettings defaults(dir.filePath(QStringLiteral("Pinwhistle.conf")), QSettings::IniFormat);
    AccessibilityPermission::requestAndOpenSettings(defaults);
    EXPECT_EQ(defaults.value(QStringLiteral("accessibilityPromptShown")), QVariant(true));
    AccessibilityPermission::requestAndOpenSettings(defaults);
    EXPECT_EQ(defaults.value(QStringLiteral("accessibilityPromptShown")), QVariant(true));
    // The settings file is a temporary one, and a second request adds no key beyond the first
    // one's.
    EXPECT_EQ(defaults.allKeys(), QStringList{QStringLiteral("accessibilityPromptShown")});
}

} // namespace
