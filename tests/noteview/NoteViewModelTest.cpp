/*
 * Checks the view model that holds a note's fields, tells listeners about changes and turns itself
 * back into a note. A note goes in through the constructor or apply(), single fields change
 * through setters, and snapshot() gives the note out again. The snapshot differs from the stored
 * fields on purpose: it is marked open, fills in an empty title and limits the opacity. Signals
 * are counted with spies, which see only what happens after they are created, so any set-up that
 * should not count has to come first.
 */
#include "noteview/NoteViewModel.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The note is closed here, so a snapshot that merely copied the flag would be noticed. Tests that
// need a variation change their own copy, and the equal-value test repeats these values.
Note sample() {
    return Note::make({.filename = "Shopping.md",
                       .title = "Shopping",
                       .content = "# Shopping\n- milk #errand\n",
                       .createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC),
                       .modifiedAt = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC),
                       .tags = {"errand"},
                       .position = NotePoint{40, 50},
                       .size = NoteSize{300, 220},
                       .isPinned = true,
                       .isOpen = false,
                       .isCollapsed = false,
                       .color = NoteColor::blue,
                       .opacity = 0.7,
                       .showOnAllSpaces = false,
                       .reminderDate = QDateTime(QDate(2026, 3, 3), QTime(8, 0), Qt::UTC)});
}

// Every change signal of a model, counted.
struct Spies {
    explicit Spies(NoteViewModel& m)
        : filename(&m, &NoteViewModel::filenameChanged)
        , content(&m, &NoteViewModel::contentChanged)
        , title(&m, &NoteViewModel::titleChanged)
        , color(&m, &NoteViewModel::colorChanged)
        , opacity(&m, &NoteViewModel::opacityChanged)
        , collapsed(&m, &NoteViewModel::isCollapsedChanged)
        , pinned(&m, &NoteViewModel::isPinnedChanged)
        , spaces(&m, &NoteViewModel::showOnAllSpacesChanged)
        , reminder(&m, &NoteViewModel::reminderDateChanged)
        , created(&m, &NoteViewModel::createdAtChanged)
        , modified(&m, &NoteViewModel::modifiedAtChanged)
        , tags(&m, &NoteViewModel::tagsChanged)
        , position(&m, &NoteViewModel::positionChanged)
        , size(&m, &NoteViewModel::sizeChanged)
        , alarming(&m, &NoteViewModel::isAlarmingChanged) {}

    // Adds up all fifteen counters. Comparing the sum with the count of one signal proves that no
    // other signal was sent.
    int total() const {
        int n = 0;
        for (const QSignalSpy* s :
             {&filename, &content, &title, &color, &opacity, &collapsed, &pinned, &spaces,
              &reminder, &created, &modified, &tags, &position, &size, &alarming})
            n += int(s->count());
        return n;
    }

    // Fourteen of these belong to fields of the note; the last one, for the alarm, has no
    // counterpart in it.
    QSignalSpy filename, content, title, color, opacity, collapsed, pinned, spaces, reminder,
        created, modified, tags, position, size, alarming;
};

TEST(NoteViewModel, ASnapshotAtOnceIsTheNoteItWasBuiltFromButOpen) {
    const Note note = sample();
    NoteViewModel model(note);
    EXPECT_FALSE(model.isAlarming());
    const Note snap = model.snapshot();
    Note expected = note;
    // The open flag is the one field in which the snapshot may differ from its source.
    expected.isOpen = true;
    EXPECT_EQ(snap, expected);
    EXPECT_TRUE(snap.isOpen);
    // These fields are checked by themselves too, so the test does not rest on the comparison of
    // whole notes alone.
    EXPECT_EQ(snap.createdAt, note.createdAt);
    EXPECT_EQ(snap.modifiedAt, note.modifiedAt);
    EXPECT_EQ(snap.tags, note.tags);
}

TEST(NoteViewModel, AnEmptyTitleIsDerivedInTheSnapshotOnly) {
    struct Row {
        const char* filename;
        const char* title;
    };
    // The last row shows that ".md" is removed wherever it occurs, not just at the end: a.md.b.md
    // becomes a.b. The text still starts with the heading Shopping, so the other two rows also
    // show that the title comes from the file name.
    for (const Row row :
         {Row{"Shopping.md", "Shopping"}, Row{"notes.md.md", "notes"}, Row{"a.md.b.md", "a.b"}}) {
        Note note = sample();
        note.filename = row.filename;
        NoteViewModel model(note);
        model.setTitle(QString());
        EXPECT_EQ(model.snapshot().title, row.title) << row.filename;
        // Taking the snapshot must not write the derived title back into the model.
        EXPECT_EQ(model.title(), "");
    }
}

TEST(NoteViewModel, TheSnapshotClampsTheOpacityTheModelKeeps) {
    struct Row {
        double written;
        double snapshot;
    };
    // The snapshot keeps the opacity between 0.15 and 1.0, so 0.05 is raised and 1.7 lowered. A
    // value that is not a number fails every comparison and so needs its own result, 1.0.
    for (const Row row : {Row{0.05, 0.15}, Row{1.7, 1.0}, Row{0.5, 0.5},
                          Row{std::numeric_limits<double>::quiet_NaN(), 1.0}}) {
        NoteViewModel model(sample());
        model.setOpacity(row.written);
        EXPECT_DOUBLE_EQ(model.snapshot().opacity, row.snapshot) << row.written;
        // NaN is not equal to itself, so a plain comparison could not confirm that the model kept
        // it.
        if (std::isnan(row.written))
            EXPECT_TRUE(std::isnan(model.opacity()));
        else
            EXPECT_DOUBLE_EQ(model.opacity(), row.written);
    }
}

TEST(NoteViewModel, ApplyAnnouncesOnlyTheFieldsThatChanged) {
    NoteViewModel model(sample());
    Spies spies(model);
    Note other = sample();
    other.color = NoteColor::pink;
    other.isOpen = true; // ignored
    model.apply(other);
    EXPECT_EQ(spies.color.count(), 1);
    EXPECT_EQ(spies.total(), 1);
    EXPECT_EQ(model.color(), NoteColor::pink);

    // The model already holds these values, so applying the same note again leaves the total at 1.
    model.apply(other);
    EXPECT_EQ(spies.total(), 1);
}

TEST(NoteViewModel, ApplyWritesEveryFieldButTheAlarm) {
    NoteViewModel model(sample());
    // Set before the spies exist, so this signal is not counted and the alarm counter must still
    // be 0 after apply().
    model.setAlarming(true);
    // All fourteen fields that have a signal differ from the sample, which is why the total must
    // be exactly 14. A new field needs a differing value here and a higher total.
    const Note other = Note::make({.filename = "Other.md",
                                   .title = "",
                                   .content = "body",
                                   .createdAt = QDateTime(QDate(2025, 1, 1), QTime(1, 0)),
                                   .modifiedAt = QDateTime(QDate(2025, 1, 2), QTime(1, 0)),
                                   .tags = {},
                                   .position = std::nullopt,
                                   .size = NoteSize{150, 100},
                                   .isPinned = false,
                                   .isCollapsed = true,
                                   .color = NoteColor::black,
                                   .opacity = 0.3,
                                   .showOnAllSpaces = true,
                                   .reminderDate = std::nullopt});
    Spies spies(model);
    model.apply(other);
    EXPECT_EQ(spies.total(), 14);
    EXPECT_EQ(spies.alarming.count(), 0);
    EXPECT_TRUE(model.isAlarming());
    Note expected = other;
    // The note being applied does not set the open flag, yet the snapshot reports it as true.
    expected.isOpen = true;
    EXPECT_EQ(model.snapshot(), expected);
    // The title as the note holds it (make derived it from the file name).
    EXPECT_EQ(model.title(), "Other");
}

TEST(NoteViewModel, WritingAnEqualValueIsSilent) {
    NoteViewModel model(sample());
    Spies spies(model);
    model.setContent("new");
    model.setContent("new");
    // From here to the pinned flag the calls repeat the sample's own values. The one signal in the
    // total is the first change of the text.
    model.setTags({"errand"});
    model.setPosition(NotePoint{40, 50});
    model.setSize(NoteSize{300, 220});
    model.setReminderDate(sample().reminderDate);
    // The same instant in another zone is the same date.
    model.setCreatedAt(sample().createdAt.toTimeZone(QTimeZone("Europe/Berlin")));
    model.setPinned(true);
    EXPECT_EQ(spies.content.count(), 1);
    EXPECT_EQ(spies.total(), 1);

    // A change in one coordinate is enough to count, and so is clearing the position, which gives
    // two signals.
    model.setPosition(NotePoint{40, 51});
    model.setPosition(std::nullopt);
    model.setSize(NoteSize{301, 220});
    EXPECT_EQ(spies.position.count(), 2);
    EXPECT_EQ(spies.size.count(), 1);
}

TEST(NoteViewModel, AnOpacityThatIsNotANumberAlwaysCountsAsAChange) {
    NoteViewModel model(sample());
    QSignalSpy spy(&model, &NoteViewModel::opacityChanged);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    model.setOpacity(nan);
    // NaN differs from itself, so a test for inequality finds a change on every write. The two
    // ordinary writes of 0.4 add just one more signal and bring the count to 3.
    model.setOpacity(nan);
    EXPECT_EQ(spy.count(), 2);
    model.setOpacity(0.4);
    model.setOpacity(0.4);
    EXPECT_EQ(spy.count(), 3);
}

TEST(NoteViewModel, HasReminderFollowsTheReminderDate) {
    Note note = sample();
    // The sample has a reminder, so it is taken out to start from the empty state.
    note.reminderDate.reset();
    NoteViewModel model(note);
    QSignalSpy spy(&model, &NoteViewModel::reminderDateChanged);
    EXPECT_FALSE(model.hasReminder());
    model.setReminderDate(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
    EXPECT_TRUE(model.hasReminder());
    // Moving the reminder by five minutes sends a signal although hasReminder() stays true, so
    // listeners hear of a new time and not only of setting and clearing.
    model.setReminderDate(QDateTime(QDate(2026, 4, 1), QTime(9, 5)));
    EXPECT_EQ(spy.count(), 2);
    model.setReminderDate(std::nullopt);
    EXPECT_FALSE(model.hasReminder());
    EXPECT_EQ(spy.count(), 3);
}

} // namespace
