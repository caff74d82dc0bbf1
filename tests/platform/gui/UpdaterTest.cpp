/*
 * Runs the package-managed updater on its own and then inside an UpdateSession, which keeps raised
 * windows lowered while an update is on screen. checkForUpdates() only starts a check: the alert
 * comes later from the event loop, so the tests wait for it before they look at signals, boxes or
 * the lowering depth. A session ends with willFinishUpdateSession, which must bring the depth back
 * to zero. Every test opens a ScopedSettingsFile first, because the automatic-check flag is kept
 * in AppSettings.
 */
#include "platform/gui/Updater.h"

#include "platform/gui/RaisedWindows.h"
#include "store/AppSettings.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TEST(UpdaterTest, TheAutomaticCheckFlagIsCreatedOnAndAStoredOffStays) {
    ScopedSettingsFile settings;
    PackageManagedUpdater updater(true);
    EXPECT_TRUE(updater.isStarted());
    EXPECT_EQ(AppSettings::value(AppSettings::OtherKey::automaticallyChecksForUpdates).toString(),
              "true");
    updater.setAutomaticallyChecksForUpdates(false);
    // A second updater reads the flag, so the false must have been stored and must survive
    // construction, which writes "true" only when nothing is there yet.
    EXPECT_FALSE(PackageManagedUpdater(false).automaticallyChecksForUpdates());
}

TEST(UpdaterTest, ACheckShowsTheUpToDateBoxThenEndsItsSession) {
    ScopedSettingsFile settings;
    TestEnvironment::ExpectedWarning offscreen(QStringLiteral("propagateSizeHints"));
    PackageManagedUpdater updater(true);
    QSignalSpy alert(&updater, &Updater::willShowModalAlert);
    QSignalSpy alertEnded(&updater, &Updater::didFinishShowingModalAlert);
    QSignalSpy finished(&updater, &Updater::willFinishUpdateSession);
    updater.checkForUpdates();
    EXPECT_EQ(alert.count(), 0); // after the caller's own steps, never inside the call

    QMessageBox* box = nullptr;
    ASSERT_TRUE(TestEnvironment::waitUntil([&] {
        box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box != nullptr;
    }));
    EXPECT_EQ(alert.count(), 1);
    EXPECT_EQ(box->text(), "You're up to date");
    EXPECT_EQ(box->informativeText(), "Pinwhistle " PINWHISTLE_VERSION
                                      " gets its updates from your system's package manager.");
    EXPECT_EQ(RaisedWindows::level(box), RaisedWindows::raisedLevel) << "above the notes";
    EXPECT_EQ(finished.count(), 0);
    box->button(QMessageBox::Ok)->click();
    // The session's end hangs on the box being closed: the count was 0 while it was open and
    // becomes 1 after the click.
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(alertEnded.count(), 1);
}

TEST(UpdateSessionTest, RaisedWindowsStayLoweredForTheWholeSessionAndComeBackAtItsEnd) {
    ScopedSettingsFile settings;
    auto owned = std::make_unique<PackageManagedUpdater>(true);
    // Kept because ownership moves into the session below; the pointer is valid only as long as
    // the session holds the updater.
    PackageManagedUpdater* updater = owned.get();
    std::function<void()> closeBox;
    // Takes the place of the message box: the alert stays open until the test calls the stored
    // callback.
    updater->setAlertPresenter([&](std::function<void()> done) { closeBox = std::move(done); });
    UpdateSession session(std::move(owned));

    QWidget about;
    RaisedWindows::setLevel(&about, RaisedWindows::raisedLevel);
    about.show();

    session.checkForUpdates();
    EXPECT_TRUE(session.windowsLowered());
    EXPECT_EQ(RaisedWindows::level(&about), RaisedWindows::normalLevel);
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return bool(closeBox); }));
    EXPECT_EQ(RaisedWindows::depth(), 2); // the session and the alert
    closeBox();
    EXPECT_FALSE(session.windowsLowered());
    EXPECT_EQ(RaisedWindows::depth(), 0);
    EXPECT_EQ(RaisedWindows::level(&about), RaisedWindows::raisedLevel);

    // An update the updater shows itself lowers once per session.
    emit updater->willHandleShowingUpdate(true);
    // The depth stays at 1 after the second signal, so a single finish is enough to reach 0.
    emit updater->willHandleShowingUpdate(true);
    EXPECT_EQ(RaisedWindows::depth(), 1);
    emit updater->willFinishUpdateSession();
    EXPECT_EQ(RaisedWindows::depth(), 0);
    emit updater->willHandleShowingUpdate(false);
    EXPECT_EQ(RaisedWindows::depth(), 0);

    session.setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(session.automaticallyChecksForUpdates());
}

} // namespace
