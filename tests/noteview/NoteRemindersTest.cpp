/*
 * Runs a note's reminder from the picker through the countdown to the alarm and its dismissal,
 * then checks the alarm's glyph. The view tests install the NoteReminders hooks before the view is
 * made, set or raise a reminder, and follow its date through the view model, the store and the
 * file's UTC line. The fixture records ReminderSet and ReminderDismissed in one list, so the tests
 * can check their order and that none was posted twice. Time comes from the fixture's clock.
 */
#include "support/NoteViewTestSupport.h"

#include "editor/MarkdownTextView.h"
#include "noteview/AlarmGlyph.h"
#include "noteview/NotePopover.h"
#include "noteview/NoteReminders.h"
#include "platform/gui/SymbolIcon.h"
#include "store/AppResources.h"

#include <QDateTimeEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

namespace {

using namespace std::chrono_literals;

QDateTime local(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// The file holds whole seconds in UTC, so 10:18 local at one hour ahead of UTC becomes
// 2026-03-02T09:18:00Z. Expected lines are built from local dates and so match in whatever zone
// the tests run.
QByteArray reminderLine(const QDateTime& date) {
    return "reminder: " + date.toUTC().toString(Qt::ISODate).toUtf8() + "\n";
}

// Records the reminder notifications and the Escape presses that reach a widget.
class ReminderFixture : public NoteViewFixture {
protected:
    void SetUp() override {
        NoteViewFixture::SetUp();
        for (const QString& name :
             {NotificationName::ReminderSet, NotificationName::ReminderDismissed}) {
            m_tokens.push_back(NotificationCenter::defaultCenter().addObserver(
                name, [this](const Notification& n) { posts.push_back(n); }));
        }
    }
    void TearDown() override {
        // The callbacks capture this, so their tokens are given up before the base takes down the
        // rest.
        m_tokens.clear();
        NoteViewFixture::TearDown();
    }

    // The store and the fake with the app's reminder parts in every view.
    StickyNoteView& openWithReminders(const QString& name) {
        openStore();
        StickyNoteView::Hooks hooks = recordingHooks();
        NoteReminders::install(hooks);
        // Assigned before open, because that is where the view gets its hooks.
        services->hooks = hooks;
        return open(name);
    }

    std::optional<QDateTime> storedReminder(const QString& name) {
        for (const Note& n : store->notes()) {
            if (n.filename == name)
                return n.reminderDate;
        }
        // An unknown file name also ends here, so nullopt alone does not show that the note
        // exists.
        return std::nullopt;
    }

    template<class Content> Content* content(StickyNoteView& view, NotePopoverKind kind) {
        NotePopover* popover = view.popover(kind).popover();
        // Null when nothing is open or the content is of another type; callers assert before use.
        return popover ? dynamic_cast<Content*>(popover->content()) : nullptr;
    }

    QStringList postNames() const {
        QStringList names;
        for (const Notification& n : posts)
            names << n.name;
        return names;
    }

    std::vector<Notification> posts;

private:
    std::vector<NotificationCenter::Token> m_tokens;
};

// ---- The picker ----

TEST_F(ReminderFixture, FifteenMinutesAtTenPastThreeSavesTheMinuteAndAnnouncesIt) {
    clock.setNow(local(2026, 3, 2, 10, 3, 27));
    writeNote("Call.md", "Call", "# Call\n");
    StickyNoteView& view = openWithReminders("Call.md");
    view.setShowReminderPicker(true);
    auto* picker = content<ReminderPickerView>(view, NotePopoverKind::reminderPicker);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->presetButton(0)->text(), "15m");
    // Counted after the picker is open, so the one extra save can come only from the button.
    const int savesBefore = services->count("onSave");
    QTest::mouseClick(picker->presetButton(0), Qt::LeftButton);
    // 10:03:27 and 15 minutes make 10:18:27, and the seconds are dropped.
    const QDateTime expected = local(2026, 3, 2, 10, 18);
    EXPECT_EQ(view.viewModel().reminderDate(), expected);
    EXPECT_EQ(services->count("onSave"), savesBefore + 1);
    EXPECT_EQ(storedReminder("Call.md"), expected);
    EXPECT_TRUE(fileOf("Call.md").contains(reminderLine(expected)));
    EXPECT_FALSE(view.showReminderPicker());
    ASSERT_EQ(postNames(), QStringList{"ReminderSet"});
    EXPECT_EQ(posts[0].object, "Call.md");
    EXPECT_EQ(posts[0].userInfo.value("date").toDateTime(), expected);
}

TEST_F(ReminderFixture, TomorrowOnTheLastDayOfAMonthIsNineOnTheFirst) {
    clock.setNow(local(2026, 1, 31, 16, 45, 10));
    writeNote("Rent.md", "Rent", "# Rent\n");
    StickyNoteView& view = openWithReminders("Rent.md");
    view.setShowReminderPicker(true);
    auto* picker = content<ReminderPickerView>(view, NotePopoverKind::reminderPicker);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->presetButton(3)->text(), "Tomorrow");
    QTest::mouseClick(picker->presetButton(3), Qt::LeftButton);
    // The day moves on from January 31 to February 1 and the hour is fixed, whatever the present
    // time: 16:45:10 leaves no trace.
    EXPECT_EQ(storedReminder("Rent.md"), local(2026, 2, 1, 9, 0));
}

TEST_F(ReminderFixture, TheFieldsDateIsSetTruncatedAndKeptForTheNextOpening) {
    clock.setNow(local(2026, 3, 2, 10, 3, 27));
    writeNote("Pick.md", "Pick", "# Pick\n");
    StickyNoteView& view = openWithReminders("Pick.md");
    view.setShowReminderPicker(true);
    auto* picker = content<ReminderPickerView>(view, NotePopoverKind::reminderPicker);
    ASSERT_NE(picker, nullptr);
    // The first time it shows the time the view was made, and nothing before now.
    EXPECT_EQ(picker->dateField()->dateTime(), local(2026, 3, 2, 10, 3, 27));
    EXPECT_EQ(picker->dateField()->minimumDateTime(), local(2026, 3, 2, 10, 3, 27));
    // Date, hours and minutes.
    EXPECT_FALSE(picker->dateField()->displayFormat().contains(u's'));
    EXPECT_TRUE(picker->dateField()->displayFormat().contains(u'm'));
    // The field does not show seconds, but the 27 set here are kept: they are there on the next
    // opening and are dropped only when the reminder is set.
    picker->dateField()->setDateTime(local(2026, 3, 5, 14, 30, 27));
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(view.showReminderPicker());
    EXPECT_EQ(view.viewModel().reminderDate(), std::nullopt);
    EXPECT_TRUE(posts.empty());
    settle();

    clock.advance(10min);
    view.setShowReminderPicker(true);
    // Fetched anew, since the first picker belonged to the popover that was cancelled.
    picker = content<ReminderPickerView>(view, NotePopoverKind::reminderPicker);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->dateField()->dateTime(), local(2026, 3, 5, 14, 30, 27));
    QTest::mouseClick(picker->setButton(), Qt::LeftButton);
    EXPECT_EQ(storedReminder("Pick.md"), local(2026, 3, 5, 14, 30));
    EXPECT_FALSE(view.showReminderPicker());
    EXPECT_EQ(postNames(), QStringList{"ReminderSet"});
}

// ---- The countdown ----

TEST_F(ReminderFixture, TheCountdownTicksOnceASecondAndThenSaysOverdue) {
    const QDateTime due = clock.now().addSecs(245);
    writeNote("Tea.md", "Tea", "# Tea\n", reminderLine(due));
    StickyNoteView& view = openWithReminders("Tea.md");
    QTest::mouseClick(&view.titleBar().reminderClock(), Qt::LeftButton);
    ASSERT_TRUE(view.showReminderCountdown());
    EXPECT_FALSE(view.showReminderPicker());
    auto* countdown = content<ReminderCountdownView>(view, NotePopoverKind::reminderCountdown);
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->headline(), "4m 05s");
    EXPECT_EQ(countdown->headlineLabel()->text(), "4m 05s");
    EXPECT_EQ(countdown->symbolName(), "clock.fill");
    // isVisibleTo asks whether the label itself is hidden within the countdown, whether or not the
    // window is on screen.
    EXPECT_TRUE(countdown->remainingLabel()->isVisibleTo(countdown));
    advance(999ms);
    EXPECT_EQ(countdown->headline(), "4m 05s");
    advance(1ms);
    EXPECT_EQ(countdown->headline(), "4m 04s");
    advance(1s);
    EXPECT_EQ(countdown->headline(), "4m 03s");
    // With the two seconds before, this reaches 245 s exactly, so the due moment itself already
    // counts as overdue.
    advance(243s);
    EXPECT_EQ(countdown->headline(), "Overdue!");
    EXPECT_EQ(countdown->symbolName(), "clock.badge.checkmark");
    EXPECT_FALSE(countdown->remainingLabel()->isVisibleTo(countdown));
}

TEST_F(ReminderFixture, ClearingFromTheCountdownAnnouncesANullDateNotADismissal) {
    const QDateTime due = clock.now().addSecs(3600);
    writeNote("Gym.md", "Gym", "# Gym\n", reminderLine(due));
    StickyNoteView& view = openWithReminders("Gym.md");
    view.setShowReminderCountdown(true);
    auto* countdown = content<ReminderCountdownView>(view, NotePopoverKind::reminderCountdown);
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->headline(), "1h 00m 00s");
    QTest::mouseClick(countdown->clearButton(), Qt::LeftButton);
    EXPECT_EQ(view.viewModel().reminderDate(), std::nullopt);
    EXPECT_EQ(storedReminder("Gym.md"), std::nullopt);
    EXPECT_FALSE(fileOf("Gym.md").contains("reminder:"));
    EXPECT_FALSE(view.showReminderCountdown());
    ASSERT_EQ(postNames(), QStringList{"ReminderSet"});
    // The key is there with a null of its own type; a missing key would give an invalid QVariant,
    // whose type is UnknownType. This lets a receiver tell a cleared reminder from a post without
    // a date.
    EXPECT_EQ(posts[0].userInfo.value("date").typeId(), QMetaType::Nullptr);
}

// ---- Dismissal ----

// Records the Escape key presses a widget receives.
class EscapeRecorder : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Qt asks the focus widget with a ShortcutOverride before it delivers a KeyPress, so one
        // Escape counts twice if nothing stops it. Both event types are carried by QKeyEvent,
        // which makes the cast valid.
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            ++count;
        // False lets the event travel on, so recording does not change what the widget does.
        return false;
    }
};

TEST_F(ReminderFixture, EscapeWhileRingingDismissesAtOnceAndTheEditorNeverSeesIt) {
    const QDateTime due = clock.now().addSecs(-60);
    writeNote("Ring.md", "Ring", "# Ring\n", reminderLine(due));
    StickyNoteView& view = openWithReminders("Ring.md");
    services->raiseForReminder(store->notes().constFirst());
    settle();
    ASSERT_TRUE(view.viewModel().isAlarming());
    ASSERT_NE(view.alarmKeyMonitor, nullptr);
    // Set by hand so that the reset to false after the dismissal can be seen.
    view.setReminderPulse(true);
    EscapeRecorder editorKeys;
    view.textView()->installEventFilter(&editorKeys);
    QTest::keyClick(view.textView(), Qt::Key_Escape);
    // Zero covers the ShortcutOverride as well: the monitor has to take the key before the editor
    // is even asked.
    EXPECT_EQ(editorKeys.count, 0);
    EXPECT_FALSE(view.reminderPulse());
    EXPECT_EQ(view.viewModel().reminderDate(), std::nullopt);
    EXPECT_FALSE(fileOf("Ring.md").contains("reminder:"));
    EXPECT_EQ(postNames(), QStringList{"ReminderDismissed"});
    // The note's own "ReminderDismissed" handling took the monitor away.
    EXPECT_EQ(view.alarmKeyMonitor, nullptr);
    // The monitor is gone, so the same key now goes to the editor and posts no second dismissal.
    QTest::keyClick(view.textView(), Qt::Key_Escape);
    EXPECT_EQ(editorKeys.count, 2); // its shortcut check and its press
    EXPECT_EQ(postNames(), QStringList{"ReminderDismissed"});
}

TEST_F(ReminderFixture, WithoutAnAlarmEscapeReachesTheEditor) {
    writeNote("Quiet.md", "Quiet", "# Quiet\n");
    StickyNoteView& view = openWithReminders("Quiet.md");
    EXPECT_EQ(view.alarmKeyMonitor, nullptr);
    EscapeRecorder editorKeys;
    view.textView()->installEventFilter(&editorKeys);
    QTest::keyClick(view.textView(), Qt::Key_Escape);
    EXPECT_GE(editorKeys.count, 1);
    EXPECT_TRUE(posts.empty());
}

TEST_F(ReminderFixture, AClickOnTheRingingNoteOrItsAlarmSlotDismisses) {
    const QDateTime due = clock.now().addSecs(-5);
    for (const char* name : {"Overlay.md", "Slot.md"})
        writeNote(name, QString::fromLatin1(name).chopped(3), "# x\n", reminderLine(due));
    openStore();
    StickyNoteView::Hooks hooks;
    NoteReminders::install(hooks);
    services->hooks = hooks;
    // Loops over a copy, so a change to the store's list while a note is raised cannot disturb the
    // iteration.
    for (const Note& n : QList<Note>(store->notes()))
        services->raiseForReminder(n);
    settle();
    StickyNoteView& overlay = *services->view("Overlay.md");
    StickyNoteView& slot = *services->view("Slot.md");
    ASSERT_TRUE(overlay.alarmOverlay()->isVisible());
    QTest::mouseClick(overlay.alarmOverlay(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_FALSE(fileOf("Overlay.md").contains("reminder:"));
    ASSERT_TRUE(slot.titleBar().alarmSlot().isVisible());
    QTest::mouseClick(&slot.titleBar().alarmSlot(), Qt::LeftButton);
    EXPECT_FALSE(fileOf("Slot.md").contains("reminder:"));
    // Two posts for two clicks, in click order: a click on one note leaves the other ringing.
    ASSERT_EQ(postNames(), (QStringList{"ReminderDismissed", "ReminderDismissed"}));
    EXPECT_EQ(posts[0].object, "Overlay.md");
    EXPECT_EQ(posts[1].object, "Slot.md");
}

TEST_F(ReminderFixture, ADismissalKeepsAReminderSetForLaterWhileTheNoteRang) {
    clock.setNow(local(2026, 3, 2, 10, 3, 27));
    writeNote("Again.md", "Again", "# Again\n", reminderLine(local(2026, 3, 2, 10, 0)));
    StickyNoteView& view = openWithReminders("Again.md");
    services->raiseForReminder(store->notes().constFirst());
    settle();
    // "Change Reminder" while it rings: 15 minutes from now.
    NoteReminders::setReminder(view, clock.now().addSecs(900));
    // The 10:00 reminder that rang has been replaced by 10:03:27 + 900 s, cut to 10:18. That lies
    // ahead, so dismissing ends the alarm and must leave the date alone.
    view.dismissAlarm();
    EXPECT_EQ(view.viewModel().reminderDate(), local(2026, 3, 2, 10, 18));
    EXPECT_EQ(storedReminder("Again.md"), local(2026, 3, 2, 10, 18));
    EXPECT_EQ(postNames(), (QStringList{"ReminderSet", "ReminderDismissed"}));
}

// ---- The alarm glyph ----

TEST(AlarmGlyphImage, ShipsAsHardPixelsThatAreOpaqueOrClear) {
    const std::optional<QImage>& sprite = AlarmGlyph::sprite();
    ASSERT_TRUE(sprite.has_value()) << "alarm_glyph.png is not in the build's resources";
    EXPECT_EQ(sprite->size(), QSize(11, 11));
    int ink = 0;
    for (int y = 0; y < sprite->height(); ++y) {
        for (int x = 0; x < sprite->width(); ++x) {
            const int a = qAlpha(sprite->pixel(x, y));
            EXPECT_TRUE(a == 0 || a == 255) << x << "," << y;
            ink += a == 255;
        }
    }
    // A fully clear image would pass the alpha checks, so more than 20 of the 121 pixels must be
    // opaque.
    EXPECT_GT(ink, 20);
    // Drawn at twice its size in the ink, each pixel becomes a 2 × 2 block.
    const QImage drawn = AlarmGlyph::render(22, Qt::red, sprite);
    for (int y = 0; y < 22; ++y) {
        for (int x = 0; x < 22; ++x) {
            const QRgb p = drawn.pixel(x, y);
            // Integer division maps drawn pixels 6 and 7 to sprite pixel 3. Smooth scaling would
            // leave partial alpha at the edges and fail here.
            EXPECT_EQ(qAlpha(p), qAlpha(sprite->pixel(x / 2, y / 2)));
            // A clear pixel's colour has no meaning, so only opaque ones are compared with the
            // ink.
            if (qAlpha(p) == 255) {
                EXPECT_EQ(QColor::fromRgba(p), QColor(Qt::red));
            }
        }
    }
}

TEST(AlarmGlyphImage, WithoutTheFileTheClockSymbolStandsIn) {
    QTemporaryDir empty;
    const QString main = AppResources::mainBundlePath();
    const QString module = AppResources::moduleBundlePath().value_or(QString());
    AppResources::setBundlePathsForTesting(empty.path(), empty.path());
    const std::optional<QImage> missing = AlarmGlyph::loadSprite();
    // The bundle paths are shared by the whole process. They go back right after the load and
    // before the checks, so a failed check cannot leave later tests with the empty folder.
    AppResources::setBundlePathsForTesting(main, module);
    EXPECT_FALSE(missing.has_value());
    const QImage fallback = AlarmGlyph::render(25, Qt::black, missing);
    QImage symbol(25, 25, QImage::Format_ARGB32_Premultiplied);
    symbol.fill(Qt::transparent);
    QPainter painter(&symbol);
    // The symbol is drawn at 25 - 2 = 23, which leaves one pixel free on every side.
    painter.drawImage(QPoint(1, 1), SymbolIcon::image(QStringLiteral("clock.fill"), 23, Qt::black));
    painter.end();
    // QImage counts images of different formats as unequal, so the fallback is converted first.
    EXPECT_EQ(fallback.convertToFormat(QImage::Format_ARGB32_Premultiplied), symbol);
}

} // namespace
