/*
 * Feeds changes made by another program to the open windows and checks what they adopt, what they
 * keep and what they write back. Most tests build the change by hand: modify or changes wraps it
 * in a notification and gives it straight to the manager. The last group replaces real files
 * instead and waits for the store's watcher to bring the news. The window's own state decides the
 * outcome: unsaved text and the user's own colour win over the file, while values the user has not
 * touched are taken over. Frames are glided to and written once at the end, after being brought to
 * a usable size.
 */
#include "WindowsTestSupport.h"

#include "store/VaultSync.h"
#include "windows/ExternalVaultEdits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimeZone>

#include <cstdio>

namespace {

using namespace std::chrono_literals;

// Another program's edits, as the store announces them.
class ExternalEditsTest : public WindowsFixture {
protected:
    // The arrival fade.
    TestEnvironment::ExpectedWarning opacity{
        QStringLiteral("This plugin does not support setting window opacity")};

    // Packs a change in the form in which the manager receives it, so a test can choose exactly
    // what was added, modified or removed.
    Notification changes(const VaultSync::ExternalChanges& c) const {
        return {NotificationName::VaultNotesChangedExternally, QString(), VaultSync::userInfo(c)};
    }
    // The store's note changed as another program would change its file.
    void modify(const QString& name, const std::function<void(Note&)>& edit) {
        // The change carries both versions, since the manager needs the previous one to tell a
        // difference made elsewhere from one made in the window. Neither the file nor the store is
        // changed here, so a new value found on disk afterwards got there through the manager.
        const Note previous = note(name);
        Note fresh = previous;
        edit(fresh);
        VaultSync::ExternalChanges c;
        c.modified.append({fresh, previous});
        manager->applyExternalVaultChanges(changes(c));
        settle();
    }
    // Needs an open window for the name. ASSERT macros cannot be used in a function that returns a
    // value, so the check is an EXPECT.
    NoteViewModel& vm(const QString& name) {
        NoteViewModel* model = manager->viewModel(name);
        EXPECT_NE(model, nullptr);
        return *model;
    }
    // The note file replaced whole, as an editor saves it: the watcher never sees it half
    // written.
    void replaceWhole(const QString& name, const QByteArray& header, const QString& body) {
        // The temporary file lies in the same folder, and so on the same file system, which is
        // what makes the rename a single step.
        const QString temporary = pathOf(QStringLiteral(".replacing"));
        // The title is the name without its last three characters: Plan.md gives Plan.
        TestFiles::put(temporary, "---\ntitle: \"" + name.chopped(3).toUtf8() +
                                      "\"\ncreated: 2026-03-01T09:00:00Z\n" + header + "---\n\n" +
                                      body.toUtf8());
        // The system's rename replaces an existing file, while QFile::rename refuses to. A failed
        // ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(),
                           QFile::encodeName(pathOf(name)).constData()),
                  0);
    }
    // Waits in real time, up to 5 seconds, because file watching depends on the system and not on
    // the test's clock. The condition is checked before any waiting, and events are handled in
    // turns of at most 20 ms so that the watcher's news can arrive in between.
    bool waitUntil(const std::function<bool()>& condition) {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > 5000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
};

// Has its ending because the same string names the file and is the key for the window.
const QString plan = QStringLiteral("Plan.md");

// ---- Windows that come and go ----

TEST_F(ExternalEditsTest, ANoteOpenedElsewhereShowsWithoutTakingTheKeyboard) {
    writeNote(plan, frameLines(100, 300, 280, 200) + "open: false\n");
    openStore();
    modify(plan, [](Note& n) { n.isOpen = true; });
    StickyPanel* panel = manager->panel(plan);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // Counted over all windows: a note opened by another program must not take the keyboard from
    // whatever the user is typing in.
    EXPECT_EQ(windows.callCount(QStringLiteral("activate")), 0);
    EXPECT_EQ(writes->writesOf(plan), 1);

    // An added note marked open gets one too; one added closed does not.
    writeNote(QStringLiteral("New.md"), frameLines(500, 300, 280, 200) + "open: true\n");
    // This header has no open line, and such a note counts as closed.
    writeNote(QStringLiteral("Shut.md"), frameLines(500, 300, 280, 200));
    VaultSync::ExternalChanges added;
    added.added = {onDisk(QStringLiteral("New.md")).with(QStringLiteral("New.md")),
                   onDisk(QStringLiteral("Shut.md")).with(QStringLiteral("Shut.md"))};
    manager->applyExternalVaultChanges(changes(added));
    settle();
    EXPECT_NE(manager->panel(QStringLiteral("New.md")), nullptr);
    EXPECT_EQ(manager->panel(QStringLiteral("Shut.md")), nullptr);
    EXPECT_EQ(windows.callCount(QStringLiteral("activate")), 0);
}

TEST_F(ExternalEditsTest, ANoteClosedElsewhereLosesItsWindowAndIsWrittenClosed) {
    writeNote(plan, frameLines(100, 300, 280, 200) + "open: true\n");
    show(plan);
    modify(plan, [](Note& n) { n.isOpen = false; });
    EXPECT_EQ(manager->panel(plan), nullptr);
    // The change was handed to the manager alone and the file still said open, so this value shows
    // that closing the window wrote it.
    EXPECT_FALSE(onDisk(plan).isOpen);
}

TEST_F(ExternalEditsTest, AFileDeletedElsewhereClosesASavedWindowForGoodButNotAnUnsavedOne) {
    writeNote(plan, frameLines(100, 300, 280, 200) + "open: true\n", QStringLiteral("Saved"));
    writeNote(QStringLiteral("Typing.md"), frameLines(500, 300, 280, 200) + "open: true\n",
              QStringLiteral("Before"));
    show(plan);
    show(QStringLiteral("Typing.md"));
    // Typed but not saved, so this window holds text that exists nowhere else once its file is
    // gone.
    vm(QStringLiteral("Typing.md")).setContent(QStringLiteral("Before and after"));
    VaultSync::ExternalChanges removed;
    // The notes are taken from the store before their files are removed, as the change has to
    // carry their last known contents.
    removed.removed = {note(plan), note(QStringLiteral("Typing.md"))};
    QFile::remove(pathOf(plan));
    QFile::remove(pathOf(QStringLiteral("Typing.md")));
    writes->reset();
    manager->applyExternalVaultChanges(changes(removed));
    settle();
    EXPECT_EQ(manager->panel(plan), nullptr);
    // Closing a window normally writes the note's state, which here would bring the deleted file
    // back. The count of 0 writes below checks the same thing from the other side.
    EXPECT_FALSE(QFile::exists(pathOf(plan)));
    EXPECT_NE(manager->panel(QStringLiteral("Typing.md")), nullptr);
    EXPECT_TRUE(lastLogLines(1).endsWith(
        QStringLiteral("[vault] Typing.md deleted externally but window has unsaved changes — "
                       "kept open")));
    EXPECT_EQ(writes->writesOf(plan), 0);
}

// ---- Text ----

TEST_F(ExternalEditsTest, ANewBodyIsTakenWhileTheWindowHasNothingUnsaved) {
    writeNote(plan, frameLines(100, 300, 280, 200) + "open: true\n", QStringLiteral("Old"));
    show(plan);
    const QDateTime later = QDateTime::fromSecsSinceEpoch(1'900'000'000, Qt::UTC);
    // Reset after the window has opened, so that the 0 expected below speaks about the adoption
    // alone.
    writes->reset();
    modify(plan, [&later](Note& n) {
        n.content = QStringLiteral("New text");
        n.title = QStringLiteral("Renamed inside");
        n.modifiedAt = later;
    });
    EXPECT_EQ(vm(plan).content(), QStringLiteral("New text"));
    EXPECT_EQ(vm(plan).title(), QStringLiteral("Renamed inside"));
    EXPECT_EQ(vm(plan).modifiedAt(), later);
    // Nothing of the window changed on disk: nothing is written.
    EXPECT_EQ(writes->writesOf(plan), 0);
}

TEST_F(ExternalEditsTest, UnsavedTypingIsKeptAndLoggedWhileTheColourIsStillTaken) {
    writeNote(plan, frameLines(100, 300, 280, 200) + "open: true\n", QStringLiteral("Old"));
    show(plan);
    vm(plan).setContent(QStringLiteral("Old and typed"));
    // Text and colour change in one edit but are decided separately: the text is in conflict with
    // the typing, the colour is not.
    modify(plan, [](Note& n) {
        n.content = QStringLiteral("Theirs");
        n.color = NoteColor::blue;
    });
    EXPECT_EQ(vm(plan).content(), QStringLiteral("Old and typed"));
    EXPECT_EQ(vm(plan).color(), NoteColor::blue);
    EXPECT_TRUE(DiagnosticLog::shared().snapshot().contains(
        QStringLiteral("[vault] External edit to Plan.md not adopted — window has unsaved "
                       "changes")));
}

// The reader drops a body's leading line breaks: a window whose text starts with a blank line
// has nothing unsaved when its file says the same without it.
TEST_F(ExternalEditsTest, BodiesAreComparedAsTheFilesHoldThem) {
    writeNote(plan, frameLines(100, 300, 280, 200) + "open: true\n", QStringLiteral("Old"));
    writeNote(QStringLiteral("Gone.md"), frameLines(500, 300, 280, 200) + "open: true\n",
              QStringLiteral("Kept"));
    show(plan);
    show(QStringLiteral("Gone.md"));
    // The window now differs from its file by leading line breaks alone. Compared character by
    // character it would count as unsaved, and the outside text would be refused.
    vm(plan).setContent(QStringLiteral("\n\nOld"));
    vm(QStringLiteral("Gone.md")).setContent(QStringLiteral("\nKept"));
    modify(plan, [](Note& n) { n.content = QStringLiteral("Theirs"); });
    EXPECT_EQ(vm(plan).content(), QStringLiteral("Theirs"));

    VaultSync::ExternalChanges removed;
    removed.removed = {note(QStringLiteral("Gone.md"))};
    QFile::remove(pathOf(QStringLiteral("Gone.md")));
    manager->applyExternalVaultChanges(changes(removed));
    settle();
    // The same rule for a deleted file: a leading blank line is not unsaved work, so the window
    // closes and does not write the file again.
    EXPECT_EQ(manager->panel(QStringLiteral("Gone.md")), nullptr);
    EXPECT_FALSE(QFile::exists(pathOf(QStringLiteral("Gone.md"))));
}

// ---- Attributes ----

TEST_F(ExternalEditsTest, AColourChangeIsTakenWithOneWriteAndTheUsersOwnChangeWins) {
    writeNote(plan, frameLines(100, 300, 280, 200) + "open: true\n", QStringLiteral("Body"));
    writeNote(QStringLiteral("Mine.md"), frameLines(500, 300, 280, 200) + "open: true\n");
    show(plan);
    show(QStringLiteral("Mine.md"));
    // Three colours meet in Mine.md: the one in the previous version, the user's green and the
    // file's pink. The window no longer matches the previous version, so green stays; Plan.md
    // still matches it and takes pink.
    vm(QStringLiteral("Mine.md")).setColor(NoteColor::green); // not saved yet
    writes->reset();
    modify(plan, [](Note& n) { n.color = NoteColor::pink; });
    modify(QStringLiteral("Mine.md"), [](Note& n) { n.color = NoteColor::pink; });
    EXPECT_EQ(vm(plan).color(), NoteColor::pink);
    EXPECT_EQ(vm(plan).content(), QStringLiteral("Body"));
    EXPECT_EQ(writes->writesOf(plan), 1);
    EXPECT_EQ(onDisk(plan).color, NoteColor::pink);
    EXPECT_EQ(vm(QStringLiteral("Mine.md")).color(), NoteColor::green);
}

TEST_F(ExternalEditsTest, AReminderFromDiskIsRescheduled) {
    writeNote(plan, frameLines(100, 300, 280, 200) + "open: true\n");
    show(plan);
    QList<QVariant> dates;
    // Observes from after the window was opened, so the one date collected comes from the outside
    // change. The list is captured by reference and has to outlive the notifications.
    NotificationCenter::Token token =
        center.addObserver(NotificationName::ReminderSet, [&dates](const Notification& n) {
            dates << n.userInfo.value(QStringLiteral("date"));
        });
    const QDateTime due = QDateTime::fromSecsSinceEpoch(1'900'000'000, Qt::UTC);
    modify(plan, [&due](Note& n) { n.reminderDate = due; });
    ASSERT_EQ(dates.size(), 1);
    EXPECT_EQ(dates[0].toDateTime(), due);
    EXPECT_EQ(vm(plan).reminderDate(), due);
}

// ---- Frames ----

TEST_F(ExternalEditsTest, AFrameOnAScreenIsGlidedToAndWrittenOnceAtTheEnd) {
    writeNote(plan, frameLines(100, 300, 280, 200) + "open: true\n");
    StickyPanel& panel = show(plan);
    writes->reset();
    modify(plan, [](Note& n) { n.position = NotePoint{500, 600}; });
    // While this is true the window's frame is on its way to the file's value, and the frames in
    // between must not be saved as if the user had moved the window.
    EXPECT_TRUE(manager->isAnimatingFrameFromDisk(plan));
    advance(100ms);
    EXPECT_NE(panel.frame(), QRectF(100, 300, 280, 200));
    EXPECT_NE(panel.frame(), QRectF(500, 600, 280, 200));
    EXPECT_EQ(writes->writesOf(plan), 0);
    // Makes 220 ms in all, just past the end of the glide.
    advance(120ms);
    EXPECT_FALSE(manager->isAnimatingFrameFromDisk(plan));
    EXPECT_EQ(panel.frame(), QRectF(500, 600, 280, 200));
    EXPECT_EQ(writes->writesOf(plan), 1);
    EXPECT_EQ(frameOf(onDisk(plan)), QRectF(500, 600, 280, 200));
}

TEST_F(ExternalEditsTest, WithReduceMotionTheFrameIsTakenAtOnce) {
    desktop.setReduceMotion(true);
    writeNote(plan, frameLines(100, 300, 280, 200) + "open: true\n");
    StickyPanel& panel = show(plan);
    modify(plan, [](Note& n) { n.position = NotePoint{500, 600}; });
    // No time is moved forward here: with reduced motion the window and the file have the new
    // frame as soon as the change is applied.
    EXPECT_FALSE(manager->isAnimatingFrameFromDisk(plan));
    EXPECT_EQ(panel.frame(), QRectF(500, 600, 280, 200));
    EXPECT_EQ(frameOf(onDisk(plan)), QRectF(500, 600, 280, 200));
}

TEST_F(ExternalEditsTest, AFrameOffEveryScreenKeepsTheWindowsTopLeftAndTheFilesPosition) {
    writeNote(plan, frameLines(100, 300, 280, 200) + "open: true\n");
    StickyPanel& panel = show(plan);
    modify(plan, [](Note& n) {
        // No screen reaches this far, so following the file would put the window out of sight. The
        // size is still taken: with the top edge at 500 the new y is 500 − 250 = 250.
        n.position = NotePoint{5000, 5000};
        n.size = NoteSize{300, 250};
    });
    EXPECT_EQ(panel.frame(), QRectF(100, 250, 300, 250)); // its top edge stays at 500
    // The file keeps the position the other program wrote, though the window is elsewhere; just
    // the window's place is corrected.
    EXPECT_EQ(frameOf(onDisk(plan)), QRectF(5000, 5000, 300, 250));
}

struct SizeRow {
    const char* name;
    // As the other program wrote it, so zero and negative values are allowed here.
    NoteSize written;
    QRectF expected; // the window and the file after the glide
};

// Adds the table's rows to the fixture above, whose helpers stay available to the test.
class FramesFromDisk : public ExternalEditsTest, public ::testing::WithParamInterface<SizeRow> {};

// Another program may write any size: the window stays usable, its top edge where the merge
// puts it (kept, as the position did not change), and the file gets its real frame.
TEST_P(FramesFromDisk, SizesAreKeptUsable) {
    const SizeRow& row = GetParam();
    writeNote(plan, frameLines(100, 300, 280, 200) + "open: true\n");
    StickyPanel& panel = show(plan);
    // Just the size changes. The note starts at y 300 with a height of 200, so its top edge at 500
    // is the fixed point in each row.
    modify(plan, [&row](Note& n) { n.size = row.written; });
    advance(250ms);
    EXPECT_EQ(panel.frame(), row.expected);
    EXPECT_EQ(frameOf(onDisk(plan)), row.expected);
}

// Sizes have a minimum of 150 × 100 and a maximum of the screen's 1440 × 900. The first three rows
// end at the minimum, with y 500 − 100 = 400. The huge one is cut to the screen and hangs from the
// same top edge, so y is 500 − 900 = −400. The usable one is taken as written, with y 500 − 300 =
// 200.
INSTANTIATE_TEST_SUITE_P(Sizes, FramesFromDisk,
                         ::testing::Values(SizeRow{"zero", {0, 0}, {100, 400, 150, 100}},
                                           SizeRow{"tiny", {1, 50}, {100, 400, 150, 100}},
                                           SizeRow{"negative", {-300, -200}, {100, 400, 150, 100}},
                                           SizeRow{
                                               "huge", {100000, 100000}, {100, -400, 1440, 900}},
                                           SizeRow{"usable", {400, 300}, {100, 200, 400, 300}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExternalEditsTest, ACollapsedNoteTakesItsNewExpandedFrameBelowTheStripsTop) {
    writeNote(plan, frameLines(100, 300, 280, 200) + "open: true\ncollapsed: true\n");
    StickyPanel& panel = show(plan);
    // A guard for the rest of the test: if the note had opened expanded, the frames below would
    // say nothing about strips.
    ASSERT_TRUE(manager->isCollapsed(plan));
    modify(plan, [](Note& n) {
        n.position = NotePoint{200, 400};
        n.size = NoteSize{300, 300};
    });
    advance(250ms);
    // The new expanded frame has its top at 400 + 300 = 700, so the strip lies at y 700 − 22 = 678
    // and takes the new width of 300.
    EXPECT_EQ(panel.frame(), QRectF(200, 678, 300, 22));
    // The window itself stays a strip, so the new size has to be remembered for the next time it
    // is expanded.
    EXPECT_EQ(manager->expandedSizes.value(plan), QSizeF(300, 300));
    const Note saved = onDisk(plan);
    EXPECT_EQ(frameOf(saved), QRectF(200, 400, 300, 300));
    EXPECT_TRUE(saved.isCollapsed);
}

// ---- Through the store ----

TEST_F(ExternalEditsTest, TheStoresAnnouncementReachesTheWindows) {
    writeNote(plan, frameLines(100, 300, 280, 200) + "open: true\n", QStringLiteral("Old"));
    show(plan);
    // Without a running watcher the edit below would not be noticed and the wait would end after
    // its 5 seconds.
    ASSERT_TRUE(store->fileWatcher());
    writeNote(plan, frameLines(100, 300, 280, 200) + "open: true\ncolor: blue\n",
              QStringLiteral("From the shell"));
    EXPECT_TRUE(
        waitUntil([this] { return vm(plan).content() == QStringLiteral("From the shell"); }));
    EXPECT_EQ(vm(plan).color(), NoteColor::blue);
}

// The store has read the other program's version before the window saves again, so that save
// replaces it without a merge: the other text goes to a conflict copy first.
TEST_F(ExternalEditsTest, UnsavedTypingOverAnOutsideEditKeepsTheOtherTextInAConflictCopy) {
    writeNote(plan, frameLines(100, 300, 280, 200) + "open: true\n", QStringLiteral("Old"));
    show(plan);
    ASSERT_TRUE(store->fileWatcher());
    vm(plan).setContent(QStringLiteral("Old and typed"));
    replaceWhole(plan, frameLines(100, 300, 280, 200) + "open: true\n", QStringLiteral("Theirs"));
    // Waits for the store and not for the window, whose text is not going to change.
    ASSERT_TRUE(waitUntil([this] { return note(plan).content == QStringLiteral("Theirs"); }));
    // Lets the announcement reach the manager as well, so the next check shows that the window has
    // refused the new text and not that it has yet to hear of it.
    settle();
    ASSERT_EQ(vm(plan).content(), QStringLiteral("Old and typed"));
    // Saved on request, so the test does not have to wait for the view's own delay.
    manager->saveWindowState(plan);
    EXPECT_EQ(onDisk(plan).content, QStringLiteral("Old and typed"));
    const QStringList copies =
        QDir(vaultPath()).entryList({QStringLiteral("Plan (conflict *).md")}, QDir::Files);
    // The copy's name has a part that varies, hence the pattern above. One copy is expected for
    // one replaced version.
    ASSERT_EQ(copies.size(), 1);
    const Note kept = onDisk(copies.first());
    EXPECT_EQ(kept.content, QStringLiteral("Theirs"));
    // A copy marked open would get a window of its own the next time the notes are opened.
    EXPECT_FALSE(kept.isOpen);
}

// Another program that changed the text and closed the note in one write: the window closes
// and writes its state back over the new version, never the old text.
TEST_F(ExternalEditsTest, ANoteEditedAndClosedElsewhereKeepsItsNewTextAndColour) {
    writeNote(plan, frameLines(100, 300, 280, 200) + "open: true\n", QStringLiteral("Old"));
    show(plan);
    ASSERT_TRUE(store->fileWatcher());
    // Text, colour and the closing arrive together, and the window has nothing unsaved, so it can
    // take the new values before it goes.
    replaceWhole(plan, frameLines(100, 300, 280, 200) + "open: false\ncolor: blue\n",
                 QStringLiteral("New text"));
    // The window's end is the sign to wait for: by then the closing has written the file, which is
    // read next.
    ASSERT_TRUE(waitUntil([this] { return manager->panel(plan) == nullptr; }));
    const Note saved = onDisk(plan);
    EXPECT_EQ(saved.content, QStringLiteral("New text"));
    EXPECT_EQ(saved.color, NoteColor::blue);
    EXPECT_FALSE(saved.isOpen);
    // Nothing was typed here, so no version is lost and no conflict copy is needed.
    EXPECT_TRUE(QDir(vaultPath()).entryList({QStringLiteral("*conflict*")}, QDir::Files).isEmpty());
}

} // namespace
