/*
 * Drives a note's title strip with real mouse events, menu actions and accessibility calls, then
 * checks what changed. Each test writes a note file, opens it through the fixture and reaches the
 * strip through the view that owns it. Results are read back from up to four places: the view and
 * its model, the calls recorded in services, the strings in hookCalls, and the note file on disk.
 * Time moves by the fixture's advance() and clock, so the long press and the dot animation are
 * checked to the millisecond. The menu is built anew for each look, so its labels reflect the
 * state at that moment.
 */
#include "support/NoteViewTestSupport.h"

#include "noteview/GripDotsView.h"
#include "noteview/NotePopover.h"
#include "platform/FileReveal.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMenu>
#include <QTest>

namespace {

using namespace std::chrono_literals;

class NoteTitleBarTest : public NoteViewFixture {
protected:
    NoteTitleBar& bar(StickyNoteView& view) { return view.titleBar(); }

    // Flattens the menu into plain strings, with "—" standing for a separator, so one list
    // comparison covers labels, order and grouping. The menu dies on return, which is why the
    // texts are copied out and no action pointers leave.
    QStringList menuItems(StickyNoteView& view) {
        const std::unique_ptr<QMenu> menu = view.titleBar().makeContextMenu();
        QStringList items;
        for (QAction* a : menu->actions())
            items << (a->isSeparator() ? QStringLiteral("—") : a->text());
        return items;
    }

    // Finds the item by its exact text in a freshly built menu, so the caller must use the label
    // that fits the current state: a pinned note has "Unpin" and no "Pin on Top". A label that
    // isn't there is a non-fatal failure, and the test carries on.
    void trigger(StickyNoteView& view, const QString& item) {
        const std::unique_ptr<QMenu> menu = view.titleBar().makeContextMenu();
        for (QAction* a : menu->actions()) {
            if (a->text() == item) {
                a->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << item.toStdString();
    }
};

TEST_F(NoteTitleBarTest, SlotsHaveTheirWidthsAndTheStripIs22High) {
    writeNote("Bar.md", "Bar", "# Bar\n", "reminder: 2026-02-01T09:00:00Z\n");
    // The badge shows only while the global default is off and the note itself is on all Spaces.
    // This note has no allSpaces key, which counts as on all Spaces, so its slot takes part in the
    // layout measured below.
    AppSettings::setValue(SettingsKey::defaultAllSpaces, false);
    StickyNoteView& view = open("Bar.md");
    settle();
    EXPECT_EQ(bar(view).height(), 22);
    EXPECT_EQ(bar(view).pinSlot().width(), 28);
    EXPECT_EQ(bar(view).gripDotsSlot().width(), 48);
    EXPECT_EQ(bar(view).closeSlot().width(), 28);
    EXPECT_EQ(bar(view).reminderClock().width(), 22);
    EXPECT_EQ(bar(view).allSpacesBadge().width(), 22);
    // A braced list in a range-for needs one element type, hence the casts to QWidget*. The
    // clock's accessor needs none.
    for (QWidget* slot :
         {static_cast<QWidget*>(&bar(view).pinSlot()),
          static_cast<QWidget*>(&bar(view).gripDotsSlot()),
          static_cast<QWidget*>(&bar(view).closeSlot()), &bar(view).reminderClock()})
        EXPECT_EQ(slot->height(), 22);
    // Left to right: pin, clock, badge, title, dots, close; the close slot ends the strip.
    EXPECT_EQ(bar(view).pinSlot().x(), 0);
    // The pin ends at 28 and a gap of 6 follows, so the clock starts at 34. The clock's 22 and a
    // gap of 2 put the badge at 58. mapTo() gives strip coordinates whatever the nesting, where
    // x() would be relative to the direct parent.
    EXPECT_EQ(bar(view).reminderClock().mapTo(&bar(view), QPoint()).x(), 28 + 6);
    EXPECT_EQ(bar(view).allSpacesBadge().mapTo(&bar(view), QPoint()).x(), 28 + 6 + 22 + 2);
    // QRect::right() is left + width - 1, the last column inside the rectangle. That is why the
    // strip's end is width() - 1 here, and why the next check adds 1 to reach the first column
    // after the dots.
    EXPECT_EQ(bar(view).closeSlot().geometry().right(), bar(view).width() - 1);
    EXPECT_EQ(bar(view).gripDotsSlot().geometry().right() + 1, bar(view).closeSlot().x());
    EXPECT_EQ(bar(view).gripDots().size(), QSize(25, 11));
}

// The first five flags are the input and the last three the expected result. Rows are filled by
// position, so a field added or moved here shifts the values in the table below. The Spaces menu
// item has no column because it follows from defaultAllSpaces alone.
struct VisibilityRow {
    const char* name;
    bool reminder;
    bool pickerOpen;
    bool alarming;
    bool allSpaces;
    bool defaultAllSpaces;
    bool clock;
    bool badge;
    bool alarm;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// VisibilityRow. Failures then show the row's name instead of its raw bytes.
void PrintTo(const VisibilityRow& row, std::ostream* os) {
    *os << row.name;
}

class TitleBarVisibility : public NoteTitleBarTest,
                           public ::testing::WithParamInterface<VisibilityRow> {};

TEST_P(TitleBarVisibility, OptionalPartsFollowTheNoteAndTheSetting) {
    const VisibilityRow& row = GetParam();
    // The key is left out for a note on all Spaces instead of being written as true, so these rows
    // also pin down that a missing allSpaces key means all Spaces.
    writeNote("Vis.md", "Vis", "# Vis\n",
              QByteArray(row.reminder ? "reminder: 2026-02-01T09:00:00Z\n" : "") +
                  (row.allSpaces ? "" : "allSpaces: false\n"));
    AppSettings::setValue(SettingsKey::defaultAllSpaces, row.defaultAllSpaces);
    StickyNoteView& view = open("Vis.md");
    view.setShowReminderPicker(row.pickerOpen);
    view.viewModel().setAlarming(row.alarming);
    // isVisibleTo() asks whether the part would show if the strip did, so the answer doesn't
    // depend on the window being on screen.
    EXPECT_EQ(bar(view).reminderClock().isVisibleTo(&bar(view)), row.clock);
    EXPECT_EQ(bar(view).allSpacesBadge().isVisibleTo(&bar(view)), row.badge);
    EXPECT_EQ(bar(view).alarmSlot().isVisibleTo(&bar(view)), row.alarm);
    // Either label counts, since which one appears depends on the note's own state. The item as a
    // whole must vanish when the global default already puts notes on all Spaces.
    const bool hasSpacesItem =
        menuItems(view).contains("All Spaces") || menuItems(view).contains("This Space Only");
    EXPECT_EQ(hasSpacesItem, !row.defaultAllSpaces);
}

// The rows amount to three rules: the clock shows with a reminder or an open picker unless the
// note is ringing, the badge shows for a note on all Spaces while the default is off, and the
// alarm shows while ringing. In "ringing hides the clock" the reminder alone would give a clock,
// but alarming wins, so the result is false, false, true.
INSTANTIATE_TEST_SUITE_P(
    Table, TitleBarVisibility,
    ::testing::Values(
        VisibilityRow{"plain note", false, false, false, true, true, false, false, false},
        VisibilityRow{"reminder shows the clock", true, false, false, true, true, true, false,
                      false},
        VisibilityRow{"open picker shows the clock", false, true, false, true, true, true, false,
                      false},
        VisibilityRow{"ringing hides the clock", true, false, true, true, true, false, false, true},
        VisibilityRow{"all Spaces under the per-note setting", false, false, false, true, false,
                      false, true, false},
        VisibilityRow{"all Spaces under the global default", false, false, false, true, true, false,
                      false, false},
        VisibilityRow{"current Space only", false, false, false, false, false, false, false,
                      false}));

TEST_F(NoteTitleBarTest, TheBadgeAndSpacesItemFollowTheSettingLive) {
    writeNote("Live.md", "Live", "# Live\n");
    StickyNoteView& view = open("Live.md");
    EXPECT_FALSE(bar(view).allSpacesBadge().isVisibleTo(&bar(view)));
    // The view is already open and nothing settles between the change and the checks, so the strip
    // has to react within the setValue() call itself.
    AppSettings::setValue(SettingsKey::defaultAllSpaces, false);
    EXPECT_TRUE(bar(view).allSpacesBadge().isVisibleTo(&bar(view)));
    EXPECT_TRUE(menuItems(view).contains("This Space Only"));
    // Removing the key falls back to the built-in default, which acts as on: badge and menu item
    // go away as they were at the start.
    AppSettings::remove(SettingsKey::defaultAllSpaces);
    EXPECT_FALSE(bar(view).allSpacesBadge().isVisibleTo(&bar(view)));
    EXPECT_FALSE(menuItems(view).contains("This Space Only"));
}

TEST_F(NoteTitleBarTest, ClosingThePickerWithoutAReminderTakesTheClockAway) {
    writeNote("Pick.md", "Pick", "# Pick\n");
    StickyNoteView& view = open("Pick.md");
    trigger(view, "Set Reminder");
    EXPECT_TRUE(view.showReminderPicker());
    EXPECT_TRUE(bar(view).reminderClock().isVisibleTo(&bar(view)));
    settle();
    // The clock was hidden when the picker was asked for: it opens once the clock shows.
    ASSERT_NE(view.popover(NotePopoverKind::reminderPicker).popover(), nullptr);
    EXPECT_EQ(view.popover(NotePopoverKind::reminderPicker).popover()->anchor(),
              &bar(view).reminderClock());
    // This note has no reminder, so the open picker was the only thing keeping the clock up.
    view.setShowReminderPicker(false);
    EXPECT_FALSE(bar(view).reminderClock().isVisibleTo(&bar(view)));
}

TEST_F(NoteTitleBarTest, TheClockOpensTheCountdownWithAReminderAndThePickerWithout) {
    writeNote("Clock.md", "Clock", "# Clock\n", "reminder: 2026-02-01T09:00:00Z\n");
    StickyNoteView& view = open("Clock.md");
    // The click toggles: the first one opens the countdown, and the same click below closes it
    // again.
    QTest::mouseClick(&bar(view).reminderClock(), Qt::LeftButton);
    EXPECT_TRUE(view.showReminderCountdown());
    EXPECT_FALSE(view.showReminderPicker());
    QTest::mouseClick(&bar(view).reminderClock(), Qt::LeftButton);
    EXPECT_FALSE(view.showReminderCountdown());
    // Without a reminder the clock would disappear, so the picker is opened to keep something to
    // click on. The click then closes the picker, and the countdown must stay shut because there
    // is no date to count down to.
    view.viewModel().setReminderDate(std::nullopt);
    view.setShowReminderPicker(true);
    QTest::mouseClick(&bar(view).reminderClock(), Qt::LeftButton);
    EXPECT_FALSE(view.showReminderPicker());
    EXPECT_FALSE(view.showReminderCountdown());
}

TEST_F(NoteTitleBarTest, TooltipsAndAccessibleNamesMatchTheirState) {
    writeNote("Tips.md", "Tips", "# Tips\n", "allSpaces: false\n");
    AppSettings::setValue(SettingsKey::defaultAllSpaces, false);
    StickyNoteView& view = open("Tips.md");
    // Ringing gives the alarm slot a reason to show. The badge stays hidden for this note, yet its
    // tooltip is checked below, so that text must be set whether or not the badge is visible.
    view.viewModel().setAlarming(true);
    NoteTitleBar& b = bar(view);
    EXPECT_EQ(b.pinSlot().toolTip(), "Pin on top");
    EXPECT_EQ(b.pinSlot().accessibleName(), "Pin note on top");
    view.togglePin();
    EXPECT_EQ(b.pinSlot().toolTip(), "Unpin");
    EXPECT_EQ(b.pinSlot().accessibleName(), "Unpin note");
    EXPECT_EQ(b.alarmSlot().toolTip(),
              "Reminder: click anywhere on the note to dismiss (or press Esc)");
    EXPECT_EQ(b.alarmSlot().accessibleName(), "Reminder is going off");
    EXPECT_EQ(b.alarmSlot().accessibleDescription(), "Activate to dismiss");
    EXPECT_EQ(b.allSpacesBadge().toolTip(), "Visible on all Spaces");
    EXPECT_EQ(b.gripDotsSlot().accessibleName(),
              "Note options: click for color, Command+click to share");
    EXPECT_EQ(b.closeSlot().accessibleName(), "Close note");
    EXPECT_TRUE(b.closeSlot().toolTip().isEmpty());
    EXPECT_TRUE(b.gripDotsSlot().toolTip().isEmpty());
    EXPECT_TRUE(b.reminderClock().toolTip().isEmpty());

    // The pin and the alarm are buttons whose press action does their click.
    QAccessibleInterface* pin = QAccessible::queryAccessibleInterface(&b.pinSlot());
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->role(), QAccessible::Button);
    EXPECT_EQ(pin->text(QAccessible::Name), "Unpin note");
    ASSERT_NE(pin->actionInterface(), nullptr);
    // The note was pinned by togglePin() above, so a working press action leaves it unpinned.
    pin->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(view.viewModel().isPinned());
    QAccessibleInterface* alarm = QAccessible::queryAccessibleInterface(&b.alarmSlot());
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(alarm->text(QAccessible::Description), "Activate to dismiss");
    alarm->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The alarm's press leaves the strip through the hook and not through a recorded service call,
    // so it is looked up in hookCalls.
    EXPECT_EQ(hookCalls.last(), "dismiss");
}

TEST_F(NoteTitleBarTest, TheMenuListsItsItemsInOrderLabelledByState) {
    writeNote("Menu.md", "Menu", "# Menu\n");
    StickyNoteView& view = open("Menu.md");
    EXPECT_EQ(menuItems(view),
              (QStringList{"Collapse", "Rename", "Pin on Top", "Set Reminder", "—", "Share…",
                           "Reveal in Finder", "—", "Delete", "—", "Close"}));

    // Each of these four changes alters the expected list: the default being off adds the Spaces
    // item, collapsing gives "Expand", pinning gives "Unpin", and a reminder an hour ahead turns
    // "Set Reminder" into "Change Reminder" plus "Clear Reminder".
    AppSettings::setValue(SettingsKey::defaultAllSpaces, false);
    view.toggleCollapse();
    view.togglePin();
    view.viewModel().setReminderDate(clock.now().addSecs(3600));
    EXPECT_EQ(menuItems(view), (QStringList{"Expand", "Rename", "Unpin", "This Space Only",
                                            "Change Reminder", "Clear Reminder", "—", "Share…",
                                            "Reveal in Finder", "—", "Delete", "—", "Close"}));
    // The label names the change on offer, not the current state: a note on all Spaces offers
    // "This Space Only", and after this line it offers "All Spaces".
    view.viewModel().setShowOnAllSpaces(false);
    EXPECT_TRUE(menuItems(view).contains("All Spaces"));

    const std::unique_ptr<QMenu> menu = bar(view).makeContextMenu();
    // Comparing the two flags checks both directions at once: an item without an icon fails, and
    // so does a separator with one.
    for (QAction* a : menu->actions())
        EXPECT_EQ(a->isSeparator(), a->icon().isNull()) << a->text().toStdString();
}

TEST_F(NoteTitleBarTest, MenuItemsDoWhatTheySay) {
    writeNote("Do.md", "Do", "# Do\n", "allSpaces: false\n");
    AppSettings::setValue(SettingsKey::defaultAllSpaces, false);
    StickyNoteView& view = open("Do.md");
    // Drops whatever opening the note recorded, so the ordered list and the index 3 used below
    // count from the first trigger.
    services->calls.clear();
    trigger(view, "Collapse");
    EXPECT_TRUE(view.viewModel().isCollapsed());
    trigger(view, "Rename");
    EXPECT_TRUE(view.isRenaming());
    EXPECT_EQ(view.renameText(), "Do");
    trigger(view, "Pin on Top");
    EXPECT_TRUE(view.viewModel().isPinned());
    trigger(view, "All Spaces");
    EXPECT_TRUE(view.viewModel().showOnAllSpaces());
    trigger(view, "Share…");
    trigger(view, "Delete");
    EXPECT_TRUE(view.showDeleteConfirm());
    // Sharing goes through the hook, and "Delete" only raises the confirmation. Neither adds a
    // service call, so the list below has no deleteNote.
    EXPECT_EQ(hookCalls, QStringList{"share:Do.md"});
    EXPECT_EQ(services->callNames(),
              (QStringList{"setCollapsed", "updatePinLevel", "onSave", "updateSpaceBehavior"}));
    EXPECT_EQ(services->calls[3].value, true);
    EXPECT_FALSE(fileOf("Do.md").contains("allSpaces: false"));
    trigger(view, "Close");
    EXPECT_EQ(services->callNames().last(), "closeWindow");
}

TEST_F(NoteTitleBarTest, ClearReminderWritesTheFileBeforeAnnouncingANullDate) {
    writeNote("Rem.md", "Rem", "# Rem\n", "reminder: 2026-02-01T09:00:00Z\n");
    StickyNoteView& view = open("Rem.md");
    ASSERT_TRUE(fileOf("Rem.md").contains("reminder:"));
    QList<Notification> posted;
    QByteArray fileWhenPosted;
    // The observer reads the file at the moment of the announcement. If the date were announced
    // first and written afterwards, the copy taken here would still contain "reminder:".
    const NotificationCenter::Token token = NotificationCenter::defaultCenter().addObserver(
        NotificationName::ReminderSet, [&](const Notification& n) {
            posted << n;
            fileWhenPosted = fileOf("Rem.md");
        });
    trigger(view, "Clear Reminder");
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].object, "Rem.md");
    // value() of a missing key gives an invalid QVariant, which is null as well. Checking
    // contains() first and the Nullptr type afterwards tells an explicit null date from a
    // forgotten one.
    ASSERT_TRUE(posted[0].userInfo.contains("date"));
    EXPECT_TRUE(posted[0].userInfo.value("date").isNull());
    EXPECT_EQ(posted[0].userInfo.value("date").typeId(), QMetaType::Nullptr);
    EXPECT_FALSE(fileWhenPosted.contains("reminder:"));
    EXPECT_FALSE(view.viewModel().hasReminder());
}

// The store shows the file in its own folder, not in the folder the setting names now.
TEST_F(NoteTitleBarTest, RevealInFinderShowsTheFileInTheStoresFolder) {
    // Records paths instead of opening a file manager. The store takes ownership of the object, so
    // the results go to a list the test holds itself. The "folder:" prefix keeps a showFolder()
    // call from passing as a reveal.
    class Recorder : public FileRevealer {
    public:
        explicit Recorder(QStringList& shown)
            : m_shown(shown) {}
        void reveal(const QString& path) override { m_shown << path; }
        void showFolder(const QString& path) override { m_shown << "folder:" + path; }

    private:
        QStringList& m_shown;
    };
    writeNote("Find me.md", "Find me", "# Find me\n");
    openStore();
    QStringList shown;
    store->setFileRevealer(std::make_unique<Recorder>(shown));
    // The setting changes only after openStore(), so the store's folder and the configured one now
    // differ. A path built from the setting would start with /elsewhere and fail below.
    AppSettings::setValue(SettingsKey::vaultPath, QStringLiteral("/elsewhere"));
    StickyNoteView& view = open("Find me.md");
    trigger(view, "Reveal in Finder");
    EXPECT_EQ(shown, QStringList{store->currentVault()->path + "/Find me.md"});
    EXPECT_TRUE(QFile::exists(shown.value(0)));
}

TEST_F(NoteTitleBarTest, APlainClickClosesAndCtrlOrAHalfSecondPressAsksToDelete) {
    writeNote("Close.md", "Close", "# Close\n");
    StickyNoteView& view = open("Close.md");
    TitlebarSlot& close = bar(view).closeSlot();
    QTest::mouseClick(&close, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(view.showDeleteConfirm());
    view.setShowDeleteConfirm(false);

    QTest::mousePress(&close, Qt::LeftButton);
    // The limit is 500 ms from the press: at 499 nothing has happened, and one more millisecond
    // asks. The release that follows must not count as a click as well, so no closeWindow may be
    // recorded.
    advance(499ms);
    EXPECT_FALSE(view.showDeleteConfirm());
    advance(1ms);
    EXPECT_TRUE(view.showDeleteConfirm());
    QTest::mouseRelease(&close, Qt::LeftButton);
    EXPECT_EQ(services->count("closeWindow"), 0);
    view.setShowDeleteConfirm(false);

    // Moving more than 10 points ends the long press; the release is still a click.
    services->calls.clear();
    QTest::mousePress(&close, Qt::LeftButton, {}, QPoint(2, 2));
    // From (2, 2) to (2, 15) is 13 points, past the limit of 10. The event is built by hand to say
    // that no button changed while the left one is still held, as in a real drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 15), close.mapToGlobal(QPointF(2, 15)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&close, &move);
    advance(600ms);
    EXPECT_FALSE(view.showDeleteConfirm());
    EXPECT_EQ(services->count("closeWindow"), 0);
    // At y = 15 the pointer is still inside the 22 high slot, so letting go counts as a click even
    // though the long press was called off.
    QTest::mouseRelease(&close, Qt::LeftButton, {}, QPoint(2, 15));
    EXPECT_EQ(services->callNames(), QStringList{"closeWindow"});
    settle();
    // Once closed, the note is no longer known to the services, so view and close aren't used from
    // here on. The state is checked in the file instead.
    EXPECT_EQ(services->view("Close.md"), nullptr);
    EXPECT_TRUE(fileOf("Close.md").contains("open: false"));
}

TEST_F(NoteTitleBarTest, AClickOnTheDotsBumpsThenOpensTheColourPopover) {
    writeNote("Dots.md", "Dots", "# Dots\n");
    StickyNoteView& view = open("Dots.md");
    std::vector<QSet<int>> seen;
    QObject::connect(&view, &StickyNoteView::viewStateChanged,
                     [&] { seen.push_back(view.gripAnimDots()); });
    QTest::mouseClick(&bar(view).gripDotsSlot(), Qt::LeftButton);
    EXPECT_TRUE(view.showColorPicker());
    EXPECT_TRUE(hookCalls.isEmpty());
    ASSERT_NE(view.popover(NotePopoverKind::colorPicker).popover(), nullptr);
    EXPECT_TRUE(view.popover(NotePopoverKind::colorPicker).popover()->isVisible());
    std::size_t most = 0;
    double lastLit = 0;
    // The dots are sampled before each step, at 0, 10, 20 and so on. With that grid the two bounds
    // below leave one possible value, 470: some dot is lit at 470 ms, and from 480 on all are
    // dark.
    for (int ms = 0; ms <= 600; ms += 10) {
        most = std::max<std::size_t>(most, view.gripAnimDots().size());
        if (!view.gripAnimDots().isEmpty())
            lastLit = ms;
        advance(10ms);
    }
    EXPECT_EQ(most, 5u);
    EXPECT_LT(lastLit, 480);
    EXPECT_GE(lastLit, 470);
    EXPECT_TRUE(view.gripAnimDots().isEmpty());

    // A second click on the dots closes the popover, and the popover object goes with it.
    QTest::mouseClick(&bar(view).gripDotsSlot(), Qt::LeftButton);
    EXPECT_FALSE(view.showColorPicker());
    EXPECT_EQ(view.popover(NotePopoverKind::colorPicker).popover(), nullptr);
}

TEST_F(NoteTitleBarTest, CtrlOrMiddleClickOnTheDotsPlaysTheCentreWaveThenShares) {
    writeNote("Share.md", "Share", "# Share\n");
    StickyNoteView& view = open("Share.md");
    // Both gestures run on the same view, so each pass clears hookCalls and has to end with all
    // dots dark before the next one starts.
    for (const auto& [button, modifiers] :
         {std::pair{Qt::LeftButton, Qt::KeyboardModifiers(Qt::ControlModifier)},
          std::pair{Qt::MiddleButton, Qt::KeyboardModifiers()}}) {
        hookCalls.clear();
        QTest::mouseClick(&bar(view).gripDotsSlot(), button, modifiers);
        EXPECT_EQ(hookCalls, QStringList{"share:Share.md"});
        EXPECT_FALSE(view.showColorPicker());
        // The share was already recorded before the clock runs, so it doesn't wait for the
        // animation. runDue() brings up the first frame without advancing the time; all eight dots
        // follow at 80 ms, and at 80 + 180 = 260 ms none is lit.
        clock.runDue();
        EXPECT_EQ(view.gripAnimDots(), (QSet<int>{1, 2, 5, 6}));
        advance(80ms);
        EXPECT_EQ(view.gripAnimDots(), (QSet<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        advance(180ms);
        EXPECT_TRUE(view.gripAnimDots().isEmpty());
    }
}

TEST_F(NoteTitleBarTest, TitlesAreShownAsPlainTextAndBlankOnesAsUntitled) {
    struct Row {
        const char* title;
        const char* shown;
    };
    writeNote("T.md", "T", "body");
    StickyNoteView& view = open("T.md");
    // Only the ends are trimmed, and what is blank after that becomes "Untitled". Markup and "&"
    // must come through unchanged, neither rendered as rich text nor taken as a mnemonic.
    for (const Row row : {Row{"<b>x</b>", "<b>x</b>"}, Row{"", "Untitled"}, Row{"   ", "Untitled"},
                          Row{"  Trim me ", "Trim me"}, Row{"a & b", "a & b"}}) {
        view.viewModel().setTitle(QString::fromUtf8(row.title));
        EXPECT_EQ(bar(view).displayedTitle(), row.shown) << row.title;
    }
    EXPECT_TRUE(bar(view).titleText().toolTip().isEmpty());
}

TEST_F(NoteTitleBarTest, ABlackNoteUsesLightInk) {
    writeNote("Dark.md", "Dark", "# Dark\n", "color: black\n");
    writeNote("Pale.md", "Pale", "# Pale\n", "color: yellow\n");
    StickyNoteView& dark = open("Dark.md");
    EXPECT_TRUE(dark.inkIsLight());
    // Light ink is fully opaque, while the dark ink below is black at 0.85. The glyphs have alphas
    // of their own: the close glyph is 0.5 on light ink and 0.4 on dark.
    EXPECT_EQ(dark.ink(), QColor::fromRgbF(1, 1, 1, 1));
    EXPECT_EQ(bar(dark).closeGlyphColor(), QColor::fromRgbF(1, 1, 1, 0.5f));
    EXPECT_EQ(bar(dark).gripDots().ink(), QColor::fromRgbF(1, 1, 1, 1));
    EXPECT_EQ(bar(dark).pinGlyphColor(), QColor::fromRgbF(1, 1, 1, 0.3f));
    StickyNoteView& pale = open("Pale.md");
    EXPECT_FALSE(pale.inkIsLight());
    EXPECT_EQ(pale.ink(), QColor::fromRgbF(0, 0, 0, 0.85f));
    EXPECT_EQ(bar(pale).closeGlyphColor(), QColor::fromRgbF(0, 0, 0, 0.4f));

    // In the dark appearance a blue note's ink turns light.
    writeNote("Sky.md", "Sky", "# Sky\n", "color: blue\n");
    // Sky.md was written after the store had been opened. Dropping the services and the store
    // makes the next open() start afresh; dark and pale aren't used after this.
    services.reset();
    store.reset();
    StickyNoteView& sky = open("Sky.md");
    EXPECT_FALSE(sky.inkIsLight());
    // The view stays open across the switch, so ink and glyph colours have to be worked out again
    // and not kept from when the note was opened.
    desktop.setDark(true);
    EXPECT_TRUE(sky.inkIsLight());
    EXPECT_EQ(bar(sky).closeGlyphColor(), QColor::fromRgbF(1, 1, 1, 0.5f));
}

} // namespace
