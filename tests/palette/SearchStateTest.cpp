/*
 * Drives the palette's search model through typing, browsing, choosing, deleting and zooming, and
 * checks its rows, signals and callbacks. Text assignments start a debounce timer on a manual
 * clock. When it fires, commands and titles are filtered at once, while the body search goes to a
 * runner that holds it until the test lets it finish. The tests can thus place a late result
 * before or after further typing. Notes must be written before the first call of model(), which
 * opens the store if needed, builds the model and installs that runner.
 */
#include "palette/SearchState.h"
#include "palette/PaletteScale.h"

#include "PaletteTestSupport.h"

#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// What the model's callbacks received, in order.
struct Calls {
    // Holds one entry per callback, so a test can check order and number together. The callbacks
    // capture this object, so it must stay alive and in place while the model can still call them.
    QStringList log;
    void attach(SearchState& model) {
        model.onNoteSelected = [this](const Note& n) { log << "note " + n.filename; };
        model.onNoteSelectedAtLine = [this](const Note& n, int line,
                                            const std::optional<QString>& query) {
            // A missing query is logged as "-", which keeps it apart from an empty one, logged as
            // "[]".
            log << QStringLiteral("line %1:%2 [%3]")
                       .arg(n.filename)
                       .arg(line)
                       .arg(query.value_or(QStringLiteral("-")));
        };
        model.onExecuteCommand = [this](const QString& id) { log << "command " + id; };
        model.onCreateNoteWithTitle = [this](const QString& q) { log << "create [" + q + "]"; };
        model.onNoteDeleted = [this](const Note& n) { log << "deleted " + n.filename; };
        model.onClose = [this] { log << "close"; };
        model.onScaleChanged = [this] { log << "scale"; };
    }
};

class SearchStateTest : public PaletteModelFixture {
protected:
    // Creation and modification times fall in the same order, groceries, plan, ideas, so these
    // three list alike under both. A test that adds a note picks its seconds to place it among
    // them.
    void SetUp() override {
        PaletteModelFixture::SetUp();
        addNote("groceries.md", "Groceries", "# Groceries\n- milk\n- eggs\n", 30, 300);
        addNote("plan.md", "Trip plan",
                "# Trip plan\nPack the tent\nbuy milk on the way\nnote the times\n", 20, 200);
        addNote("ideas.md", "Ideas", "# Ideas\nA tent for the garden #camping\n", 10, 100);
    }
    Calls calls;
};

// ---- Rows ----

TEST_F(SearchStateTest, StartsIdleWithEveryCommandButPreviousArrangement) {
    SearchState& m = model();
    EXPECT_TRUE(m.isIdle());
    EXPECT_FALSE(m.refreshTimer().isActive());
    // The expected list is taken from the full one, so the order is checked as well:
    // previous_arrangement is left out until the model is told that there is one.
    QStringList expected = idsOf(SearchState::allCommands());
    expected.removeAll(QStringLiteral("previous_arrangement"));
    EXPECT_EQ(idsOf(m.filteredCommands()), expected);
    EXPECT_EQ(m.resultCount(), 15);
}

TEST_F(SearchStateTest, RowsAreCommandsTitlesThenBodyLinesAndCountTogether) {
    addNote("meeting.md", "Meeting notes", "", 5, 50);
    SearchState& m = model();
    type(QStringLiteral("note"));
    EXPECT_EQ(idsOf(m.filteredCommands()),
              (QStringList{"new_note", "paste_as_note", "browse", "toggle_visibility"}));
    EXPECT_EQ(filenamesOf(m.titleMatches()), QStringList{"meeting.md"});
    ASSERT_EQ(m.grepResults().size(), 1);
    EXPECT_EQ(m.grepResults()[0].lineContent, QStringLiteral("note the times"));
    // Four commands, one title and one body line. The selected index runs through all three groups
    // in this order.
    EXPECT_EQ(m.resultCount(), 6);
    type(QStringLiteral("tent"));
    EXPECT_EQ(idsOf(m.filteredCommands()), QStringList{"fit_height"}); // "Content"
    EXPECT_TRUE(m.titleMatches().isEmpty());
    ASSERT_EQ(m.grepResults().size(), 2);
    EXPECT_EQ(m.grepResults()[0].note.filename, QStringLiteral("plan.md")); // newest modified
    EXPECT_EQ(m.grepResults()[0].lineNumber, 2);
    EXPECT_EQ(m.grepResults()[1].note.filename, QStringLiteral("ideas.md"));
    // The query matches no title, but a command and two body lines are enough to withhold the
    // create row.
    EXPECT_FALSE(m.canCreateFromQuery());
    EXPECT_EQ(m.resultCount(), 3);
}

TEST_F(SearchStateTest, TheCreateRowOnlyWhenNothingMatches) {
    SearchState& m = model();
    type(QStringLiteral("zzqx"));
    EXPECT_TRUE(m.canCreateFromQuery());
    // The single row counted here is the create row itself.
    EXPECT_EQ(m.resultCount(), 1);
}

struct FilterCase {
    const char* query;
    bool previousArrangement;
    QStringList ids;
};

class CommandFilter : public SearchStateTest, public ::testing::WithParamInterface<FilterCase> {};

// A command is found by its name in either case. Its id "tidy_up", the shortcut signs and the
// symbol name "gearshape" must not match, since the user does not see them as the name.
TEST_P(CommandFilter, MatchesNamesOnly) {
    SearchState& m = model();
    m.setHasPreviousArrangement(GetParam().previousArrangement);
    type(QString::fromUtf8(GetParam().query));
    EXPECT_EQ(idsOf(m.filteredCommands()), GetParam().ids);
}

INSTANTIATE_TEST_SUITE_P(
    Palette, CommandFilter,
    ::testing::Values(FilterCase{"stack", false, {"stack_by_color", "stack_collapsed"}},
                      FilterCase{"STACK", false, {"stack_by_color", "stack_collapsed"}},
                      FilterCase{"tidy_up", false, {}}, FilterCase{"previous", false, {}},
                      FilterCase{"previous", true, {"previous_arrangement"}},
                      FilterCase{"⌃⇧", false, {}}, FilterCase{"gearshape", false, {}}));

TEST_F(SearchStateTest, PreviousArrangementAloneRefreshesTheIdleRows) {
    SearchState& m = model();
    m.setHasPreviousArrangement(true);
    EXPECT_TRUE(m.refreshTimer().isActive());
    // Setting the flag starts the timer but leaves the rows alone until it fires. Index 9 is the
    // place of previous_arrangement in the full list, so a command inserted before it moves this
    // number.
    EXPECT_FALSE(m.filteredCommands().contains(SearchState::allCommands()[9]));
    settle();
    EXPECT_EQ(m.filteredCommands(), SearchState::allCommands());
}

TEST_F(SearchStateTest, OpensMinimalShowsNoIdleCommandsButTypingFilters) {
    // The setting is written before the model is built, because the first check reads the rows it
    // starts with, before any refresh.
    AppSettings::setValue(SettingsKey::paletteOpensMinimal, true);
    SearchState& m = model();
    EXPECT_TRUE(m.filteredCommands().isEmpty());
    type(QStringLiteral("tidy"));
    EXPECT_EQ(idsOf(m.filteredCommands()), QStringList{"tidy_up"});
    type(QString());
    EXPECT_TRUE(m.filteredCommands().isEmpty());
    m.reset();
    EXPECT_TRUE(m.filteredCommands().isEmpty());
}

TEST_F(SearchStateTest, OnlySpacesAreSearchedAsTypedButBrowseAsEmpty) {
    SearchState& m = model();
    type(QStringLiteral(" "));
    EXPECT_EQ(idsOf(m.filteredCommands()).size(), 14); // the names with a space
    EXPECT_EQ(filenamesOf(m.titleMatches()), QStringList{"plan.md"});
    // All body lines except the three headings contain a space. Lines that start with "#" are left
    // out of the body search, which leaves two from groceries, three from plan and one from ideas.
    EXPECT_EQ(m.grepResults().size(), 6);
    m.enterBrowseMode();
    // In browse mode the query is trimmed, so blanks alone become an empty query and list every
    // note.
    type(QStringLiteral("  \t"));
    EXPECT_EQ(filenamesOf(m.filteredNotes()),
              (QStringList{"groceries.md", "plan.md", "ideas.md"})); // newest created first
}

// ---- The debounce ----

TEST_F(SearchStateTest, EveryAssignmentRestartsTheOneTimerEqualOnesToo) {
    SearchState& m = model();
    QSignalSpy textChanges(&m, &SearchState::searchTextChanged);
    m.setSearchText(QStringLiteral("mi"));
    clock.advance(Clock::Milliseconds(60));
    EXPECT_TRUE(m.titleMatches().isEmpty()) << "the refresh waits";
    m.setSearchText(QStringLiteral("mi"));
    EXPECT_EQ(textChanges.size(), 1) << "an equal value is no change";
    EXPECT_EQ(m.refreshTimer().remaining(), SearchState::refreshDelay);
    clock.advance(Clock::Milliseconds(60));
    // Assigning a flag the value it already has restarts the timer too. The delay is 100 ms, and
    // the refresh comes 100 ms after this line although 220 ms have passed since the first text.
    m.setHasPreviousArrangement(false);
    clock.advance(Clock::Milliseconds(99));
    EXPECT_TRUE(m.refreshTimer().isActive());
    EXPECT_EQ(searches.count(), 0u);
    clock.advance(Clock::Milliseconds(1));
    EXPECT_FALSE(m.refreshTimer().isActive());
    EXPECT_EQ(searches.count(), 1u) << "one refresh for the whole burst";
}

// ---- Body searches that come back late ----

TEST_F(SearchStateTest, ABodySearchOfAnOlderQueryIsDropped) {
    SearchState& m = model();
    m.setSearchText(QStringLiteral("mil"));
    clock.advance(SearchState::refreshDelay); // search for "mil" held
    m.setSearchText(QStringLiteral("milk"));
    clock.advance(SearchState::refreshDelay); // search for "milk" held
    ASSERT_EQ(searches.count(), 2u);
    QSignalSpy grepChanges(&m, &SearchState::grepResultsChanged);
    // The index counts the searches still held, oldest first. Once "milk" is taken out, "mil" is
    // the one left at 0.
    searches.finish(1); // "milk" first
    EXPECT_EQ(m.grepResults().size(), 2);
    // The text goes away and comes back without time passing, so no further search starts. The
    // late "mil" is judged against the current text "milk" and dropped, and the change count stays
    // at 1.
    m.setSearchText(QStringLiteral("mil"));
    m.setSearchText(QStringLiteral("milk"));
    searches.finish(0); // the late "mil" is dropped
    EXPECT_EQ(grepChanges.size(), 1);
}

// A result is accepted when its query equals the current text, not because it belongs to the last
// search started. Here "mil" was started after "milk", yet the "milk" result is the one that fits.
TEST_F(SearchStateTest, ABodySearchIsKeptWhenTheQueryCameBack) {
    SearchState& m = model();
    type(QStringLiteral("tent"));
    ASSERT_EQ(m.grepResults().size(), 2);
    m.setSearchText(QStringLiteral("milk"));
    clock.advance(SearchState::refreshDelay);
    m.setSearchText(QStringLiteral("mil"));
    clock.advance(SearchState::refreshDelay);
    m.setSearchText(QStringLiteral("milk"));
    // While the searches run the previous rows stay, and so no create row.
    EXPECT_EQ(m.grepResults()[0].lineContent, QStringLiteral("Pack the tent"));
    EXPECT_FALSE(m.canCreateFromQuery());
    searches.finish(0); // "milk", typed again meanwhile
    ASSERT_EQ(m.grepResults().size(), 2);
    EXPECT_EQ(m.grepResults()[0].lineContent, QStringLiteral("- milk"));
    EXPECT_EQ(m.grepResults()[1].lineContent, QStringLiteral("buy milk on the way"));
}

TEST_F(SearchStateTest, ABodySearchIsDroppedOnceBrowsing) {
    SearchState& m = model();
    m.setSearchText(QStringLiteral("milk"));
    clock.advance(SearchState::refreshDelay);
    m.enterBrowseMode();
    // The same text is typed again so that the query of the held search matches. Browse mode alone
    // must then be the reason to drop the result.
    m.setSearchText(QStringLiteral("milk"));
    searches.finishAll();
    EXPECT_TRUE(m.grepResults().isEmpty());
}

TEST_F(SearchStateTest, TheBodySearchRunsOnAWorkerAndIsPublishedCapped) {
    QStringList lines;
    for (int i = 0; i < 150; ++i)
        lines << QStringLiteral("milk %1").arg(i);
    // The note is the newest modified, so its lines come first. Its 150 lines must outnumber the
    // row limit, or the cap would not be tested.
    addNote("many.md", "Many", lines.join(u'\n'), 40, 400);
    SearchState& m = model();
    // Replaces the holding runner with real worker threads, so settle() would find nothing to
    // finish in this test.
    m.setBodySearchRunner(
        [](std::function<void()> task) { QThreadPool::globalInstance()->start(std::move(task)); });
    m.setSearchText(QStringLiteral("milk"));
    clock.advance(SearchState::refreshDelay);
    // The rows are read right after this wait, so the count of running searches may reach zero no
    // sooner than the result is published.
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return m.bodySearchesInFlight() == 0; }));
    EXPECT_EQ(m.grepResults().size(), SearchState::rowLimit);
    EXPECT_EQ(m.grepResults()[0].note.filename, QStringLiteral("many.md"));
}

TEST_F(SearchStateTest, AModelGoneBeforeItsSearchEndsDropsTheResult) {
    QStringList lines;
    // The many lines give the worker enough to do that it is likely still searching when the model
    // is destroyed.
    for (int i = 0; i < 20000; ++i)
        lines << QStringLiteral("a line of words %1 and milk").arg(i);
    addNote("long.md", "Long", lines.join(u'\n'), 40, 400);
    SearchState& m = model();
    m.setBodySearchRunner(
        [](std::function<void()> task) { QThreadPool::globalInstance()->start(std::move(task)); });
    m.setSearchText(QStringLiteral("milk"));
    clock.advance(SearchState::refreshDelay);
    // The reference m is dangling from here on and must not be used again.
    dropModel(); // does not wait for the worker
    // The worker has to end first, so that whatever it posts is already queued when deliver()
    // runs. The test passes if nothing touches the destroyed model.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    HeldSearches::deliver(); // the result finds no model
    SUCCEED();
}

// ---- Choosing ----

TEST_F(SearchStateTest, SubmitReachesEachKindOfRow) {
    addNote("trail.md", "pack list", "pack a tent\n", 5, 50);
    SearchState& m = model();
    calls.attach(m);
    type(QStringLiteral("pac"));
    ASSERT_TRUE(m.filteredCommands().isEmpty());
    ASSERT_EQ(filenamesOf(m.titleMatches()), QStringList{"trail.md"});
    ASSERT_EQ(m.grepResults().size(), 2);
    m.submit();
    m.moveSelectionDown();
    m.submit();
    m.moveSelectionDown();
    m.submit();
    m.moveSelectionDown(); // the last row: stays
    m.submit();
    type(QStringLiteral("Tidy"));
    // The selection still comes from the earlier moves, so it is set to the first row explicitly.
    m.setSelectedIndex(0);
    m.submit();
    // The create callback receives the text as typed, outer blanks included.
    type(QStringLiteral("  no such thing "));
    ASSERT_TRUE(m.canCreateFromQuery());
    m.submit();
    m.enterBrowseMode();
    m.moveSelectionDown();
    m.submit();
    EXPECT_EQ(calls.log,
              (QStringList{"note trail.md", "line plan.md:2 [pac]", "line trail.md:1 [pac]",
                           "line trail.md:1 [pac]", "command tidy_up", "create [  no such thing ]",
                           "note plan.md"}));
}

// Submit must run the pending refresh itself before it looks at the selection. Index 0 would
// otherwise still mean the first idle command.
TEST_F(SearchStateTest, ReturnRightAfterTypingActsOnTheNewQuery) {
    SearchState& m = model();
    calls.attach(m);
    m.setSearchText(QStringLiteral("zzqx"));
    m.submit();
    EXPECT_EQ(calls.log, QStringList{"create [zzqx]"}) << "never the idle row New Note";
    EXPECT_FALSE(m.refreshTimer().isActive());
    // No held search is finished in this test, so submit has to obtain the body rows on its own.
    // With them missing it would create a note called "eggs".
    m.setSearchText(QStringLiteral("eggs"));
    m.submit();
    EXPECT_EQ(calls.log.last(), QStringLiteral("line groceries.md:3 [eggs]"));
}

TEST_F(SearchStateTest, ReturnWhileTheBodySearchRunsWaitsForItsRows) {
    SearchState& m = model();
    calls.attach(m);
    m.setSearchText(QStringLiteral("eggs"));
    clock.advance(SearchState::refreshDelay);
    ASSERT_EQ(searches.count(), 1u);
    ASSERT_TRUE(m.canCreateFromQuery()) << "the body rows are not back yet";
    m.submit();
    EXPECT_EQ(calls.log, QStringList{"line groceries.md:3 [eggs]"});
}

TEST_F(SearchStateTest, SelectionOutsideTheRowsDoesNothing) {
    SearchState& m = model();
    calls.attach(m);
    // A negative index is raised to 0. One beyond the last row makes submit do nothing, as the log
    // below shows.
    m.setSelectedIndex(-4);
    EXPECT_EQ(m.selectedIndex(), 0);
    m.setSelectedIndex(40);
    m.submit();
    // Selecting a given note bypasses the index, so it works although 40 points at no row.
    m.selectNote(manager->notes()[0]);
    m.close();
    EXPECT_EQ(calls.log, (QStringList{"note groceries.md", "close"}));
}

// ---- Keyboard moves ----

TEST_F(SearchStateTest, MovesStopAtTheEndsButAlwaysScrollAndSuppressHover) {
    SearchState& m = model();
    type(QStringLiteral("milk"));
    ASSERT_EQ(m.resultCount(), 2);
    // A move that cannot go further still raises the scroll token, so the view can bring the
    // selected row back into sight.
    m.moveSelectionUp();
    EXPECT_EQ(m.selectedIndex(), 0);
    EXPECT_EQ(m.scrollToken(), 1);
    EXPECT_TRUE(m.suppressHover());
    clock.advance(Clock::Milliseconds(200));
    m.moveSelectionDown();
    m.moveSelectionDown();
    EXPECT_EQ(m.selectedIndex(), 1);
    EXPECT_EQ(m.scrollToken(), 3);
    // Now 499 ms have passed since the first move but 299 since the last. Had the later moves not
    // restarted the timer, hovering would be back already.
    clock.advance(Clock::Milliseconds(299));
    EXPECT_TRUE(m.suppressHover()) << "the last move restarted the 0.3 s";
    clock.advance(Clock::Milliseconds(1));
    EXPECT_FALSE(m.suppressHover());
    EXPECT_FALSE(m.hoverTimer().isActive());
}

TEST_F(SearchStateTest, TheRefreshKeepsTheSelectionInsideTheRows) {
    SearchState& m = model();
    for (int i = 0; i < 10; ++i)
        m.moveSelectionDown();
    // Ten moves fit within the 15 idle rows. The two rows for "stack" then pull the selection down
    // to 1.
    EXPECT_EQ(m.selectedIndex(), 10);
    type(QStringLiteral("stack"));
    EXPECT_EQ(m.selectedIndex(), 1);
    // Before its body rows arrive "milk" has just the create row, which forces the selection to 0.
    // When the two rows come in, the selection stays there and does not return to 1.
    type(QStringLiteral("milk"));
    EXPECT_EQ(m.selectedIndex(), 0) << "clamped to the create row while the body search ran";
}

// ---- Showing and modes ----

TEST_F(SearchStateTest, ResetGoesIdleInItsOrderAndAsksForFocus) {
    SearchState& m = model();
    m.enterBrowseMode();
    type(QStringLiteral("i"));
    m.moveSelectionDown();
    QStringList order;
    // The name is captured by value because the loop variable is gone by the time a signal fires,
    // while order lives until the end of the test.
    for (const auto& [signal, name] :
         std::initializer_list<std::pair<void (SearchState::*)(), const char*>>{
             {&SearchState::searchTextChanged, "searchText"},
             {&SearchState::isBrowseModeChanged, "isBrowseMode"},
             {&SearchState::selectedIndexChanged, "selectedIndex"},
             {&SearchState::filteredNotesChanged, "filteredNotes"},
             {&SearchState::grepResultsChanged, "grepResults"},
             {&SearchState::titleMatchesChanged, "titleMatches"},
             {&SearchState::filteredCommandsChanged, "filteredCommands"},
             {&SearchState::focusTriggerChanged, "focusTrigger"}})
        QObject::connect(&m, signal, &m, [&order, name = name] { order << name; });
    // Focus is requested by changing this value, so what counts is that it differs afterwards, not
    // whether it is true or false.
    const bool focusBefore = m.focusTrigger();
    m.reset();
    // Body rows and title matches are watched as well, but both are already empty in browse mode
    // and so send no signal. The text changes first and the focus request comes last, when the
    // rows are in place.
    EXPECT_EQ(order, (QStringList{"searchText", "isBrowseMode", "selectedIndex", "filteredNotes",
                                  "filteredCommands", "focusTrigger"}));
    EXPECT_NE(m.focusTrigger(), focusBefore);
    EXPECT_TRUE(m.isIdle());
    EXPECT_TRUE(m.refreshTimer().isActive());
    order.clear();
    // The timer started by the reset still fires. The rows must already be what that refresh works
    // out, or the view would redraw for nothing.
    settle();
    EXPECT_TRUE(order.isEmpty()) << "the refresh after a reset changes nothing";
}

TEST_F(SearchStateTest, BrowseModeListsTheNewestCreatedAtOnce) {
    SearchState& m = model();
    type(QStringLiteral("tent"));
    // Entering browse mode clears the text and fills the list straight away. No time passes before
    // the checks that follow.
    m.enterBrowseMode();
    EXPECT_TRUE(m.isBrowseMode());
    EXPECT_TRUE(m.searchText().isEmpty());
    EXPECT_EQ(filenamesOf(m.filteredNotes()), (QStringList{"groceries.md", "plan.md", "ideas.md"}));
    EXPECT_EQ(m.resultCount(), 3);
    settle();
    EXPECT_TRUE(m.grepResults().isEmpty());
    EXPECT_TRUE(m.filteredCommands().isEmpty());
    // The word appears in ideas.md as the tag #camping and in no title. The blanks around it are
    // trimmed before matching.
    type(QStringLiteral(" camping "));
    EXPECT_EQ(filenamesOf(m.filteredNotes()), QStringList{"ideas.md"}) << "a tag, trimmed";
    m.toggleBrowseMode();
    EXPECT_FALSE(m.isBrowseMode());
    // Leaving browse mode, unlike entering it, is checked after the refresh has run.
    settle();
    EXPECT_TRUE(m.filteredNotes().isEmpty());
    EXPECT_EQ(m.filteredCommands().size(), 15);
    m.toggleBrowseMode();
    EXPECT_TRUE(m.isBrowseMode());
}

// Derives from the common fixture and not from SearchStateTest, whose setup would write the three
// notes.
class EmptyVaultTest : public PaletteModelFixture {};

TEST_F(EmptyVaultTest, BrowsingNothingDoesNothing) {
    SearchState& m = model();
    Calls calls;
    calls.attach(m);
    m.enterBrowseMode();
    EXPECT_TRUE(m.isVaultEmpty());
    EXPECT_EQ(m.resultCount(), 0);
    // With no rows at all the selection must stay at 0, as a clamp to the count minus one would
    // give -1.
    m.moveSelectionDown();
    EXPECT_EQ(m.selectedIndex(), 0);
    m.submit();
    m.deleteSelected();
    EXPECT_TRUE(calls.log.isEmpty());
}

// ---- Deleting in browse mode ----

QString trashed(const QString& name) {
    // Trashed files are kept under Trash/files in the user's data directory. The variable is read
    // at each call, so it must name the data directory in use when the note is deleted.
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/") + name;
}

TEST_F(SearchStateTest, DeleteTrashesTheSelectedNoteAndKeepsTheIndex) {
    SearchState& m = model();
    calls.attach(m);
    m.enterBrowseMode();
    settle();
    m.moveSelectionDown(); // plan.md
    m.deleteSelected();
    EXPECT_EQ(calls.log, QStringList{"deleted plan.md"});
    EXPECT_FALSE(QFile::exists(pathOf("plan.md")));
    EXPECT_TRUE(QFile::exists(trashed("plan.md")));
    EXPECT_EQ(filenamesOf(m.filteredNotes()), (QStringList{"groceries.md", "ideas.md"}));
    // Deleting leaves the index alone, so it now points at ideas.md, which took the place of
    // plan.md.
    EXPECT_EQ(m.selectedIndex(), 1) << "the row that moved up is selected";
    // This leaves one row with the index still at 1, one past the end. The clock is not advanced,
    // so no refresh has pulled it back.
    m.deleteSelected(); // now the last row
    EXPECT_EQ(m.selectedIndex(), 1);
    EXPECT_EQ(m.resultCount(), 1);
    m.deleteSelected();
    m.submit();
    EXPECT_EQ(calls.log, (QStringList{"deleted plan.md", "deleted ideas.md"}))
        << "one past the end: nothing until the selection moves up";
}

TEST_F(SearchStateTest, ASecondDeleteOfTheSameNoteKeepsItsUndo) {
    SearchState& m = model();
    // The app shell deletes the note itself when told, as the palette's owner does.
    m.onNoteDeleted = [this](const Note& n) { manager->deleteNote(n); };
    // The model deletes the note and its callback asks the store to delete the same one. The
    // second request must not replace or clear the undo record, or the undo below would have
    // nothing to restore.
    m.enterBrowseMode();
    m.moveSelectionDown(); // plan.md
    m.deleteSelected();
    EXPECT_TRUE(QFile::exists(trashed("plan.md")));
    EXPECT_EQ(m.filteredNotes().size(), 2);
    m.undoDelete();
    EXPECT_TRUE(QFile::exists(pathOf("plan.md")));
    EXPECT_EQ(filenamesOf(m.filteredNotes()), (QStringList{"groceries.md", "plan.md", "ideas.md"}));
    // The restored note returns to its place by creation date, and the selection points at it.
    EXPECT_EQ(m.selectedIndex(), 1);
}

TEST_F(SearchStateTest, UndoReselectsTheRestoredNote) {
    SearchState& m = model();
    m.enterBrowseMode();
    m.deleteSelected(); // groceries.md, the newest
    // Moves to ideas.md, so that the return to 0 below shows the undo selecting the restored note
    // and not merely leaving the index unchanged.
    m.moveSelectionDown();
    EXPECT_EQ(m.selectedIndex(), 1);
    m.undoDelete();
    EXPECT_EQ(filenamesOf(m.filteredNotes()), (QStringList{"groceries.md", "plan.md", "ideas.md"}));
    EXPECT_EQ(m.selectedIndex(), 0);
    m.undoDelete(); // nothing left to undo
    EXPECT_EQ(m.filteredNotes().size(), 3);
}

TEST_F(SearchStateTest, DeleteAndUndoAreInertOutsideBrowseMode) {
    SearchState& m = model();
    calls.attach(m);
    type(QStringLiteral("plan"));
    m.deleteSelected();
    // Even a note passed in directly is refused outside browse mode.
    m.deleteNote(manager->notes()[0]);
    EXPECT_TRUE(calls.log.isEmpty());
    EXPECT_EQ(manager->notes().size(), 3);
    m.enterBrowseMode();
    m.deleteSelected();
    m.exitBrowseMode();
    // There is a deletion to undo, but browse mode has been left, so the store stays at two notes.
    m.undoDelete();
    EXPECT_EQ(manager->notes().size(), 2);
}

// ---- Size step ----

TEST_F(SearchStateTest, ZoomStepsWithinTheTwoSizes) {
    SearchState& m = model();
    calls.attach(m);
    // A zoom of 0 writes 1.0 and reports it even though nothing was stored and the scale was 1.0
    // before. Steps of -1 and +1 report only when the scale changes.
    m.zoom(0);
    EXPECT_EQ(AppSettings::value(SettingsKey::paletteScale).toDouble(), 1.0);
    EXPECT_EQ(calls.log, QStringList{"scale"}) << "a reset is always reported";
    m.zoom(-1);
    EXPECT_EQ(calls.log.size(), 1);
    m.zoom(1);
    EXPECT_EQ(PaletteScale::current(), 1.15);
    m.zoom(1);
    EXPECT_EQ(calls.log.size(), 2) << "+1 at the larger step does nothing";
    m.zoom(0);
    EXPECT_EQ(PaletteScale::current(), 1.0);
    // The three reports are the first reset, the step up to 1.15 and this reset. The two steps at
    // the ends added none.
    EXPECT_EQ(calls.log.size(), 3);
}

} // namespace
