/*
 * Follows a change of the notes folder through the running delegate: the setting is stored, a
 * notification is posted, the files move if both paths came with it, and the managers and windows
 * are built again on the new folder. Further tests cover text that exists only in an open window
 * when its folder disappears, the limit on save alerts, and the secondary windows. Alerts are
 * collected by the fixture, so their wording and number can be checked. After a change the
 * managers are fetched from the delegate again, because the old ones are replaced.
 */
#include "shell/ShellTestSupport.h"

#include "noteview/NoteViewModel.h"
#include "settings/PreferencesWindowController.h"
#include "shell/SecondaryWindows.h"
#include "windows/StickyWindowManager.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class VaultObserversTest : public AppDelegateFixture {
protected:
    QString newVaultPath() const { return vaultPath() + QStringLiteral("-moved"); }
    // Stores the setting first and then posts, so the handler reads the new folder. The old path
    // sent is always the fixture's own folder. With withPaths false the map stays empty, which
    // means a switch without a move.
    void moveTo(const QString& newPath, bool withPaths = true) {
        AppSettings::setValue(SettingsKey::vaultPath, newPath);
        QVariantMap userInfo;
        if (withPaths)
            userInfo = {{QStringLiteral("oldPath"), vaultPath()},
                        {QStringLiteral("newPath"), newPath}};
        notifications.post(NotificationName::VaultPathChanged, QString(), userInfo);
    }
    // Reads the position from the note in the open window and not from disk. A note without a
    // window and a note without a position both give nullopt.
    std::optional<NotePoint> position(const QString& noteId) const {
        const std::optional<Note> note = app->stickyWindowManager()->liveNote(noteId);
        return note ? note->position : std::nullopt;
    }
    // Posts a save failure for A.md. Passing an empty map leaves out the message, which tests the
    // fallback text.
    void fail(const QVariantMap& userInfo = {
                  {QStringLiteral("message"), QStringLiteral("disk full")}}) {
        notifications.post(NotificationName::VaultSaveFailed, QStringLiteral("A.md"), userInfo);
    }
};

TEST_F(VaultObserversTest, TheNotesMoveAndTheOpenOnesComeBackAtTheirFramesFromTheNewFolder) {
    putNote("Open.md",
            "position_x: 300\nposition_y: 400\nsize_width: 280\nsize_height: 200\nopen: true\n",
            "# Open\n");
    putNote("Closed.md", "open: false\n", "# Closed\n");
    AppDelegate& delegate = start();
    ASSERT_EQ(delegate.stickyWindowManager()->noteIds(), QStringList{"Open.md"});
    const std::optional<NotePoint> before = position("Open.md");
    // Without this, two missing positions would compare equal after the move and the test would
    // prove nothing.
    ASSERT_TRUE(before);

    moveTo(newVaultPath());

    EXPECT_FALSE(QFileInfo::exists(vaultPath())) << "the emptied old folder goes";
    // The closed note moves as well, although it has no window: the move goes by files and not by
    // open notes.
    EXPECT_EQ(QDir(newVaultPath()).entryList(QDir::Files, QDir::Name),
              (QStringList{"Closed.md", "Open.md"}));
    ASSERT_NE(delegate.vaultManager(), nullptr);
    EXPECT_EQ(delegate.vaultManager()->currentVault()->path, newVaultPath());
    ASSERT_NE(delegate.stickyWindowManager(), nullptr);
    EXPECT_EQ(delegate.stickyWindowManager()->noteIds(), QStringList{"Open.md"});
    EXPECT_EQ(position("Open.md"), before);
    EXPECT_NE(delegate.reminderManager(), nullptr);
    EXPECT_NE(delegate.searchWindowController(), nullptr);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(VaultObserversTest, WithoutBothPathsTheFolderOnlySwitches) {
    putNote("Open.md", "open: true\n", "# Open\n");
    const QString other = vaultPath() + QStringLiteral("-other");
    ASSERT_TRUE(QDir().mkpath(other));
    TestFiles::put(other + QStringLiteral("/There.md"),
                   "---\ntitle: \"There\"\nopen: true\n---\n\n# There\n");
    AppDelegate& delegate = start();

    AppSettings::setValue(SettingsKey::vaultPath, other);
    // newPath is a number and not a string, so it counts as missing even though the key is there.
    // The folder to switch to comes from the setting.
    notifications.post(
        NotificationName::VaultPathChanged, QString(),
        {{QStringLiteral("oldPath"), vaultPath()}, {QStringLiteral("newPath"), QVariant(42)}});

    EXPECT_EQ(noteFiles(), QStringList{"Open.md"}) << "nothing moved";
    EXPECT_TRUE(TestFiles::bytesOf(pathOf("Open.md")).contains("open: true"))
        << "closed, still open";
    EXPECT_EQ(delegate.stickyWindowManager()->noteIds(), QStringList{"There.md"});
}

TEST_F(VaultObserversTest, FilesThatStayBehindAreToldWithTheOldFolder) {
    putNote("A.md", "open: false\n");
    putNote("B.md", "open: false\n");
    AppDelegate& delegate = start();
    const QString blocked = vaultPath() + QStringLiteral("-blocked");
    // A file under the new folder's name makes it impossible to create the folder, so both notes
    // have to stay.
    TestFiles::put(blocked, "a file where the folder should be");

    moveTo(blocked);

    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].icon, QMessageBox::Warning);
    EXPECT_EQ(alerts[0].title, "Pinwhistle");
    EXPECT_EQ(alerts[0].text, "Some notes couldn't be moved");
    // Closed notes are counted too: the 2 stands for A.md and B.md, neither of which had a window.
    EXPECT_TRUE(alerts[0].informativeText.startsWith("2 file(s) stayed in the old folder:\n" +
                                                     vaultPath() + "\n\nThey're safe there."));
    EXPECT_EQ(alerts[0].buttons, QStringList{"OK"});
    EXPECT_EQ(noteFiles(), (QStringList{"A.md", "B.md"}));
    EXPECT_NE(delegate.stickyWindowManager(), nullptr) << "rebuilt all the same";
}

TEST_F(VaultObserversTest, TheRebuildForgetsTheRingingNotesOfTheOldWindows) {
    putNote("A.md", "open: true\n", "# A\n");
    AppDelegate& delegate = start();
    notifications.post(NotificationName::ReminderFired, QStringLiteral("A.md"));
    // Shows that the alarm state was really set. Otherwise the checks after the move would hold
    // without any clearing.
    ASSERT_TRUE(delegate.isInClickMode());
    moveTo(newVaultPath());
    EXPECT_FALSE(delegate.isInClickMode()) << "a left click opens the menu again";
    // A.md exists under the same name in the new folder, so its id would still look valid. The
    // list must be emptied by the rebuild all the same.
    EXPECT_TRUE(delegate.activeAlarmNoteIds().isEmpty());
    EXPECT_EQ(delegate.alarmCycleIndex(), 0);
}

// The notes folder vanished while a note was open; what was typed into it afterwards is only
// in its window, and must survive a change of folders and a quit.
class UnsavedAfterTheFolderVanishedTest : public VaultObserversTest {
protected:
    // The order matters: the window opens from the file, the folder is deleted, and only then is
    // the text set, so it cannot have been saved before. The checks are EXPECTs because ASSERT
    // cannot be used in a function that returns a value.
    AppDelegate& startWithTextOnlyInTheWindow() {
        putNote("Plan.md", "open: true\n", "# Plan\n");
        AppDelegate& delegate = start();
        EXPECT_TRUE(QDir(vaultPath()).removeRecursively());
        NoteViewModel* plan = delegate.stickyWindowManager()->viewModel(QStringLiteral("Plan.md"));
        EXPECT_NE(plan, nullptr);
        if (plan)
            plan->setContent(typed);
        return delegate;
    }
    // Differs from the text put on disk, so finding it in a file proves that it came from the
    // window.
    const QString typed = QStringLiteral("# Plan\n- typed after the folder went\n");
};

TEST_F(UnsavedAfterTheFolderVanishedTest, AnotherFolderTakesTheTextAndShowsItsWindow) {
    struct Case {
        const char* name;
        QByteArray otherNoteThere; // a different note of the same name in the new folder
        QString written;
    };
    const Case cases[] = {
        {"a free name", {}, QStringLiteral("Plan.md")},
        {"the name taken by another note", "---\ntitle: \"Plan\"\n---\n\nsomeone else's plan\n",
         QStringLiteral("Plan-1.md")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before removed the fixture's folder and left the setting on another one. Both
        // are put back so that each case starts alike.
        ASSERT_TRUE(QDir().mkpath(vaultPath()));
        AppSettings::setValue(SettingsKey::vaultPath, vaultPath());
        // The case's name is part of the path, so the second case does not find the Plan.md
        // written by the first.
        const QString other = newVaultPath() + QString::fromLatin1(c.name);
        ASSERT_TRUE(QDir().mkpath(other));
        if (!c.otherNoteThere.isEmpty())
            TestFiles::put(other + QStringLiteral("/Plan.md"), c.otherNoteThere);
        AppDelegate& delegate = startWithTextOnlyInTheWindow();

        moveTo(other, false); // nothing is left to move out of a missing folder

        const QByteArray written = TestFiles::bytesOf(other + u'/' + c.written);
        EXPECT_TRUE(written.contains(typed.toUtf8())) << written.toStdString();
        EXPECT_TRUE(written.contains("open: true"));
        if (!c.otherNoteThere.isEmpty()) {
            // The other note must be the same byte for byte. The rescued text goes to Plan-1.md
            // beside it and does not overwrite it.
            EXPECT_EQ(TestFiles::bytesOf(other + QStringLiteral("/Plan.md")), c.otherNoteThere);
        }
        ASSERT_NE(delegate.stickyWindowManager(), nullptr);
        EXPECT_TRUE(delegate.stickyWindowManager()->noteIds().contains(c.written));
        // Asks the new window for its note, to make sure the text is on the screen as well as in
        // the file.
        const std::optional<Note> shown = delegate.stickyWindowManager()->liveNote(c.written);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->content, typed);
        // Ends this delegate before the next case starts another on the same fixture.
        app.reset();
    }
}

TEST_F(UnsavedAfterTheFolderVanishedTest, QuitMakesTheFolderAgainForTheTextWithoutAnAlert) {
    AppDelegate& delegate = startWithTextOnlyInTheWindow();
    // The store reports to the process's centre; the delegate here listens to the test's.
    const NotificationCenter::Token relay = NotificationCenter::defaultCenter().addObserver(
        NotificationName::VaultSaveFailed, QString(), [this](const Notification& failed) {
            // Passes the failure on to the centre the delegate listens to. Without this relay no
            // alert could appear, and the check for no alerts would pass even if the quit raised
            // one.
            notifications.post(failed.name, failed.object, failed.userInfo);
        });
    delegate.applicationWillTerminate();
    // The folder was gone, so finding the file shows that the quit created both.
    EXPECT_EQ(noteFiles(), QStringList{"Plan.md"});
    const QByteArray written = TestFiles::bytesOf(pathOf("Plan.md"));
    EXPECT_TRUE(written.contains(typed.toUtf8())) << written.toStdString();
    EXPECT_TRUE(written.contains("open: true")) << "it opens at the next start";
    EXPECT_TRUE(alerts.empty()) << "no alert for a failure the quit mends";
}

TEST_F(UnsavedAfterTheFolderVanishedTest, AQuitThatSavesEverythingMakesNoFolder) {
    putNote("Plan.md", "open: true\n", "# Plan\n");
    AppDelegate& delegate = start();
    // Closing the window while the folder still exists is what sets this test apart from the one
    // before: nothing is left in a window that would need the folder back.
    delegate.stickyWindowManager()->closeWindow(QStringLiteral("Plan.md"));
    ASSERT_TRUE(QDir(vaultPath()).removeRecursively());
    delegate.applicationWillTerminate();
    EXPECT_FALSE(QFileInfo::exists(vaultPath())) << "no window held anything unsaved";
}

TEST_F(VaultObserversTest, OneSaveAlertAMinute) {
    start();
    fail();
    clock.advance(10s);
    // Ten seconds after the first alert, so this failure is swallowed and the count stays at one.
    fail();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].icon, QMessageBox::Critical);
    EXPECT_EQ(alerts[0].title, "Pinwhistle");
    EXPECT_EQ(alerts[0].text, "Pinwhistle can't save your notes");
    EXPECT_EQ(alerts[0].informativeText,
              "Saving failed: disk full\n\nYour latest edits are still in the open note. Copy "
              "them somewhere safe, then check free disk space and folder permissions.");
    EXPECT_EQ(alerts[0].buttons, (QStringList{"OK", "Send Diagnostics"}));
    // The alert was not answered with Send Diagnostics, so nothing may be sent just because the
    // button is offered.
    EXPECT_EQ(diagnosticsSent, 0);

    clock.advance(50s); // 60 s after the first alert
    alertAnswer = QStringLiteral("Send Diagnostics");
    // Exactly 60 s after the first alert, which is already enough for the next one. The map is
    // empty, so the text falls back to "Unknown error".
    fail({});
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_TRUE(alerts[1].informativeText.startsWith("Saving failed: Unknown error\n\n"));
    EXPECT_EQ(diagnosticsSent, 1);

    // The second alert came at 60 s, so this is 119 s and one second too early. The minute counts
    // from the last alert shown and not from the first.
    clock.advance(59s);
    fail({{QStringLiteral("message"), QVariant(7)}});
    EXPECT_EQ(alerts.size(), 2u);
    clock.advance(1s);
    // Now 120 s. The failure swallowed a second ago did not start the minute again, or this alert
    // would be missing. Its message is a number and is treated like a missing one.
    fail({{QStringLiteral("message"), QVariant(7)}});
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_TRUE(alerts[2].informativeText.startsWith("Saving failed: Unknown error\n\n"));
}

} // namespace

namespace {

using SecondaryWindowsHostTest = AppDelegateFixture;

TEST_F(SecondaryWindowsHostTest, EveryWayInReachesTheOneWindowOfItsKind) {
    // Stored before start() so that the onboarding window does not open, which the last line of
    // the test confirms.
    AppSettings::setValue(SettingsKey::onboardingCompleted, true);
    AppDelegate& delegate = start();
    notifications.post(NotificationName::ShowCheatSheet);
    QWidget* sheet = delegate.secondaryWindows()->cheatSheetWindow();
    ASSERT_NE(sheet, nullptr) << "the Hotkeys tab's link";
    EXPECT_TRUE(sheet->isVisible());
    delegate.showCheatSheet();
    // The same pointer as before: the second way in brings up the existing window and does not
    // make another.
    EXPECT_EQ(delegate.secondaryWindows()->cheatSheetWindow(), sheet);

    // A URL and a command ask for the preferences one after the other, and both end at the one
    // controller held by the secondary windows.
    delegate.handleURL(QStringLiteral("pinwhistle://preferences"));
    delegate.executeCommand(QStringLiteral("preferences"));
    ASSERT_NE(delegate.secondaryWindows()->preferencesController(), nullptr);
    EXPECT_TRUE(delegate.secondaryWindows()->preferencesController()->window()->isVisible());
    EXPECT_EQ(delegate.secondaryWindows()->onboardingWindow(), nullptr);
}

} // namespace
