/*
 * Posts notifications to the default NotificationCenter and checks how an open StickyNoteView
 * reacts. The object of a post is a note id, and the view has to act when that id is its own and
 * ignore the post otherwise. Effects are read from the view, from the recorded hook calls and from
 * the count of saves, once the test clock has run the work that is due. The later tests cover
 * payloads of the wrong type, a note whose id changes, and a view that has been destroyed.
 */
#include "support/NoteViewTestSupport.h"

#include "editor/MarkdownTextView.h"

#include <functional>

namespace {

using namespace std::chrono_literals;

// Mine.md carries a reminder so that a dismissal has something to remove. Other.md makes one of
// the foreign ids in the tests a real note.
class NoteViewNotifications : public NoteViewFixture {
protected:
    void SetUp() override {
        NoteViewFixture::SetUp();
        writeNote("Mine.md", "Mine", "# Mine\nbody", "reminder: 2026-01-04T10:00:00Z\n");
        writeNote("Other.md", "Other", "# Other\n");
    }
};

// `acted` has to be false for a freshly opened Mine.md, because the same check also shows that
// posts meant for other notes did nothing.
struct NotificationRow {
    const char* name;
    QVariantMap userInfo;
    // What the view shows once the notification was acted on.
    std::function<bool(StickyNoteView&, const QStringList& hookCalls, int saves)> acted;
};

TEST_F(NoteViewNotifications, EachIsActedOnOnlyForItsOwnNote) {
    const NotificationRow rows[] = {
        {"StickyShowRename",
         {},
         [](StickyNoteView& v, const QStringList&, int) {
             return v.isRenaming() && v.renameText() == "Mine";
         }},
        {"StickyShowReminderPicker",
         {},
         [](StickyNoteView& v, const QStringList&, int) { return v.showReminderPicker(); }},
        {"StickyShareNote",
         {},
         [](StickyNoteView&, const QStringList& hooks, int) {
             return hooks == QStringList{"share:Mine.md"};
         }},
        {"TutorialContentUpdate",
         {{"content", QStringLiteral("Drag me")}},
         [](StickyNoteView& v, const QStringList&, int saves) {
             return v.viewModel().content() == "Drag me" && v.viewModel().title() == "Mine" &&
                    v.textView()->text() == "Drag me" && saves == 1;
         }},
        {"StickyGripAnimation",
         {{"axis", QStringLiteral("right")}},
         [](StickyNoteView& v, const QStringList&, int) {
             return v.gripAnimDots() == QSet<int>{0, 4};
         }},
        {"ReminderFired",
         {},
         [](StickyNoteView& v, const QStringList&, int) { return v.reminderPulse(); }},
        {"ReminderPulse",
         {},
         [](StickyNoteView& v, const QStringList&, int) { return v.reminderPulse(); }},
        {"ReminderDismissed",
         {},
         [](StickyNoteView& v, const QStringList&, int saves) {
             return !v.viewModel().hasReminder() && saves == 0;
         }},
    };
    for (const NotificationRow& row : rows) {
        SCOPED_TRACE(row.name);
        StickyNoteView& view = open("Mine.md");
        const QDateTime modified = view.viewModel().modifiedAt();
        services->calls.clear();
        hookCalls.clear();
        // Due work runs before the look at the view, so a post that was wrongly accepted but
        // handled a little later is caught too.
        const auto acted = [&] {
            clock.runDue();
            return row.acted(view, hookCalls, services->count("onSave"));
        };
        // The empty id shows that a post without an object is no broadcast, and "mine.md" that ids
        // are compared with their case.
        for (const QString& object :
             {QStringLiteral("Other.md"), QString(), QStringLiteral("mine.md")}) {
            NotificationCenter::defaultCenter().post(row.name, object, row.userInfo);
            EXPECT_FALSE(acted()) << "acted on for " << object.toStdString();
        }
        NotificationCenter::defaultCenter().post(row.name, "Mine.md", row.userInfo);
        EXPECT_TRUE(acted());
        // Holds for the tutorial row too, which saves the note once without touching its
        // modification date.
        EXPECT_EQ(view.viewModel().modifiedAt(), modified);
        services->closeWindow("Mine.md");
        settle();
        // Back to the file as it was, reminder included.
        writeNote("Mine.md", "Mine", "# Mine\nbody", "reminder: 2026-01-04T10:00:00Z\n");
        // The next row has to begin without this row's services, store or changed view state, or
        // its `acted` could be true before anything was posted.
        services.reset();
        store.reset();
    }
}

TEST_F(NoteViewNotifications, AlarmPulsesFlipAndADismissalEndsThem) {
    StickyNoteView& view = open("Mine.md");
    view.viewModel().setAlarming(true);
    EXPECT_EQ(hookCalls, QStringList{"installAlarmKeyMonitor"});
    auto& center = NotificationCenter::defaultCenter();
    center.post(NotificationName::ReminderFired, "Mine.md");
    EXPECT_TRUE(view.reminderPulse());
    // ReminderFired turns the pulse on and each ReminderPulse flips it: off, then on. The
    // dismissal therefore arrives while it is on, so the false after it is the dismissal's own
    // doing.
    center.post(NotificationName::ReminderPulse, "Mine.md");
    EXPECT_FALSE(view.reminderPulse());
    center.post(NotificationName::ReminderPulse, "Mine.md");
    EXPECT_TRUE(view.reminderPulse());
    center.post(NotificationName::ReminderDismissed, "Mine.md");
    EXPECT_FALSE(view.reminderPulse());
    EXPECT_EQ(hookCalls, (QStringList{"installAlarmKeyMonitor", "removeAlarmKeyMonitor"}));
    EXPECT_FALSE(view.viewModel().hasReminder());
    // The view does not save the dismissal; the reminder manager does.
    EXPECT_TRUE(fileOf("Mine.md").contains("reminder:"));
    // A reminder still to come (set while the note rang) is not the one dismissed.
    const QDateTime later = clock.now().addSecs(600);
    view.viewModel().setReminderDate(later);
    center.post(NotificationName::ReminderDismissed, "Mine.md");
    EXPECT_EQ(view.viewModel().reminderDate(), later);
}

TEST_F(NoteViewNotifications, AGripAnimationWithoutAnAxisTextPlaysTheDiagonal) {
    StickyNoteView& view = open("Mine.md");
    // The number 3 would convert to the text "3", so the view has to look at the type of the value
    // and not just convert it. The second round also relies on the first having ended with no dots
    // lit.
    for (const QVariantMap& info : {QVariantMap{}, QVariantMap{{"axis", 3}}}) {
        NotificationCenter::defaultCenter().post(NotificationName::StickyGripAnimation, "Mine.md",
                                                 info);
        clock.runDue();
        EXPECT_EQ(view.gripAnimDots(), QSet<int>{0});
        advance(50ms);
        EXPECT_EQ(view.gripAnimDots(), (QSet<int>{0, 1, 4}));
        advance(300ms);
        EXPECT_TRUE(view.gripAnimDots().isEmpty());
    }
}

TEST_F(NoteViewNotifications, ATutorialUpdateWithoutTextIsIgnored) {
    StickyNoteView& view = open("Mine.md");
    services->calls.clear();
    // Covers no payload, a number under the right key, and text under a wrong key.
    for (const QVariantMap& info :
         {QVariantMap{}, QVariantMap{{"content", 5}}, QVariantMap{{"text", "x"}}})
        NotificationCenter::defaultCenter().post(NotificationName::TutorialContentUpdate, "Mine.md",
                                                 info);
    EXPECT_EQ(view.viewModel().content(), "# Mine\nbody");
    EXPECT_EQ(services->count("onSave"), 0);
}

TEST_F(NoteViewNotifications, ARenamedNoteAnswersToItsNewId) {
    StickyNoteView& view = open("Mine.md");
    // The rename changes the id from Mine.md to Renamed.md while the view stays open, so its
    // observers have to compare with the current id, not the one it was opened with.
    ASSERT_TRUE(view.callbacks().onRename(QStringLiteral("Renamed")));
    NotificationCenter::defaultCenter().post(NotificationName::StickyShowReminderPicker, "Mine.md");
    EXPECT_FALSE(view.showReminderPicker());
    NotificationCenter::defaultCenter().post(NotificationName::StickyShowReminderPicker,
                                             "Renamed.md");
    EXPECT_TRUE(view.showReminderPicker());
}

TEST_F(NoteViewNotifications, ADestroyedViewStopsObserving) {
    // The store is opened before the count is taken, so that any observers it adds are not put
    // down to the view.
    openStore();
    const int before = NotificationCenter::defaultCenter().observerCount();
    open("Mine.md");
    // Eight is the number of notification names in the table of the first test; the view may
    // observe more.
    EXPECT_GE(NotificationCenter::defaultCenter().observerCount(), before + 8);
    services->closeWindow("Mine.md");
    settle();
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(), before);
    NotificationCenter::defaultCenter().post(NotificationName::StickyShareNote, "Mine.md");
    EXPECT_TRUE(hookCalls.isEmpty());
}

} // namespace
