/*
 * Runs the palette's view over a model with three real note files and a clock the tests move by
 * hand. A test changes the model or sends events to a widget, lets the clock run what is due, then
 * reads back the list's entry ids, the heights or the labels. What the model asks of its host is
 * collected as strings, so a click or key can be followed through view and model to its result.
 * The window is built on first use, which lets a test change settings or files beforehand.
 */
#include "palette/SearchView.h"
#include "noteview/TitlebarSlot.h"
#include "palette/CommandRow.h"
#include "palette/GrepResultRow.h"
#include "palette/NoteRow.h"
#include "palette/PaletteList.h"
#include "palette/SearchTextField.h"
#include "palette/WindowDragHandle.h"

#include "PaletteTestSupport.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The palette's view over a model of its own, shown in a window of the palette's width.
class SearchViewTest : public PaletteModelFixture {
protected:
    // Later tests count on these notes. The browse list shows them as groceries, plan, ideas, so
    // plan.md has index 1 and ideas.md index 2. "tent" stands in two bodies and in no title, which
    // makes it a query for content rows.
    void SetUp() override {
        PaletteModelFixture::SetUp();
        addNote("groceries.md", "Groceries", "# Groceries\n- milk\n- eggs\n", 30, 300);
        addNote("plan.md", "Trip plan", "# Trip plan\nPack the tent\nbuy milk on the way\n", 20,
                200);
        addNote("ideas.md", "Ideas", "# Ideas\nA tent for the garden\n", 10, 100);
    }
    void TearDown() override {
        // The view holds on to the fixture's model and clock, so it is destroyed before the base
        // class takes its turn.
        m_window.reset();
        // The query is static and would otherwise stay in force for the tests that follow.
        SearchView::setScreenReaderQuery({});
        PaletteModelFixture::TearDown();
    }
    // Builds the window on the first call and returns the same view afterwards. Settings and files
    // that must count from the start have to be written before that call. The model's callbacks
    // are set before the view is constructed, so that the first height it reports is recorded as
    // well.
    SearchView& view() {
        if (!m_window) {
            SearchState& m = model();
            m.onDesiredHeight = [this](double h) { reported << h; };
            m.onNoteSelected = [this](const Note& n) { calls << "note " + n.filename; };
            m.onExecuteCommand = [this](const QString& id) { calls << "command " + id; };
            m.onNoteSelectedAtLine = [this](const Note& n, int line,
                                            const std::optional<QString>&) {
                calls << QStringLiteral("line %1:%2").arg(n.filename).arg(line);
            };
            m.onCreateNoteWithTitle = [this](const QString& t) { calls << "create " + t; };
            m.onNoteDeleted = [this](const Note& n) { calls << "deleted " + n.filename; };
            m_window = std::make_unique<QWidget>();
            m_window->resize(500, 420);
            m_view = new SearchView(m, clock, m_window.get());
            m_view->resize(500, 420);
            m_window->show();
            clock.runDue();
        }
        return *m_view;
    }
    // The view is created first, so that it sees the text change as an update. Both the settling
    // and the clock run come before any check, since the view's lists follow the model through
    // scheduled work.
    void typeAndSettle(const QString& text) {
        view();
        model().setSearchText(text);
        settle();
        clock.runDue();
    }
    QStringList entries() { return view().list()->entryIds(); }
    // Row ids, the model's row order.
    QStringList rowIds() {
        // Drops headers, dividers and hints, so that positions match the model's selection index.
        // For "tent" seven entries shrink to three: the command at 0 and the content rows at 1 and
        // 2. Other single entries, such as "create", stay in.
        QStringList rows;
        for (const QString& id : entries()) {
            if (!id.startsWith(QLatin1String("header:")) && id != QLatin1String("divider") &&
                !id.startsWith(QLatin1String("hint:")))
                rows << id;
        }
        return rows;
    }
    PaletteRow* row(const QString& id) { return view().list()->row(id); }
    // Sends the move as well as the enter, because entering alone does not count as hovering. The
    // move ends one pixel further on, at (6, 5), so the pointer really changes place.
    void hover(QWidget* widget) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(widget, &enter);
        QMouseEvent move(QEvent::MouseMove, QPointF(6, 5), QPointF(6, 5), QPointF(6, 5),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    }
    // Needed between two hovers over the same row, so that the second one starts as a new entry.
    void leave(QWidget* widget) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(10, 5)); }
    // The bodies are empty, so these notes can be found by title alone and the query "same" gives
    // exactly count title rows.
    void addManyNotes(int count) {
        for (int i = 0; i < count; ++i)
            addNote(QStringLiteral("same%1.md").arg(i), QStringLiteral("Same %1").arg(i), "");
    }

    QList<double> reported;
    QStringList calls;

private:
    // Owns the view through Qt's parent link. m_view only points into it and is valid as long as
    // the window lives.
    std::unique_ptr<QWidget> m_window;
    SearchView* m_view = nullptr;
};

// ---- Heights ----

TEST_F(SearchViewTest, AMinimalPaletteIsTheBandAlone) {
    // Written before the first view() call, so the palette opens minimal and its very first
    // reported height is the band's.
    AppSettings::setValue(SettingsKey::paletteOpensMinimal, true);
    view();
    EXPECT_FALSE(view().showList());
    EXPECT_EQ(view().desiredHeight(), 44);
    // value(0) gives 0 instead of asserting when nothing was reported, so a missing report fails
    // as a plain mismatch.
    EXPECT_EQ(reported.value(0), 44);
    EXPECT_FALSE(view().list()->isVisible());
    EXPECT_FALSE(view().footer()->isVisible());

    typeAndSettle(QStringLiteral("gro"));
    EXPECT_TRUE(view().showList());
    EXPECT_TRUE(view().list()->isVisible());
    EXPECT_GT(reported.last(), 44);
}

TEST_F(SearchViewTest, TheListAreaIsAsTallAsItsContentUpTo320TimesTheStep) {
    typeAndSettle(QStringLiteral("groceries"));
    const double content = view().list()->contentHeight();
    EXPECT_GT(content, 0);
    EXPECT_EQ(view().listAreaHeight(), content);
    EXPECT_EQ(view().list()->height(), int(content));
    // Adds the band of 44, the list with 1 on either side, and the footer rounded to a whole
    // number. With a list of 60 and a footer of 27.6 that would be 44 + 1 + 60 + 1 + 28 = 134.
    EXPECT_EQ(view().desiredHeight(),
              44 + 1 + content + 1 + int(std::lround(view().footerHeight())));
    EXPECT_EQ(reported.last(), view().desiredHeight());

    typeAndSettle(QString()); // fifteen commands
    EXPECT_GT(view().list()->contentHeight(), 320);
    EXPECT_EQ(view().listAreaHeight(), 320);
    AppSettings::setValue(SettingsKey::paletteScale, 1.15);
    EXPECT_EQ(view().scale(), 1.15);
    // The limit grows with the scale, 320 × 1.15 = 368, and the content is tall enough to reach
    // it. The band, the field and its font size stay as they are.
    EXPECT_EQ(view().listAreaHeight(), 368);
    EXPECT_EQ(view().gripSlot()->height(), 44) << "the band keeps its height";
    EXPECT_EQ(view().field()->height(), 22);
    EXPECT_EQ(view().field()->font().pixelSize(), 16);
}

TEST_F(SearchViewTest, ABrowseListAlwaysShowsTheListRegion) {
    view();
    model().enterBrowseMode();
    // Matches no note, so the list has nothing but its placeholder entry and must still be shown.
    typeAndSettle(QStringLiteral("qqqqzzz"));
    EXPECT_TRUE(view().showList());
    EXPECT_EQ(entries(), QStringList{"noResults"});
}

// ---- The band ----

TEST_F(SearchViewTest, TheBandsTextsFollowTheMode) {
    view();
    EXPECT_EQ(view().field()->placeholderText(), QStringLiteral("Search notes..."));
    EXPECT_EQ(view().dragHandle()->toolTip(), QStringLiteral("Browse all notes (⇥). Drag to move"));
    EXPECT_EQ(view().gripSlot()->accessibleName(), QStringLiteral("Browse all notes"));
    EXPECT_FALSE(view().gripSlot()->isActive());
    EXPECT_FALSE(view().browseCount()->isVisible());
    EXPECT_FALSE(view().clearButton()->isVisible()) << "nothing to clear";

    model().enterBrowseMode();
    // The model changes mode at once, but the band's texts are read only after the clock has run
    // the view's pending update.
    clock.runDue();
    EXPECT_EQ(view().field()->placeholderText(), QStringLiteral("Filter notes..."));
    EXPECT_EQ(view().dragHandle()->toolTip(), QStringLiteral("Back to search (⌫). Drag to move"));
    EXPECT_EQ(view().gripSlot()->accessibleName(), QStringLiteral("Exit browse mode"));
    EXPECT_TRUE(view().gripSlot()->isActive());
    EXPECT_EQ(view().browseCount()->text(), QStringLiteral("3 notes"));
    EXPECT_TRUE(view().clearButton()->isVisible()) << "always in browse mode";
    EXPECT_EQ(view().clearButton()->accessibleName(), QStringLiteral("Exit browse mode"));
}

TEST_F(SearchViewTest, TheClearButtonClearsTheQueryOrLeavesBrowseMode) {
    typeAndSettle(QStringLiteral("gro"));
    ASSERT_TRUE(view().clearButton()->isVisible());
    EXPECT_EQ(view().clearButton()->toolTip(), QStringLiteral("Clear search"));
    click(view().clearButton());
    EXPECT_TRUE(model().searchText().isEmpty());
    EXPECT_FALSE(view().clearButton()->isVisible());

    // With a query typed in browse mode, one click leaves the mode instead of only emptying the
    // field.
    model().enterBrowseMode();
    typeAndSettle(QStringLiteral("plan"));
    click(view().clearButton());
    EXPECT_FALSE(model().isBrowseMode());
}

TEST_F(SearchViewTest, ClickingTheGripTogglesBrowseMode) {
    view();
    // Press and release fall on the same point, so the handle takes it as a click and not as a
    // drag.
    click(view().dragHandle());
    EXPECT_TRUE(model().isBrowseMode());
    click(view().dragHandle());
    EXPECT_FALSE(model().isBrowseMode());
}

TEST_F(SearchViewTest, TheFieldsKeysReachTheModel) {
    view();
    // Follows one session through the field. Tab enters browse mode with the first row selected,
    // Down moves to index 1, Return opens that note, plan.md, and Backspace in the still empty
    // field leaves the mode.
    QTest::keyClick(view().field(), Qt::Key_Tab);
    EXPECT_TRUE(model().isBrowseMode());
    QTest::keyClick(view().field(), Qt::Key_Down);
    EXPECT_EQ(model().selectedIndex(), 1);
    QTest::keyClick(view().field(), Qt::Key_Return);
    EXPECT_EQ(calls, QStringList{"note plan.md"});
    QTest::keyClick(view().field(), Qt::Key_Backspace);
    EXPECT_FALSE(model().isBrowseMode()) << "delete on an empty field leaves browse mode";
}

// ---- The lists ----

TEST_F(SearchViewTest, AnEmptyQueryListsTheCommandsWithoutAHeader) {
    view();
    QStringList expected;
    // The expected order is taken from the model, so a new command does not break this test as
    // long as new_note stays first.
    for (const PaletteCommand& c : model().filteredCommands())
        expected << c.rowID();
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(entries().value(0), QStringLiteral("cmd:new_note"));
}

TEST_F(SearchViewTest, HeadersAndDividersFollowTheSectionsShown) {
    typeAndSettle(QStringLiteral("groceries"));
    EXPECT_EQ(entries(), (QStringList{"header:Notes", "title:groceries.md"}))
        << "only notes: no divider above the header";

    // Only the first four entries are compared literally, because the content rows carry generated
    // ids. Those are read from the list and checked below.
    typeAndSettle(QStringLiteral("tent"));
    EXPECT_EQ(entries().mid(0, 4),
              (QStringList{"header:Commands", "cmd:fit_height", "divider", "header:Content"}));
    const QStringList grep = rowIds().mid(1);
    ASSERT_EQ(grep.size(), 2);
    EXPECT_EQ(entries().mid(4), (QStringList{grep[0], "divider", grep[1]}))
        << "a divider between rows, none after the last";
    EXPECT_EQ(grep[0], QStringLiteral("grep:") + SearchView::uuidText(model().grepResults()[0].id));
    // "grep:" has 5 characters and a UUID in text form 36, that is 32 hex digits and 4 hyphens.
    EXPECT_EQ(grep[0].size(), 5 + 36);
    // Upper-cases the whole id and puts the prefix back. The result equals the original only if
    // the UUID had no lower-case letters.
    EXPECT_EQ(grep[0], grep[0].toUpper().replace(QLatin1String("GREP:"), QLatin1String("grep:")));

    typeAndSettle(QStringLiteral("plan"));
    EXPECT_EQ(entries().mid(0, 2), (QStringList{"header:Notes", "title:plan.md"}));

    typeAndSettle(QStringLiteral("zzqx"));
    // With no match in any section, the offer to create a note stands alone, without header or
    // divider, and its label takes up the query.
    EXPECT_EQ(entries(), QStringList{"create"});
    EXPECT_EQ(row("create")->accessibleLabel(), QStringLiteral("Create note titled zzqx"));
}

TEST_F(SearchViewTest, BrowseRowsAreDividedButTheLast) {
    view();
    model().enterBrowseMode();
    clock.runDue();
    EXPECT_EQ(entries(), (QStringList{"note:groceries.md", "divider", "note:plan.md", "divider",
                                      "note:ideas.md"}));
}

TEST_F(SearchViewTest, AFullSectionSaysItShowsTheFirst100) {
    // Exactly as many notes as the limit: the hint appears when the section is full, even though
    // no further match exists. The next test stays one below and gets none.
    addManyNotes(100);
    typeAndSettle(QStringLiteral("same"));
    ASSERT_EQ(model().titleMatches().size(), 100);
    EXPECT_EQ(entries().last(), QStringLiteral("hint:truncated"));
    QStringList hints;
    // Looks through all the list's descendants by accessible name and skips hidden ones, so the
    // hint must be on screen exactly once.
    for (QWidget* w : view().list()->findChildren<QWidget*>()) {
        if (w->isVisible() && w->accessibleName().startsWith(QLatin1String("Showing")))
            hints << w->accessibleName();
    }
    EXPECT_EQ(hints, QStringList{"Showing first 100. Type to narrow"});
}

TEST_F(SearchViewTest, NinetyNineRowsNeedNoHint) {
    addManyNotes(99);
    typeAndSettle(QStringLiteral("same"));
    ASSERT_EQ(model().titleMatches().size(), 99);
    EXPECT_FALSE(entries().contains(QStringLiteral("hint:truncated")));
}

TEST_F(SearchViewTest, NotesStillInTheCloudAreCountedUnderTheLists) {
    // The placeholder files exist before the view is first built. They add no rows of their own
    // and show up only in the count, here 2.
    TestFiles::put(pathOf("later.md.icloud"), "");
    TestFiles::put(pathOf("more.md.icloud"), "");
    typeAndSettle(QStringLiteral("zzqx"));
    EXPECT_EQ(entries(), (QStringList{"create", "hint:icloud"}));
    EXPECT_EQ(view().list()->entry("hint:icloud")->accessibleName(),
              QStringLiteral("2 notes downloading from iCloud…"));
    model().enterBrowseMode();
    clock.runDue();
    EXPECT_EQ(entries().last(), QStringLiteral("hint:icloud"));
}

TEST_F(SearchViewTest, OneNoteInTheCloudIsOneNote) {
    TestFiles::put(pathOf("later.md.icloud"), "");
    typeAndSettle(QStringLiteral("zzqx"));
    EXPECT_EQ(view().list()->entry("hint:icloud")->accessibleName(),
              QStringLiteral("1 note downloading from iCloud…"));
}

TEST_F(SearchViewTest, AnEmptyVaultShowsItsViewUntilAQueryIsTyped) {
    // These are all the notes SetUp wrote, and they are removed before the view exists, so it
    // opens on an empty folder. The minimal setting would normally hide the list, but the empty
    // state overrides it.
    for (const char* name : {"groceries.md", "plan.md", "ideas.md"})
        QFile::remove(pathOf(name));
    AppSettings::setValue(SettingsKey::paletteOpensMinimal, true);
    view();
    EXPECT_TRUE(view().showEmptyVault());
    EXPECT_TRUE(view().showList()) << "even with no command to list";
    EXPECT_EQ(entries(), QStringList{"emptyVault"});
    typeAndSettle(QStringLiteral("first"));
    EXPECT_EQ(entries(), QStringList{"create"});
    model().enterBrowseMode();
    clock.runDue();
    EXPECT_EQ(entries(), QStringList{"emptyVault"}) << "browse mode's own empty state";
}

TEST_F(SearchViewTest, TheSelectedRowIsMarked) {
    typeAndSettle(QStringLiteral("tent"));
    EXPECT_TRUE(row("cmd:fit_height")->isSelected());
    model().moveSelectionDown();
    // Row 1 is the line "Pack the tent" in plan.md. Its neighbours in the file are the heading
    // above and "buy milk on the way" below, which is the context expected further down.
    const QString grep = rowIds()[1];
    EXPECT_EQ(SearchView::selectedRowID(model()), grep);
    EXPECT_TRUE(row(grep)->isSelected());
    EXPECT_FALSE(row("cmd:fit_height")->isSelected());
    // The cast holds because ids starting with "grep:" belong to content rows. The pointer is used
    // again after the selection moves, so a selection change must keep the row widgets and not
    // rebuild them.
    auto* line = static_cast<GrepResultRow*>(row(grep));
    EXPECT_EQ(line->contextBefore(), QStringList{"# Trip plan"}) << "headings count here";
    EXPECT_EQ(line->contextAfter(), QStringList{"buy milk on the way"});
    model().moveSelectionDown();
    EXPECT_TRUE(line->contextBefore().isEmpty()) << "only while selected";
}

TEST_F(SearchViewTest, ARowUnderARestingPointerIsNotHovered) {
    view();
    // Sends the enter without a move, as happens when a list appears beneath a pointer that nobody
    // touched.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(row("cmd:tidy_up"), &enter);
    EXPECT_EQ(model().selectedIndex(), 0) << "the list came under the pointer";
    EXPECT_FALSE(row("cmd:tidy_up")->isHovered());
}

TEST_F(SearchViewTest, HoverSelectsUnlessAKeyJustMovedTheSelection) {
    view();
    hover(row("cmd:tidy_up"));
    EXPECT_EQ(model().selectedIndex(), 3);
    leave(row("cmd:tidy_up"));
    EXPECT_EQ(model().selectedIndex(), 3) << "leaving changes nothing";

    // Moves from index 3 to 4 by key, which starts the 0.3 s during which hovering must not
    // select. paste_as_note is at index 1, so a hover that got through would show.
    model().moveSelectionDown();
    hover(row("cmd:paste_as_note"));
    EXPECT_EQ(model().selectedIndex(), 4) << "suppressed for 0.3 s";
    clock.advance(std::chrono::milliseconds(299));
    leave(row("cmd:paste_as_note"));
    hover(row("cmd:paste_as_note"));
    EXPECT_EQ(model().selectedIndex(), 4);
    // Reaches 300 ms in all. The hover ignored at 299 ms counts now, so the end of the period is
    // not part of it.
    clock.advance(std::chrono::milliseconds(1));
    leave(row("cmd:paste_as_note"));
    hover(row("cmd:paste_as_note"));
    EXPECT_EQ(model().selectedIndex(), 1);
}

TEST_F(SearchViewTest, ClicksSelectAndActByRowKind) {
    typeAndSettle(QStringLiteral("groceries"));
    click(row("title:groceries.md"));
    EXPECT_EQ(calls, QStringList{"note groceries.md"}) << "a title opens the note directly";

    calls.clear();
    typeAndSettle(QStringLiteral("tent"));
    // Index 2 is the second content row, after the command and the match in plan.md. The text
    // stands on the second line of ideas.md below its heading, and lines count from 1, hence
    // "ideas.md:2".
    const QString grep = rowIds()[2];
    click(row(grep));
    EXPECT_EQ(model().selectedIndex(), 2);
    EXPECT_EQ(calls, QStringList{"line ideas.md:2"});

    calls.clear();
    click(row("cmd:fit_height"));
    EXPECT_EQ(calls, QStringList{"command fit_height"});

    calls.clear();
    typeAndSettle(QStringLiteral("zzqx"));
    click(row("create"));
    EXPECT_EQ(calls, QStringList{"create zzqx"});

    calls.clear();
    model().enterBrowseMode();
    clock.runDue();
    click(row("note:ideas.md"));
    // Index 2 is the note's place in the full list: the query "zzqx" typed before does not narrow
    // the browse list.
    EXPECT_EQ(model().selectedIndex(), 2);
    EXPECT_EQ(calls, QStringList{"note ideas.md"});
}

TEST_F(SearchViewTest, OnlyBrowseRowsHaveAContextMenu) {
    typeAndSettle(QStringLiteral("groceries"));
    auto* title = static_cast<NoteRow*>(row("title:groceries.md"));
    // The three menu callbacks are left empty on a title row, and the event must stay unaccepted
    // so that it can pass on to the parent.
    EXPECT_FALSE(title->onOpen || title->onRevealInFinder || title->onDelete);
    QContextMenuEvent none(QContextMenuEvent::Mouse, QPoint(5, 5),
                           title->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(title, &none);
    EXPECT_FALSE(none.isAccepted());

    model().enterBrowseMode();
    clock.runDue();
    auto* note = static_cast<NoteRow*>(row("note:plan.md"));
    QStringList items;
    // Queued before the event is sent, because the open menu runs an event loop of its own and
    // sendEvent returns only once the menu is closed. The timer fires inside that loop, notes the
    // items, triggers the last one and closes the menu. Without it the test would hang.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            items << (action->isSeparator() ? QStringLiteral("---") : action->text());
        menu->actions().last()->trigger();
        menu->close();
    });
    QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(5, 5), note->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(note, &open);
    EXPECT_EQ(items, (QStringList{"Open Note", "Show in Finder", "---", "Delete Note"}));
    EXPECT_EQ(calls, QStringList{"deleted plan.md"});
    // The deletion is reported at once, but the row leaves the list only after the scheduled
    // update and the pending Qt events have run.
    clock.runDue();
    QCoreApplication::processEvents();
    EXPECT_FALSE(entries().contains(QStringLiteral("note:plan.md")));
}

TEST_F(SearchViewTest, KeyboardMovesScrollTheSelectionToTheMiddle) {
    view();
    QScrollBar* bar = view().list()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    for (int i = 0; i < 8; ++i)
        model().moveSelectionDown();
    EXPECT_TRUE(view().list()->isScrolling());
    const int start = bar->value();
    // Halfway through the 0.1 s scroll. The later checks want this value strictly between start
    // and end, which shows that the list glides and does not jump.
    clock.advance(std::chrono::milliseconds(50));
    const int midway = bar->value();
    // Brings the total to 120 ms, past the end of the scroll.
    clock.advance(std::chrono::milliseconds(70));
    EXPECT_FALSE(view().list()->isScrolling()) << "0.1 s";
    const QWidget* selected = row(SearchView::selectedRowID(model()));
    // Turns the row's place in the content into one in the viewport. A row at 300 with height 32
    // and a scroll value of 150 has its centre at 300 + 16 - 150 = 166. The tolerance of 1 allows
    // for whole-pixel scrolling.
    const double centre = selected->y() + selected->height() / 2.0 - bar->value();
    EXPECT_NEAR(centre, view().list()->viewport()->height() / 2.0, 1.0);
    EXPECT_GT(midway, start);
    EXPECT_LT(midway, bar->value());

    // Only 120 ms have passed since the last key move, less than the 0.3 s of suppression, so the
    // selection stays at 8.
    hover(row("cmd:tidy_up"));
    EXPECT_EQ(model().selectedIndex(), 8) << "hover suppressed after the move";
}

TEST_F(SearchViewTest, ANewSelectionIsAnnouncedWhileAScreenReaderListens) {
    // The newest created note, pinned.
    TestFiles::put(pathOf("p.md"), "---\ntitle: \"Plan\"\ncreated: 2026-06-01T10:00:00Z\n"
                                   "pinned: true\nopen: false\ncollapsed: false\ncolor: "
                                   "yellow\nopacity: 0.85\n---\n\nbody\n");
    view();
    model().moveSelectionDown();
    EXPECT_EQ(view().announcements(), 0) << "no screen reader";

    // Set after the view was built and used, so the view has to ask at the time of a selection
    // change and not once at the start.
    SearchView::setScreenReaderQuery([] { return true; });
    model().enterBrowseMode();
    clock.runDue();
    // At the first row, up stays at 0, and down then goes to 1. Had up wrapped to the end, the
    // note announced would not be the second.
    model().moveSelectionUp();
    model().moveSelectionDown();
    EXPECT_EQ(view().lastAnnouncement(), SearchView::label(model().filteredNotes()[1]));
    // The pinned note sorts first. Its announcement is put together from the front matter above:
    // colour, title, then the pinned mark.
    model().setSelectedIndex(0);
    EXPECT_EQ(view().lastAnnouncement(), QStringLiteral("Yellow note, Plan, pinned"));
    EXPECT_EQ(view().announcer()->property("accessibleName").toString(),
              QStringLiteral("Yellow note, Plan, pinned"));

    model().exitBrowseMode();
    typeAndSettle(QStringLiteral("tidy"));
    // Steps away and back, because only a change of selection is announced and the best match may
    // already be selected. A command is read with its shortcut spelled out in words.
    model().setSelectedIndex(1);
    model().setSelectedIndex(0);
    EXPECT_EQ(view().lastAnnouncement(), QStringLiteral("Tidy Up, Control Shift 1"));
}

} // namespace
