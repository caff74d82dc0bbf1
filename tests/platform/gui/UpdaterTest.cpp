#include "platform/gui/Updater.h"

#include "store/AppSettings.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(UpdaterTest, TheAutomaticCheckFlagIsCreatedOnAndAStoredOffStays) {
    {
        ScopedSettingsFile settings;
        PackageManagedUpdater updater(true);
        EXPECT_TRUE(updater.isStarted());
        EXPECT_EQ(
            AppSettings::value(AppSettings::OtherKey::automaticallyChecksForUpdates).toString(),
            "true");
        updater.setAutomaticallyChecksForUpdates(false);
        EXPECT_FALSE(PackageManagedUpdater(false).automaticallyChecksForUpdates());
    }
}

TEST(UpdaterTest, ACheckEndsItsSessionAtOnce) {
    ScopedSettingsFile settings;
    PackageManagedUpdater updater(true);
    QSignalSpy finished(&updater, &Updater::willFinishUpdateSession);
    updater.checkForUpdates();
    EXPECT_EQ(finished.count(), 0); // after the caller's own steps, never inside the call
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return finished.count() == 1; }));
}

} // namespace
