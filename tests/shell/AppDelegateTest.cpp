/*
 * Drives a whole AppDelegate over fakes and reads the results back from the note files, the log,
 * the tray menu, the dots and the windows. A test sets its switches and notes first, since start()
 * builds and launches the delegate from them, and then acts through the menu, a URL, a palette
 * command, a notification or a direct call. Time stands at one minute, which gives the untitled
 * notes their names, and the dots move only once clock.runDue() or advance() runs the scheduled
 * work. The clipboard, the environment and the palette's active state belong to the process, so
 * tests set or restore them themselves.
 */
#include "shell/ShellTestSupport.h"

#include "noteview/GripDotWave.h"
#include "noteview/VisualEffectBlur.h"
#include "palette/SearchState.h"
#include "palette/SearchWindowController.h"
#include "platform/gui/FakeWindowServices.h"
#include "platform/gui/RaisedWindows.h"
#include "shell/StatusBarDotsRenderer.h"
#include "shell/StatusMenu.h"
#include "windows/StickyPanel.h"
#include "windows/StickyWindowManager.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QSystemTrayIcon>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using AppDelegateTest = AppDelegateFixture;

// The note is marked closed, so the single entry counted below shows that the store lists notes
// whether or not they have a window.
TEST_F(AppDelegateTest, StartsWithTheTrayIconItsMenuAndTheStore) {
    putNote("Groceries.md", "open: false\n", "# Groceries\n");
    AppDelegate& delegate = start();
    EXPECT_EQ(AppDelegate::shared(), &delegate);
    const QStringList lines = logged();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "[app] Pinwhistle starting up");
    ASSERT_NE(delegate.statusItem(), nullptr);
    EXPECT_EQ(delegate.statusItem()->toolTip(), "Pinwhistle");
    EXPECT_TRUE(delegate.statusItem()->isVisible());
    EXPECT_FALSE(delegate.statusItem()->icon().isNull());
    ASSERT_NE(delegate.statusMenu(), nullptr);
    EXPECT_EQ(delegate.statusItem()->contextMenu(), delegate.statusMenu()->menu());
    ASSERT_NE(delegate.vaultManager(), nullptr);
    EXPECT_EQ(delegate.vaultManager()->notes().size(), 1);
    EXPECT_FALSE(lines.contains("[app] VaultManager not initialized — cannot create windows"));
}

// The missing store is logged and the tray is still set up. The calls that would make a note must
// then return quietly, which the empty folder confirms.
TEST_F(AppDelegateTest, WithoutAStoreTheTrayStays) {
    withoutStore = true;
    AppDelegate& delegate = start();
    EXPECT_TRUE(logged().contains("[app] VaultManager not initialized — cannot create windows"));
    EXPECT_TRUE(delegate.statusItem()->isVisible());
    delegate.createNewNote();
    delegate.handleURL(QStringLiteral("pinwhistle://new"));
    EXPECT_TRUE(noteFiles().isEmpty());
}

// The kind of harness is taken from the environment during start(). With one active the harness is
// run and the updater is created but not started.
TEST_F(AppDelegateTest, TheUpdaterStartsUnlessAHarnessRuns) {
    start();
    ASSERT_NE(updater, nullptr);
    EXPECT_TRUE(updater->isStarted());
    EXPECT_TRUE(harnessesRun.empty());

    app.reset();
    qputenv("PINWHISTLE_WINDOW_STRESS", "1");
    start();
    // Cleared right after the start, because the variable would otherwise turn the later starts in
    // this process into harness runs too.
    qunsetenv("PINWHISTLE_WINDOW_STRESS");
    EXPECT_EQ(app->activeHarness(), DeveloperHarness::Kind::windowStress);
    EXPECT_FALSE(updater->isStarted());
    EXPECT_EQ(harnessesRun,
              std::vector<DeveloperHarness::Kind>{DeveloperHarness::Kind::windowStress});
}

// Three delegates live one after the other on the same settings. The first finds nothing stored
// and writes true, the second stores false, and the third must keep that false and not write its
// default over it.
TEST_F(AppDelegateTest, TheAutomaticCheckFlagIsWrittenOnOnceAndAStoredOffSurvives) {
    const QString key = AppSettings::OtherKey::automaticallyChecksForUpdates;
    {
        AppDelegate delegate; // the real updater
        delegate.setupStatusBar();
        EXPECT_TRUE(delegate.automaticallyChecksForUpdates());
    }
    // Read as text so that the check holds whether the settings hand back a boolean or a string.
    EXPECT_EQ(AppSettings::value(key).toString(), "true");
    {
        AppDelegate delegate;
        delegate.setupStatusBar();
        delegate.setAutomaticallyChecksForUpdates(false);
    }
    AppDelegate delegate;
    delegate.setupStatusBar();
    EXPECT_FALSE(delegate.automaticallyChecksForUpdates());
    EXPECT_EQ(AppSettings::value(key).toString(), "false");
}

// Windows at the raised level are lowered while an update alert is up, and the lowerings nest. The
// menu's check lowers once, for the alert, giving a depth of 1; checkForUpdates() lowers for its
// whole session as well, giving 2. Each must be undone, so the depth returns to 0 and the window
// to its raised level.
TEST_F(AppDelegateTest, UpdateChecksFromTheMenuAndTheAboutBoxEndWithTheWindowsBack) {
    AppDelegate& delegate = start();
    QWidget about;
    RaisedWindows::setLevel(&about, RaisedWindows::raisedLevel);
    about.show();
    // Called at the moment of the alert, the only time when the lowered level can be seen; its
    // result is what depthDuringAlert holds.
    updater->alertDepth = [&] {
        EXPECT_EQ(RaisedWindows::level(&about), RaisedWindows::normalLevel);
        return RaisedWindows::depth();
    };

    delegate.statusMenu()->action(StatusMenu::Item::checkForUpdates)->trigger();
    EXPECT_EQ(updater->checks, 1);
    EXPECT_EQ(updater->depthDuringAlert, 1) << "the menu's check lowers only around the alert";
    EXPECT_EQ(RaisedWindows::depth(), 0);
    EXPECT_EQ(RaisedWindows::level(&about), RaisedWindows::raisedLevel);

    delegate.checkForUpdates();
    EXPECT_EQ(updater->checks, 2);
    EXPECT_EQ(updater->depthDuringAlert, 2) << "the session and its alert";
    EXPECT_EQ(RaisedWindows::depth(), 0);
    EXPECT_EQ(RaisedWindows::level(&about), RaisedWindows::raisedLevel);
}

// VisualEffectBlur is asked through static functions, so the delegate connects them to its own
// window services while it lives and the connection must end with it.
TEST_F(AppDelegateTest, MaterialsAskTheOneWatcherOfTheCompositor) {
    FakeWindowServices windows;
    windowServices = &windows;
    start();
    EXPECT_FALSE(VisualEffectBlur::compositorRunning());
    windows.setCompositor(true);
    EXPECT_TRUE(VisualEffectBlur::compositorRunning());
    // Also needed for the lifetime of the fake: it is a local of this test, while app belongs to
    // the fixture and would outlive it.
    app.reset();
    EXPECT_FALSE(VisualEffectBlur::compositorRunning()) << "the platform's own look again";
}

// A second call must do nothing, since each line is logged exactly once. The order counts as well:
// the saving is logged before the shutdown.
TEST_F(AppDelegateTest, TheShutdownRunsOnce) {
    AppDelegate& delegate = start();
    delegate.applicationWillTerminate();
    delegate.applicationWillTerminate();
    const QStringList lines = logged();
    EXPECT_EQ(lines.count("[save] applicationWillTerminate"), 1);
    EXPECT_EQ(lines.count("[app] Pinwhistle shutting down"), 1);
    EXPECT_LT(lines.indexOf("[save] applicationWillTerminate"),
              lines.indexOf("[app] Pinwhistle shutting down"));
}

// ---- Ringing reminders ----

TEST_F(AppDelegateTest, RingingNotesSwitchTheIconToCyclingUntilBothAreDismissed) {
    // Notes that ring are kept in the order they first fired, without repeats, and click mode
    // lasts as long as the list has an entry.
    AppDelegate& delegate = start();
    StatusBarDotsRenderer& dots = *delegate.statusBarDots();
    notifications.post(NotificationName::ReminderFired, QStringLiteral("A.md"));
    // The flash is scheduled on the clock and not started inside post(), so the due work has to
    // run before the dots are looked at.
    clock.runDue();
    EXPECT_TRUE(dots.isAnimating()) << "the dots flash";
    EXPECT_TRUE(delegate.isInClickMode());
    notifications.post(NotificationName::ReminderFired, QStringLiteral("B.md"));
    notifications.post(NotificationName::ReminderFired, QStringLiteral("A.md"));
    EXPECT_EQ(delegate.activeAlarmNoteIds(), QStringList({"A.md", "B.md"}));

    // With two notes ringing the index goes 1, 0, 1 over the three clicks: it wraps at the length
    // of the list.
    delegate.handleStatusBarClick();
    delegate.handleStatusBarClick();
    delegate.handleStatusBarClick();
    EXPECT_EQ(delegate.alarmCycleIndex(), 1);

    notifications.post(NotificationName::ReminderDismissed, QStringLiteral("C.md"));
    EXPECT_EQ(delegate.activeAlarmNoteIds().size(), 2) << "an unknown id changes nothing";
    notifications.post(NotificationName::ReminderDismissed, QStringLiteral("A.md"));
    EXPECT_TRUE(delegate.isInClickMode());
    notifications.post(NotificationName::ReminderDismissed, QStringLiteral("B.md"));
    EXPECT_FALSE(delegate.isInClickMode());
    EXPECT_EQ(delegate.alarmCycleIndex(), 0);
}

// Click mode needs a note to bring forward. A pulse does not register its note, and a firing with
// an empty id has none, so both end with the flash.
TEST_F(AppDelegateTest, APulseOrAFiringWithoutANoteOnlyFlashesTheDots) {
    AppDelegate& delegate = start();
    StatusBarDotsRenderer& dots = *delegate.statusBarDots();
    notifications.post(NotificationName::ReminderPulse, QStringLiteral("A.md"));
    clock.runDue();
    EXPECT_TRUE(dots.isAnimating());
    EXPECT_FALSE(delegate.isInClickMode()) << "a preview's pulse registers nothing";
    // Lets the first flash run out, so that the dots seen moving below can only be due to the
    // second notification.
    clock.advance(2s);
    EXPECT_FALSE(dots.isAnimating());
    notifications.post(NotificationName::ReminderFired, QString());
    clock.runDue();
    EXPECT_TRUE(dots.isAnimating());
    EXPECT_FALSE(delegate.isInClickMode());
}

// ---- Note creation without windows ----

TEST_F(AppDelegateTest, ANewNoteIsTitledWithTheMinuteAndWavesTheDots) {
    AppDelegate& delegate = start();
    // Both notes fall in the same minute, so the second file gets the suffix -1. It is still
    // listed first, because '-' sorts before '.'.
    delegate.createNewNote();
    delegate.createNewNote(NoteColor::blue);
    EXPECT_EQ(noteFiles(), QStringList({"2026-03-14 09-05-1.md", "2026-03-14 09-05.md"}));
    const QByteArray second = TestFiles::bytesOf(pathOf("2026-03-14 09-05-1.md"));
    // The title keeps the time as 09.05 while the file name has 09-05, and the suffix stays out of
    // the title.
    EXPECT_TRUE(second.contains("title: \"2026-03-14 09.05\"\n"));
    EXPECT_TRUE(second.contains("color: blue\n"));
    EXPECT_TRUE(second.endsWith("\n\n# 2026-03-14 09.05\n"));
    clock.runDue();
    EXPECT_TRUE(delegate.statusBarDots()->isAnimating());
}

TEST_F(AppDelegateTest, APaletteTitleIsTrimmedAndBecomesTheHeading) {
    AppDelegate& delegate = start();
    delegate.createNoteWithTitle(QStringLiteral("  Trip plan \n"));
    // Nothing is left of this title after trimming, so no file is made for it.
    delegate.createNoteWithTitle(QStringLiteral(" \t\n"));
    ASSERT_EQ(noteFiles(), QStringList({"Trip plan.md"}));
    EXPECT_TRUE(TestFiles::bytesOf(pathOf("Trip plan.md")).endsWith("\n\n# Trip plan\n"));
    clock.runDue();
    EXPECT_FALSE(delegate.statusBarDots()->isAnimating()) << "no wave";
}

// A note is made only from text that is more than white space. The image and the blank text are
// tried through two different calls, and the good text comes in through a URL, which also brings
// the colour.
TEST_F(AppDelegateTest, TheClipboardsTextBecomesANoteAndNothingElseDoes) {
    AppDelegate& delegate = start();
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* image = new QMimeData;
    image->setImageData(QImage(4, 4, QImage::Format_ARGB32));
    // The clipboard takes ownership of the data object, so it is not deleted here.
    clipboard->setMimeData(image);
    delegate.doPasteAsNote();
    clipboard->setText(QStringLiteral("  \n\t"));
    delegate.createNoteFromClipboard();
    EXPECT_TRUE(noteFiles().isEmpty());

    clipboard->setText(QStringLiteral("Shopping\n\n\n* milk\n"));
    delegate.handleURL(QStringLiteral("pinwhistle://paste?color=green"));
    ASSERT_EQ(noteFiles(), QStringList({"Shopping.md"}));
    const QByteArray file = TestFiles::bytesOf(pathOf("Shopping.md"));
    EXPECT_TRUE(file.contains("color: green\n"));
    // The text is tidied on the way in: two blank lines become one and the "*" bullet becomes "-".
    // The first line gives the file its name and is not turned into a heading.
    EXPECT_TRUE(file.endsWith("\n\nShopping\n\n- milk\n"));
}

// The palette knows the delegate only through these three callbacks. Each is asserted before its
// call, because calling an empty std::function throws.
TEST_F(AppDelegateTest, ThePalettesChoicesReachTheDelegate) {
    AppDelegate& delegate = start();
    SearchWindowController& palette = *delegate.searchWindowController();
    ASSERT_TRUE(palette.onCreateNoteWithTitle);
    palette.onCreateNoteWithTitle(QStringLiteral(" Trip "));
    ASSERT_TRUE(palette.onCreateNewNote);
    palette.onCreateNewNote();
    ASSERT_TRUE(palette.onExecuteCommand);
    // Gives the same result as the callback for a new note; falling in the same minute, its file
    // gets the suffix -1.
    palette.onExecuteCommand(QStringLiteral("new_note"));
    EXPECT_EQ(noteFiles(),
              QStringList({"2026-03-14 09-05-1.md", "2026-03-14 09-05.md", "Trip.md"}));
}

// ---- URLs ----

TEST_F(AppDelegateTest, URLsMakeNotesInTheirColourAndVerbsMatchExactly) {
    // The first file in the list is the newest here: the second note of the minute ends in -1 and
    // sorts ahead of the first.
    AppDelegate& delegate = start();
    delegate.handleURL(QStringLiteral("pinwhistle://new?color=blue"));
    ASSERT_EQ(noteFiles().size(), 1);
    EXPECT_TRUE(TestFiles::bytesOf(pathOf(noteFiles().first())).contains("color: blue\n"));
    delegate.handleURL(QStringLiteral("pinwhistle://new?color=Blue"));
    ASSERT_EQ(noteFiles().size(), 2);
    EXPECT_TRUE(TestFiles::bytesOf(pathOf(noteFiles().first())).contains("color: yellow\n"))
        << "colour names match in lower case only: the default colour";
    // In turn: a verb in capitals, a URL without the two slashes, a foreign scheme, a broken
    // percent escape and an unknown verb. None of them may make a note.
    for (const char* ignored : {"pinwhistle://NEW", "pinwhistle:new", "other://new",
                                "pinwhistle://new?x=%zz", "pinwhistle://unknown"})
        delegate.handleURL(QString::fromUtf8(ignored));
    EXPECT_EQ(noteFiles().size(), 2);
    EXPECT_EQ(logged().count("[app] URL received: pinwhistle://NEW"), 1)
        << "a URL of the scheme is logged, even when its verb does nothing";
    EXPECT_FALSE(logged().filter("other://").size());
}

// Comparing the complete list catches a verb that is missing, doubled, added or moved, so a change
// to the table has to be made here too.
TEST_F(AppDelegateTest, EveryVerbIsInTheTableOnceInItsOrder) {
    QStringList verbs;
    for (const AppDelegate::URLVerb& verb : AppDelegate::urlVerbs())
        verbs << verb.verb;
    EXPECT_EQ(verbs, QStringList({"new",           "paste",
                                  "search",        "palette",
                                  "browse",        "toggle",
                                  "show",          "hide",
                                  "open",          "preview-alarm",
                                  "preview-focus", "tidy",
                                  "sidebar-right", "sidebar-left",
                                  "stack-color",   "stack-collapsed",
                                  "bottom-strip",  "previous-arrangement",
                                  "collapse-all",  "expand-all",
                                  "fit-height",    "float",
                                  "preferences"}));
}

} // namespace

namespace {

// ---- Note creation with the palette open ----

enum class Kind { empty, title, text, clipboard };

// One row of the table below: which way the note is made, whether the store can write, and what
// must be true afterwards.
struct CreationCase {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    Kind kind;
    bool storeWrites;
    bool noteMade;
    bool paletteOpenAfter;
    const char* wave; // none: nullptr
};

class NoteCreationWithThePalette : public AppDelegateFixture,
                                   public testing::WithParamInterface<CreationCase> {};

// The dots that start right away: the plan's first wave.
std::vector<int> firstWave(const char* direction) {
    return GripDotWave::plan(QString::fromUtf8(direction)).waves.front();
}

// A dot counts as moving once it has a start time. The indices come out in ascending order, so
// they can be compared with firstWave() as whole lists.
std::vector<int> bumping(const StatusBarDotsRenderer& dots) {
    std::vector<int> indices;
    for (int i = 0; i < StatusBarDotsRenderer::dotCount; ++i) {
        if (dots.dotStartTimes()[i])
            indices.push_back(i);
    }
    return indices;
}

// Every case starts with the palette open and then differs only in the call that makes the note.
// Checked are the file, the palette and the wave, which together show whether the palette was
// hidden before the note, after it or not at all.
TEST_P(NoteCreationWithThePalette, HidesItAsTheKindOfNoteSays) {
    const CreationCase& c = GetParam();
    AppDelegate& delegate = start();
    SearchWindowController& palette = *delegate.searchWindowController();
    palette.show(true);
    ASSERT_TRUE(SearchWindowController::isSearchActive());
    if (!c.storeWrites) { // the folder gone: the store writes nothing
        // Done after start(), so the delegate has a working store whose writes then fail, which is
        // a different case from having no store.
        ASSERT_TRUE(QDir(vaultPath()).removeRecursively());
    }

    // Set for every case, so that the kinds that do not read the clipboard are seen to leave it
    // alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("Shopping\n* milk\n"));
    switch (c.kind) {
    case Kind::empty:
        delegate.createNewNote();
        break;
    case Kind::title:
        palette.hide(false); // the palette hides itself before it reports the title
        // Opened again on purpose: if it is still open at the end, createNoteWithTitle() has not
        // hidden it.
        palette.show(true);
        delegate.createNoteWithTitle(QStringLiteral("Trip"));
        break;
    case Kind::text:
        delegate.createNote(QStringLiteral("Shopping\n* milk\n"));
        break;
    case Kind::clipboard:
        delegate.createNoteFromClipboard();
        break;
    }
    clock.runDue();
    EXPECT_EQ(noteFiles().size(), c.noteMade ? 1 : 0);
    EXPECT_EQ(SearchWindowController::isSearchActive(), c.paletteOpenAfter);
    // A case without a wave expects an empty list, so a single moving dot fails it.
    EXPECT_EQ(bumping(*delegate.statusBarDots()), c.wave ? firstWave(c.wave) : std::vector<int>{});
    // Whether the palette is active is static state, so one left open would carry over into the
    // next case.
    palette.hide(false);
}

// The pairs with a failing store show the order of the steps. An empty note hides the palette
// first, so it is gone even when no file is made; text hides it only once the note exists, so a
// failure leaves it open. The clipboard behaves like text, and a title touches neither the palette
// nor the dots.
INSTANTIATE_TEST_SUITE_P(
    Table, NoteCreationWithThePalette,
    testing::Values(
        CreationCase{"empty_note_hides_it_first", Kind::empty, true, true, false, "center"},
        CreationCase{"empty_note_hides_it_even_when_none_is_made", Kind::empty, false, false, false,
                     nullptr},
        CreationCase{"a_titled_note_leaves_it_to_itself", Kind::title, true, true, true, nullptr},
        CreationCase{"text_hides_it_once_the_note_exists", Kind::text, true, true, false, "right"},
        CreationCase{"text_keeps_it_open_when_no_note_is_made", Kind::text, false, false, true,
                     nullptr},
        CreationCase{"the_clipboard_as_text", Kind::clipboard, true, true, false, "right"}),
    [](const testing::TestParamInfo<CreationCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// ---- With the note windows ----

using AppDelegateWindowsTest = AppDelegateFixture;

// Both notes are in the store, but only the one marked open gets a window when the app starts.
TEST_F(AppDelegateWindowsTest, NotesMarkedOpenHaveWindowsOnceStartedAndRemindersAManager) {
    putNote("Open.md", "open: true\n", "# Open\n");
    putNote("Closed.md", "open: false\n", "# Closed\n");
    AppDelegate& delegate = start();
    ASSERT_NE(delegate.stickyWindowManager(), nullptr);
    EXPECT_EQ(delegate.stickyWindowManager()->noteIds(), QStringList({"Open.md"}));
    EXPECT_NE(delegate.reminderManager(), nullptr);
}

// Hooks into the moment when the reminder services are configured and records which windows exist
// by then. If the windows were restored later, the list would be empty or not be recorded at all.
TEST_F(AppDelegateWindowsTest, TheWindowsAreBackBeforeTheRemindersAreMade) {
    putNote("Open.md", "open: true\n", "# Open\n");
    // Optional, so that a hook that did not run, or ran before there was a window manager, differs
    // from one that found no windows.
    std::optional<QStringList> windowsThen;
    AppDelegate::Services s = services();
    // The fixture's own hook is kept and called at the end of the new one, so the reminders are
    // still set up with their fakes.
    const auto configure = s.configureReminders;
    s.configureReminders = [&](ReminderManager::Services& reminders) {
        if (AppDelegate* delegate = AppDelegate::shared();
            delegate && delegate->stickyWindowManager())
            windowsThen = delegate->stickyWindowManager()->noteIds();
        configure(reminders);
    };
    // Builds and launches the delegate by hand and not with start(), because the changed services
    // have to be passed in.
    app = std::make_unique<AppDelegate>(std::move(s));
    app->applicationDidFinishLaunching();
    EXPECT_EQ(windowsThen, QStringList({"Open.md"}))
        << "a reminder due at the start finds its note's window";
}

TEST_F(AppDelegateWindowsTest, WithoutAStoreThereAreNoWindowsAndNoReminders) {
    withoutStore = true;
    AppDelegate& delegate = start();
    EXPECT_EQ(delegate.stickyWindowManager(), nullptr);
    EXPECT_EQ(delegate.reminderManager(), nullptr);
    EXPECT_NE(delegate.statusItem(), nullptr);
}

// The window manager still exists during a harness run, but the note marked open must not be given
// its window.
TEST_F(AppDelegateWindowsTest, AHarnessRunsInsteadOfTheSession) {
    putNote("Open.md", "open: true\n", "# Open\n");
    qputenv("PINWHISTLE_WINDOW_STRESS", "1");
    AppDelegate& delegate = start();
    qunsetenv("PINWHISTLE_WINDOW_STRESS");
    EXPECT_TRUE(delegate.stickyWindowManager()->noteIds().isEmpty()) << "nothing reopened";
    EXPECT_EQ(harnessesRun,
              std::vector<DeveloperHarness::Kind>{DeveloperHarness::Kind::windowStress});
}

// Where the keyboard goes is seen on a display of its own (the end-to-end tests).
TEST_F(AppDelegateWindowsTest, EveryKindOfNewNoteGetsItsWindow) {
    AppDelegate& delegate = start();
    delegate.createNewNote();
    delegate.createNoteWithTitle(QStringLiteral("Trip"));
    delegate.createNote(QStringLiteral("Shopping\n* milk\n"));
    // Sorted before the comparison, so the test does not depend on the order in which the windows
    // were made.
    QStringList ids = delegate.stickyWindowManager()->noteIds();
    ids.sort();
    EXPECT_EQ(ids, QStringList({"2026-03-14 09-05.md", "Shopping.md", "Trip.md"}));
}

// Each click brings forward the next ringing note and wraps at the end. With A, B and Gone
// ringing, the four clicks aim at A, B, Gone and A.
TEST_F(AppDelegateWindowsTest, LeftClicksWhileNotesRingBringThemForwardInTurn) {
    putNote("A.md", "open: true\n", "# A\n");
    putNote("B.md", "open: true\n", "# B\n");
    AppDelegate& delegate = start();
    StickyWindowManager& windows = *delegate.stickyWindowManager();
    notifications.post(NotificationName::ReminderFired, QStringLiteral("A.md"));
    notifications.post(NotificationName::ReminderFired, QStringLiteral("B.md"));
    // Has no file, yet it takes its place in the cycle, so the third click is spent on it and B
    // stays the active note.
    notifications.post(NotificationName::ReminderFired, QStringLiteral("Gone.md"));
    QStringList forward;
    for (int click = 0; click < 4; ++click) {
        delegate.handleStatusBarClick();
        forward << windows.activeNoteId().value_or(QString());
    }
    EXPECT_EQ(forward, QStringList({"A.md", "B.md", "B.md", "A.md"}))
        << "a ringing note the store no longer has brings nothing forward";
}

} // namespace

namespace {

// ---- Command dispatch ----

using CommandDispatchTest = AppDelegateFixture;

// Ids are compared exactly, so other capitals or a hyphen for the underscore match nothing. Of the
// ids tried here only new_note and paste_as_note add a file.
TEST_F(CommandDispatchTest, ThePalettesIdsMatchExactlyAndBrowseIsTheirs) {
    AppDelegate& delegate = start();
    // Filled before the ignored ids are tried, so that one of them wrongly taken for a paste would
    // leave a file behind.
    QGuiApplication::clipboard()->setText(QStringLiteral("Shopping\n"));
    for (const char* ignored : {"browse", "unknown", "NEW_NOTE", "new-note", ""})
        delegate.executeCommand(QString::fromUtf8(ignored));
    EXPECT_TRUE(noteFiles().isEmpty());
    EXPECT_FALSE(SearchWindowController::isSearchActive()) << "browse is the palette's own";
    delegate.executeCommand(QStringLiteral("new_note"));
    delegate.executeCommand(QStringLiteral("paste_as_note"));
    EXPECT_EQ(noteFiles(), QStringList({"2026-03-14 09-05.md", "Shopping.md"}));
    // The remaining ids are run one after the other on the same delegate, with the two notes'
    // windows open.
    for (const char* id :
         {"tidy_up", "sidebar_right", "sidebar_left", "stack_by_color", "stack_collapsed",
          "bottom_strip", "previous_arrangement", "collapse_all", "expand_all", "reset_sizes",
          "fit_height", "toggle_visibility", "float_on_top", "preferences"})
        delegate.executeCommand(QString::fromUtf8(id));
    EXPECT_EQ(noteFiles().size(), 2) << "no other command makes a note";
}

TEST_F(CommandDispatchTest, TheFloatCheckFollowsTheWindowManagerFromEveryEntryPoint) {
    AppDelegate& delegate = start();
    QAction* floatItem = delegate.statusMenu()->action(StatusMenu::Item::floatOnTop);
    // Compares the mark with the window manager's own state and not with a fixed value, so the
    // check holds whichever way the setting stands at the start.
    const auto follows = [&] {
        return floatItem->isChecked() == delegate.stickyWindowManager()->isFloatingOnTop();
    };
    floatItem->trigger(); // the menu's own click flips the mark before the command runs
    EXPECT_TRUE(follows());
    delegate.executeCommand(QStringLiteral("float_on_top"));
    EXPECT_TRUE(follows());
    delegate.handleURL(QStringLiteral("pinwhistle://float"));
    EXPECT_TRUE(follows());
    delegate.toggleFloatOnTop();
    EXPECT_TRUE(follows());
}

// Hiding by a command or a URL leaves the dots still. The menu's own item sends a wave to the left
// when the notes end up hidden and to the right when they are shown.
TEST_F(CommandDispatchTest, OnlyTheMenusHideItemRetitlesItselfAndWavesTheDots) {
    AppDelegate& delegate = start();
    delegate.executeCommand(QStringLiteral("toggle_visibility"));
    delegate.handleURL(QStringLiteral("pinwhistle://toggle"));
    // Runs the scheduled work first; otherwise a wave still waiting on the clock would go
    // unnoticed.
    clock.runDue();
    EXPECT_FALSE(delegate.statusBarDots()->isAnimating());
    delegate.statusMenu()->action(StatusMenu::Item::hideAllNotes)->trigger();
    clock.runDue();
    EXPECT_EQ(bumping(*delegate.statusBarDots()),
              firstWave(delegate.notesHidden() ? "left" : "right"));
    EXPECT_EQ(delegate.statusMenu()->action(StatusMenu::Item::hideAllNotes)->text(),
              delegate.notesHidden() ? "Show All Notes" : "Hide All Notes");
}

// The menu row and the palette each keep their own flag, and previousArrangementChanged() has to
// set both. They are read as a pair, so one that lags behind fails the comparison.
TEST_F(CommandDispatchTest, ThePreviousArrangementRowAndCommandShowOnlyWhileThereIsOne) {
    AppDelegate& delegate = start();
    QAction* row = delegate.statusMenu()->action(StatusMenu::Item::previousArrangement);
    SearchState& palette = delegate.searchWindowController()->searchState();
    const auto offered = [&] {
        return std::pair(row->isVisible(), palette.hasPreviousArrangement());
    };
    EXPECT_EQ(offered(), std::pair(false, false)) << "none after the start";
    delegate.previousArrangementChanged(true);
    EXPECT_EQ(offered(), std::pair(true, true));
    delegate.previousArrangementChanged(false);
    EXPECT_EQ(offered(), std::pair(false, false));
}

// The title is worked out again each time the menu is about to open. A wrong text is planted
// first, as the right one might otherwise already be there.
TEST_F(CommandDispatchTest, OpeningTheMenuRetitlesTheHideItem) {
    AppDelegate& delegate = start();
    QAction* hide = delegate.statusMenu()->action(StatusMenu::Item::hideAllNotes);
    hide->setText(QStringLiteral("stale"));
    emit delegate.statusMenu()->menu()->aboutToShow();
    EXPECT_EQ(hide->text(), delegate.notesHidden() ? "Show All Notes" : "Hide All Notes");
}

} // namespace
