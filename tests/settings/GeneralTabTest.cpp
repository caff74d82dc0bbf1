/*
 * Drives the general settings tab with scripted dialogs, so no test waits for a person to pick a
 * folder or press a button. The fixture stores one temporary folder as the current notes folder; a
 * test then sets the folder and button answers, calls selectVaultPath() and compares the stored
 * path, the alerts and the notifications with what that route should give. The later tests work
 * the tab's switches, sliders and segments and read the settings back. Settings have to be written
 * before the tab is built, since the tests expect its controls to show the stored values from the
 * start.
 */
#include "settings/GeneralTab.h"

#include "SettingsTestSupport.h"
#include "platform/FileReveal.h"
#include "platform/gui/RaisedWindows.h"
#include "platform/gui/Updater.h"
#include "settings/LaunchAtLogin.h"
#include "settings/PreferencesWindowController.h"
#include "settings/VaultFolder.h"
#include "store/AppSettings.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The dialogs as a script: the folder to choose and the button each alert gets.
struct ScriptedDialogs {
    // No value plays the cancelled panel. The value is not used up by a call, so each further
    // selectVaultPath() picks the same folder until a test changes it.
    std::optional<QString> folder;
    // Button indexes, taken from the front in the order the alerts appear.
    QList<int> answers;
    QList<VaultAlert> alerts;
    QStringList panelMessages;
    // Gains one entry for each top-level widget with the preferences identifier every time the
    // panel opens.
    QList<int> levelsWhilePanelUp;

    // Both callbacks capture this object, so it has to outlive the tab that holds them. In return,
    // a test can change the folder and answers after the tab is built and the next call sees them.
    VaultFolderDialogs dialogs() {
        return {[this](QWidget*, const QString& message) {
                    panelMessages << message;
                    // The level has to be read here, inside the panel callback: by the time
                    // selectVaultPath() returns it is expected to be back at its old value.
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (w->objectName() == PreferencesWindowController::identifier)
                            levelsWhilePanelUp << RaisedWindows::level(w);
                    return folder;
                },
                [this](QWidget*, const VaultAlert& alert) {
                    alerts << alert;
                    // With no answers left the last button is pressed, which is Cancel in the
                    // alerts checked below. Three buttons give index 2, so an alert that a test
                    // did not expect leaves the folder unchanged and still shows up in the list.
                    return answers.isEmpty() ? int(alert.buttons.size()) - 1 : answers.takeFirst();
                }};
    }
};

// Creates an empty file, closed when the function returns. A failed ASSERT leaves only this
// function, so the calling test carries on but is marked as failed.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class GeneralTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldVault = root.filePath(QStringLiteral("Old"));
        newVault = root.filePath(QStringLiteral("New"));
        QDir().mkpath(oldVault);
        QDir().mkpath(newVault);
        // Stored before a test body runs, so a tab built there starts from the old folder.
        AppSettings::setValue(SettingsKey::vaultPath, oldVault);
    }
    // The fixture the move question counts: three notes, a hidden note and two text files.
    void fillOldVault() {
        for (const char* name : {"a.md", "b.md", "c.md", ".hidden.md", "x.txt", "y.txt"})
            touch(oldVault + u'/' + QString::fromLatin1(name));
        // A directory with a note's extension must not count. Of the four files ending in .md one
        // is hidden, which leaves the expected 3.
        QDir().mkpath(oldVault + QStringLiteral("/folder.md"));
    }

    // Members are destroyed in reverse order, so the settings scope outlasts the folders, the
    // script and the notification record.
    ScopedSettingsFile file;
    QTemporaryDir root;
    QString oldVault;
    QString newVault;
    ScriptedDialogs script;
    // The name at an index in posted belongs to the map at the same index in userInfos.
    PostedNotifications posted{
        {NotificationName::VaultPathChanged, NotificationName::GlobalSpacesBehaviorChanged}};
};

TEST_F(GeneralTabTest, TheMoveQuestionCountsTheVisibleNotesOfTheOldFolder) {
    fillOldVault();
    EXPECT_EQ(GeneralTab::countNotes(oldVault), 3);
    // A folder that does not exist gives zero rather than an error.
    EXPECT_EQ(GeneralTab::countNotes(root.filePath(QStringLiteral("missing"))), 0);
    script.folder = newVault;
    // Index 0 is the first button, Move Notes.
    script.answers = {0};
    GeneralTab tab(nullptr, script.dialogs());
    tab.selectVaultPath();
    ASSERT_EQ(script.alerts.size(), 1);
    const VaultAlert& alert = script.alerts[0];
    EXPECT_EQ(alert.title, "Move notes to new location?");
    EXPECT_EQ(alert.message, "3 note(s) found in current folder. Move them to the new location, "
                             "or just switch without moving?");
    EXPECT_EQ(alert.buttons, QStringList({"Move Notes", "Just Switch", "Cancel"}));
    EXPECT_EQ(alert.symbol, "folder.badge.questionmark");
    EXPECT_EQ(alert.style, VaultAlert::Style::warning);
    EXPECT_EQ(script.panelMessages, QStringList{"Select a folder to store your notes"});
    EXPECT_EQ(AppSettings::vaultPath(), newVault);
    // An ASSERT, because the next line reads element 0 and must not run on an empty list.
    ASSERT_EQ(posted.posted, QStringList{NotificationName::VaultPathChanged});
    // Both paths travel with the notification only when moving was chosen. A plain switch sends an
    // empty map, so a receiver can tell the two apart.
    EXPECT_EQ(posted.userInfos[0], QVariantMap({{"oldPath", oldVault}, {"newPath", newVault}}));
    EXPECT_EQ(tab.notesFolderRow()->subtitle(), newVault);
}

TEST_F(GeneralTabTest, JustSwitchPostsWithoutPathsAndCancelChangesNothing) {
    fillOldVault();
    script.folder = newVault;
    // The first call takes 2, Cancel, and the second takes 1, Just Switch. Cancelling has to come
    // first: once the folder is switched, choosing it again would be choosing the current one and
    // would ask nothing.
    script.answers = {2, 1};
    GeneralTab tab(nullptr, script.dialogs());
    tab.selectVaultPath();
    EXPECT_EQ(AppSettings::vaultPath(), oldVault);
    EXPECT_TRUE(posted.posted.isEmpty());
    tab.selectVaultPath();
    EXPECT_EQ(AppSettings::vaultPath(), newVault);
    // One notification after two calls shows that the cancelled round posted nothing.
    ASSERT_EQ(posted.posted.size(), 1);
    EXPECT_TRUE(posted.userInfos[0].isEmpty());
}

TEST_F(GeneralTabTest, AnEmptyOrUnreadableOldFolderSwitchesWithoutTheQuestion) {
    script.folder = newVault;
    GeneralTab tab(nullptr, script.dialogs());
    // The old folder exists but was never filled, so its count is 0 and there is nothing to offer
    // to move.
    tab.selectVaultPath();
    EXPECT_TRUE(script.alerts.isEmpty());
    EXPECT_EQ(AppSettings::vaultPath(), newVault);
    ASSERT_EQ(posted.posted.size(), 1);
    EXPECT_TRUE(posted.userInfos[0].isEmpty());
}

TEST_F(GeneralTabTest, CancellingThePanelStoresAndPostsNothing) {
    // The script's folder is left without a value here, which the tab receives as a cancelled
    // panel.
    GeneralTab tab(nullptr, script.dialogs());
    tab.selectVaultPath();
    EXPECT_EQ(AppSettings::vaultPath(), oldVault);
    EXPECT_TRUE(posted.posted.isEmpty());
}

TEST_F(GeneralTabTest, AnICloudPathAsksFirstCaseSensitively) {
    // The two names differ only in the case of one letter, so the test needs a file system that
    // keeps them apart. The old folder stays empty, which keeps the move question out of the alert
    // count.
    const QString cloud = root.filePath(QStringLiteral("iCloud backup"));
    const QString lower = root.filePath(QStringLiteral("icloud backup"));
    QDir().mkpath(cloud);
    QDir().mkpath(lower);
    GeneralTab tab(nullptr, script.dialogs());

    script.folder = lower;
    tab.selectVaultPath();
    EXPECT_TRUE(script.alerts.isEmpty());
    EXPECT_EQ(AppSettings::vaultPath(), lower);

    script.folder = cloud;
    // Index 1 is Cancel in this two-button alert.
    script.answers = {1};
    tab.selectVaultPath();
    ASSERT_EQ(script.alerts.size(), 1);
    EXPECT_EQ(script.alerts[0].title, "iCloud Drive folder selected");
    EXPECT_EQ(script.alerts[0].buttons, QStringList({"Use Anyway", "Cancel"}));
    EXPECT_EQ(script.alerts[0].style, VaultAlert::Style::informational);
    EXPECT_EQ(script.alerts[0].symbol, "icloud.and.arrow.down");
    EXPECT_EQ(AppSettings::vaultPath(), lower) << "Cancel keeps the folder";

    // The earlier answer was used up, so a new one is needed; without it the last button, Cancel,
    // would be pressed again.
    script.answers = {0};
    tab.selectVaultPath();
    EXPECT_EQ(AppSettings::vaultPath(), cloud);
    // One notification for the lower-case folder and one for the accepted folder; the cancelled
    // attempt adds none.
    EXPECT_EQ(posted.posted.size(), 2);
    EXPECT_TRUE(tab.iCloudAlert().message.contains(QString::fromUtf8("“downloading”")));
}

TEST_F(GeneralTabTest, TheSameFolderByAnotherSpellingStoresAndPostsNothing) {
    // The notes matter: if a spelling were taken for a different folder, the move question would
    // appear and the alert check would catch it.
    fillOldVault();
    const QString link = root.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(oldVault, link));
    GeneralTab tab(nullptr, script.dialogs());
    // A trailing slash, a symbolic link, a link followed by a dot and a route through the sibling
    // folder all lead to the old folder. The stored text must also keep its first spelling and not
    // take on the one chosen last.
    for (const QString& same : {oldVault, oldVault + u'/', link, link + QStringLiteral("/."),
                                root.filePath(QStringLiteral("New/../Old"))}) {
        script.folder = same;
        tab.selectVaultPath();
        EXPECT_TRUE(script.alerts.isEmpty()) << same.toStdString();
        EXPECT_EQ(AppSettings::vaultPath(), oldVault) << same.toStdString();
    }
    EXPECT_TRUE(posted.posted.isEmpty());
    EXPECT_FALSE(VaultFolder::isSameFolder(oldVault, newVault));
    // Neither path exists, so the comparison cannot depend on resolving them on disk; the trailing
    // slash still has to be ignored.
    EXPECT_TRUE(VaultFolder::isSameFolder(root.filePath("gone/"), root.filePath("gone")));
}

TEST_F(GeneralTabTest, WithNoStoredFolderTheDocumentsFolderIsCurrent) {
    // Undoes the value that SetUp() stored, so the tab has to fall back to its default.
    AppSettings::remove(SettingsKey::vaultPath);
    const QString fallback =
        QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0) +
        QStringLiteral("/Pinwhistle");
    GeneralTab tab(nullptr, script.dialogs());
    EXPECT_EQ(tab.notesFolderRow()->subtitle(), fallback);
    script.folder = fallback;
    tab.selectVaultPath();
    // Choosing the folder already in use must not turn the default into a stored value.
    EXPECT_FALSE(AppSettings::contains(SettingsKey::vaultPath));
    EXPECT_TRUE(posted.posted.isEmpty());
}

TEST_F(GeneralTabTest, ThePreferencesLevelComesBackOnEveryPath) {
    fillOldVault();
    // A bare widget plays the preferences window. The panel callback finds it by its object name,
    // and it has to stay alive for the whole loop.
    QWidget preferences;
    preferences.setObjectName(PreferencesWindowController::identifier);
    RaisedWindows::setLevel(&preferences, RaisedWindows::raisedLevel);
    preferences.show();
    GeneralTab tab(nullptr, script.dialogs());
    // The order matters. The third row counts as the same folder only while the old one is still
    // current, so the one row that really switches comes last.
    const QList<std::pair<std::optional<QString>, QList<int>>> paths = {
        {std::nullopt, {}},                             // panel cancelled
        {root.filePath(QStringLiteral("iCloud")), {1}}, // iCloud alert cancelled
        {oldVault, {}},                                 // the same folder
        {newVault, {2}},                                // move question cancelled
        {newVault, {1}},                                // switched
    };
    // The rows above hold only path strings, so the folder can be created afterwards, as long as
    // that happens before the loop.
    QDir().mkpath(root.filePath(QStringLiteral("iCloud")));
    for (const auto& [folder, answers] : paths) {
        script.folder = folder;
        script.answers = answers;
        tab.selectVaultPath();
        EXPECT_EQ(RaisedWindows::level(&preferences), RaisedWindows::raisedLevel);
    }
    // Five rows give five samples, all at the normal level. The window is therefore lowered before
    // the panel opens on each route, and the check inside the loop shows that it is raised again
    // afterwards.
    EXPECT_EQ(script.levelsWhilePanelUp, QList<int>(5, RaisedWindows::normalLevel));
}

TEST_F(GeneralTabTest, ALongFolderPathWrapsInsideTheRow) {
    // Runs of 40 and 60 letters without a space leave no word boundary to wrap at, so the text has
    // to break inside the path.
    const QString deep = QStringLiteral("/home/someone/") + QString(40, u'x') +
                         QStringLiteral("/") + QString(60, u'y') + QStringLiteral("/Notes");
    AppSettings::setValue(SettingsKey::vaultPath, deep);
    GeneralTab tab;
    tab.resize(560, tab.idealHeight());
    tab.show();
    QCoreApplication::sendPostedEvents();
    // Resized a second time because the ideal height can change once the text has wrapped at the
    // real width. The first round of posted events lets the layouts settle, and the second applies
    // the new height.
    tab.resize(560, tab.idealHeight());
    QCoreApplication::sendPostedEvents();
    PrefRow* row = tab.notesFolderRow();
    EXPECT_LE(tab.minimumSizeHint().width(), 560);
    QPushButton* change = findByText<QPushButton>(&tab, QStringLiteral("Change..."));
    // Maps the button's right edge into the row's coordinates, so the two can be compared however
    // deeply the button is nested.
    EXPECT_LE(change->mapTo(row, QPoint(change->width(), 0)).x(), row->width());
    const PrefText* subtitle = row->subtitleLabel();
    // The subtitle has to end before the left edge of the widget that holds the button, or the two
    // would overlap.
    EXPECT_LE(subtitle->mapTo(row, QPoint(subtitle->width(), 0)).x(),
              change->parentWidget()->mapTo(row, QPoint()).x());
    EXPECT_GE(subtitle->height(), 2 * subtitle->fontMetrics().height()) << "broken inside the path";
}

TEST_F(GeneralTabTest, RevealShowsTheCurrentFolder) {
    // Writes through a pointer to a list owned by the test, because the tab takes over the
    // revealer and the test can no longer reach it. The pointer has no initial value and must be
    // set before the first call.
    struct Revealer : FileRevealer {
        QStringList* folders;
        void reveal(const QString&) override {}
        void showFolder(const QString& folder) override { *folders << folder; }
    };
    QStringList folders;
    auto revealer = std::make_unique<Revealer>();
    // Has to happen before the move below, which leaves this unique_ptr empty.
    revealer->folders = &folders;
    GeneralTab tab(nullptr, script.dialogs());
    tab.setRevealer(std::move(revealer));
    findByText<QPushButton>(&tab, QStringLiteral("Reveal"))->click();
    EXPECT_EQ(folders, QStringList{oldVault});
    ASSERT_NE(findByText<QPushButton>(&tab, QStringLiteral("Change...")), nullptr);
}

TEST_F(GeneralTabTest, TurningSnappingOffHidesItsOptionsAndKeepsTheirValues) {
    // 20 differs from the 14 shown when nothing is stored, so the label at the end proves that the
    // value survived and was not reset.
    AppSettings::setValue(SettingsKey::snapDistance, 20);
    AppSettings::setValue(SettingsKey::inverseGroupDrag, true);
    GeneralTab tab;
    tab.resize(560, tab.idealHeight());
    tab.show();
    // Measured with the options visible, as the reference for both the shorter height and the
    // restored one.
    const int withOptions = tab.idealHeight();
    for (QWidget* option : tab.snappingOptions())
        EXPECT_TRUE(option->isVisible());
    tab.snapSwitch()->click();
    EXPECT_FALSE(AppSettings::boolDefaultingTrue(SettingsKey::snapEnabled));
    for (QWidget* option : tab.snappingOptions())
        EXPECT_FALSE(option->isVisible());
    QCoreApplication::sendPostedEvents(); // the layouts catch up
    EXPECT_LT(tab.idealHeight(), withOptions);
    tab.snapSwitch()->click();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(tab.idealHeight(), withOptions);
    EXPECT_EQ(tab.snapStrengthSlider()->valueLabel()->text(), "20px");
    EXPECT_TRUE(tab.groupDragSwitch()->isChecked());
}

TEST_F(GeneralTabTest, TheSnapStrengthShowsWhatTheReaderGives) {
    // An invalid QVariant stands for no stored value. It has to be the first case, because
    // settings stay in place from one case to the next. The slider moves one step per pixel
    // starting at 5, so 14 gives position 9. At 40 the handle rests at 20 while the label still
    // shows the full distance.
    const struct {
        QVariant stored;
        const char* label;
        int position;
    } cases[] = {
        {QVariant(), "14px", 9},
        {0, "14px", 9},
        {QStringLiteral("nan"), "14px", 9},
        {std::numeric_limits<double>::infinity(), "14px", 9},
        {5, "5px", 0},
        {40, "40px", 20},
    };
    for (const auto& c : cases) {
        if (c.stored.isValid())
            AppSettings::setValue(SettingsKey::snapDistance, c.stored);
        GeneralTab tab;
        EXPECT_EQ(tab.snapStrengthSlider()->valueLabel()->text(), c.label);
        EXPECT_EQ(tab.snapStrengthSlider()->slider()->value(), c.position);
    }
    GeneralTab tab;
    // The reverse direction: position 3 is 5 + 3, so 8 is stored.
    tab.snapStrengthSlider()->slider()->setValue(3);
    EXPECT_DOUBLE_EQ(AppSettings::snapDistance(), 8);
}

TEST_F(GeneralTabTest, DefaultVisibilityPostsOncePerChange) {
    GeneralTab tab;
    tab.show();
    EXPECT_TRUE(posted.posted.isEmpty()) << "nothing when first shown";
    EXPECT_EQ(tab.spacesChoice()->currentValue(), QVariant(true));
    tab.spacesChoice()->segments()[0]->click(); // All Spaces again: no change
    EXPECT_TRUE(posted.posted.isEmpty());
    tab.spacesChoice()->segments()[1]->click();
    tab.spacesChoice()->segments()[0]->click();
    // Moving to the second segment and back makes two changes and so two notifications, even
    // though the final value equals the first.
    EXPECT_EQ(posted.posted, QStringList(2, NotificationName::GlobalSpacesBehaviorChanged));
    EXPECT_TRUE(AppSettings::boolDefaultingTrue(SettingsKey::defaultAllSpaces));
}

TEST_F(GeneralTabTest, ThePaletteSizeShowsTheNearerStep) {
    // 1.1 already shows as Large while 1.075 below still shows as Small, so the switch from one to
    // the other lies between them.
    AppSettings::setValue(SettingsKey::paletteScale, 1.1);
    GeneralTab tab;
    const QList<QAbstractButton*> segments = tab.paletteSizeChoice()->segments();
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments[0]->text(), "Small");
    EXPECT_EQ(segments[1]->text(), "Large");
    EXPECT_TRUE(segments[1]->isChecked());
    segments[0]->click();
    EXPECT_DOUBLE_EQ(AppSettings::paletteScale(), 1.0);
    // Negative and zero scales also end at Small. The comma expression stores the value before the
    // temporary tab is built, and its extra parentheses keep the macro from reading it as two
    // arguments.
    for (double stored : {-3.0, 0.0, 1.075})
        EXPECT_EQ((AppSettings::setValue(SettingsKey::paletteScale, stored),
                   GeneralTab().paletteSizeChoice()->currentValue()),
                  QVariant(1.0));
    tab.paletteOpenChoice()->segments()[1]->click();
    EXPECT_TRUE(AppSettings::boolean(SettingsKey::paletteOpensMinimal, false));
}

TEST_F(GeneralTabTest, TheUpdateSwitchGoesThroughTheUpdateSession) {
    UpdateSession session(std::make_unique<PackageManagedUpdater>(false));
    // Starts the session at off, so the click below has to turn it on and cannot pass on a
    // default.
    session.setAutomaticallyChecksForUpdates(false);
    // The tab keeps working with the session through this pointer, so the session is declared
    // first and destroyed last.
    GeneralTab tab(&session);
    EXPECT_FALSE(tab.automaticUpdatesSwitch()->isChecked());
    tab.automaticUpdatesSwitch()->click();
    EXPECT_TRUE(session.automaticallyChecksForUpdates());
    EXPECT_TRUE(tab.automaticUpdatesSwitch()->isChecked());

    GeneralTab alone; // no app delegate: reads on, changes nothing else
    EXPECT_TRUE(alone.automaticUpdatesSwitch()->isChecked());
    alone.automaticUpdatesSwitch()->click();
    EXPECT_FALSE(alone.automaticUpdatesSwitch()->isChecked());
    // The session still says on after the other tab's switch went off, so a tab without a session
    // does not reach this one.
    EXPECT_TRUE(session.automaticallyChecksForUpdates());
}

TEST_F(GeneralTabTest, LaunchAtLoginWritesAndRemovesOnlyItsAutostartEntry) {
    // A second entry in the same folder, there to show that switching off removes one file and
    // does not clear the folder.
    const QString other = LaunchAtLogin::autostartFolder() + QStringLiteral("/other.desktop");
    QDir().mkpath(LaunchAtLogin::autostartFolder());
    touch(other);
    GeneralTab tab;
    EXPECT_FALSE(tab.launchAtLoginSwitch()->isChecked());
    tab.launchAtLoginSwitch()->click();
    EXPECT_TRUE(AppSettings::boolean(SettingsKey::launchAtLogin, false));
    QFile entry(LaunchAtLogin::entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The leading newline ties the match to the start of a line, and the quotes keep a program
    // path with spaces in one piece.
    EXPECT_TRUE(entry.readAll().contains(
        QByteArray("\nExec=\"") + QFile::encodeName(QCoreApplication::applicationFilePath()) +
        "\"\n"));
    tab.launchAtLoginSwitch()->click();
    EXPECT_FALSE(QFile::exists(LaunchAtLogin::entryPath()));
    EXPECT_TRUE(QFile::exists(other));
}

} // namespace
