/*
 * Checks the three-way merge of a note's attributes when its file has changed on disk while the
 * app holds its own copy. The version last saved is the common base: where the live value still
 * equals it, the disk value is taken, otherwise the app's value stays. Each table row describes
 * its disk, live and expected versions as edits to that base. Position and size are also tied
 * together, since a new height may require a new position to hold the top edge. The remaining
 * tests cover reminders, equality and copying attributes to and from a note.
 */
#include "store/ExternalMetadataPolicy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

namespace {

using Change = std::function<void(NoteAttributes&)>;

// The version last saved; each row changes the disk and the live copies of it.
NoteAttributes saved() {
    // The position is the lower left corner with y growing upwards, as the rows below show, so the
    // top edge of this frame is at 500 + 200 = 700.
    NoteAttributes a;
    a.color = NoteColor::yellow;
    a.opacity = 0.85;
    a.position = NotePoint{100, 500};
    a.size = NoteSize{280, 200};
    return a;
}

// Each function edits a fresh copy of saved(), so a row names only what differs, and a field it
// leaves alone must come out of the merge unchanged.
struct MergeRow {
    const char* name;
    Change onDisk;
    Change live;
    Change expected; // applied to the saved version
};

// Lets GoogleTest name a failing row; the function members have no readable form.
void PrintTo(const MergeRow& row, std::ostream* os) {
    *os << row.name;
}

const Change nothing = [](NoteAttributes&) {};

class AttributeMergeTest : public ::testing::TestWithParam<MergeRow> {};

TEST_P(AttributeMergeTest, EachAttributeTakesTheDiskValueWhereTheAppKeptItsOwn) {
    NoteAttributes disk = saved(), live = saved(), expected = saved();
    GetParam().onDisk(disk);
    GetParam().live(live);
    GetParam().expected(expected);
    // The order is disk, last saved, live. The three share one type, so swapped arguments would
    // still compile.
    EXPECT_EQ(ExternalMetadataPolicy::merge(disk, saved(), live), expected);
}

// Fixed times in UTC, so the results don't depend on the machine's clock or time zone.
const QDateTime nine = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
const QDateTime ten = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);

INSTANTIATE_TEST_SUITE_P(
    Rows, AttributeMergeTest,
    ::testing::Values(MergeRow{"disk_colour_taken_when_the_app_kept_its_colour",
                               [](auto& a) { a.color = NoteColor::blue; }, nothing,
                               [](auto& a) { a.color = NoteColor::blue; }},
                      MergeRow{"app_colour_kept_when_both_changed",
                               [](auto& a) { a.color = NoteColor::blue; },
                               [](auto& a) { a.color = NoteColor::pink; },
                               [](auto& a) { a.color = NoteColor::pink; }},
                      MergeRow{"each_field_on_its_own",
                               [](auto& a) {
                                   // The disk changes two fields and the app a third. All three
                                   // changes survive, so a change on one side doesn't decide for
                                   // the whole note.
                                   a.isPinned = true;
                                   a.opacity = 0.5;
                               },
                               [](auto& a) { a.showOnAllSpaces = false; },
                               [](auto& a) {
                                   a.isPinned = true;
                                   a.opacity = 0.5;
                                   a.showOnAllSpaces = false;
                               }},
                      MergeRow{"disk_taller_without_moving_keeps_the_top_edge",
                               [](auto& a) {
                                   a.size = NoteSize{280, 300};
                               },
                               nothing,
                               [](auto& a) {
                                   a.size = NoteSize{280, 300};
                                   // The disk gives a height of 300 and leaves the position alone.
                                   // To hold the top edge at 700, y becomes 700 - 300 = 400;
                                   // keeping 500 would make the note grow upwards.
                                   a.position = NotePoint{100, 400};
                               }},
                      MergeRow{"disk_moved_and_resized_is_taken_without_correction",
                               [](auto& a) {
                                   a.size = NoteSize{280, 300};
                                   // Here the file names a new position as well, so it is taken as
                                   // written and y isn't recalculated.
                                   a.position = NotePoint{40, 40};
                               },
                               nothing,
                               [](auto& a) {
                                   a.size = NoteSize{280, 300};
                                   a.position = NotePoint{40, 40};
                               }},
                      MergeRow{"window_moved_while_disk_resized_keeps_the_windows_top_edge",
                               [](auto& a) {
                                   a.size = NoteSize{280, 150};
                               },
                               [](auto& a) {
                                   a.position = NotePoint{300, 600};
                               },
                               [](auto& a) {
                                   a.size = NoteSize{280, 150};
                                   // The position comes from the app and the height from the disk.
                                   // The moved window's top edge is at 600 + 200 = 800, so with a
                                   // height of 150 its y becomes 800 - 150 = 650.
                                   a.position = NotePoint{300, 650};
                               }},
                      MergeRow{"window_resized_keeps_its_size_and_place",
                               [](auto& a) {
                                   a.size = NoteSize{280, 300};
                               },
                               [](auto& a) {
                                   a.size = NoteSize{400, 250};
                               },
                               [](auto& a) {
                                   // The app changed the size, so the disk's 280 by 300 is
                                   // dropped. With no height taken from the disk the position
                                   // isn't corrected either and stays at 100, 500.
                                   a.size = NoteSize{400, 250};
                               }},
                      MergeRow{"a_disk_reminder_is_taken_when_neither_side_had_one",
                               [](auto& a) { a.reminderDate = nine; }, nothing,
                               [](auto& a) { a.reminderDate = nine; }},
                      MergeRow{"no_frame_anywhere_stays_without_frame",
                               [](auto& a) {
                                   // Without a position there is no top edge to hold, and the
                                   // merge must not make one up. Other fields, here the colour,
                                   // are still merged.
                                   a.position.reset();
                                   a.color = NoteColor::green;
                               },
                               [](auto& a) { a.position.reset(); },
                               [](auto& a) {
                                   a.position.reset();
                                   a.color = NoteColor::green;
                               }}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(AttributeMergeReminderTest, AReminderClearedInTheAppStaysCleared) {
    NoteAttributes lastSaved = saved(), disk = saved(), live = saved();
    lastSaved.reminderDate = nine;
    disk.reminderDate = nine;
    // An empty reminder that differs from the saved one counts as a change by the app. If it were
    // treated as "no value", the reminder still on disk would come back.
    live.reminderDate.reset();
    EXPECT_FALSE(ExternalMetadataPolicy::merge(disk, lastSaved, live).reminderDate.has_value());

    // Both changed it: the app's reminder stays.
    disk.reminderDate = ten;
    live.reminderDate = nine.addSecs(60);
    EXPECT_EQ(ExternalMetadataPolicy::merge(disk, lastSaved, live).reminderDate, nine.addSecs(60));
}

TEST(AttributeEqualityTest, AnOpacityThatIsNoNumberEqualsNothing) {
    NoteAttributes a = saved(), b = saved();
    EXPECT_EQ(a, b);
    // NaN isn't equal even to itself, so two copies with the same NaN opacity differ. Code that
    // compares attributes to detect a change would see one every time.
    a.opacity = b.opacity = std::nan("");
    EXPECT_NE(a, b);
    // Starts again from a clean base, so that the missing position alone makes the difference and
    // not the NaN.
    b = saved();
    b.position.reset();
    EXPECT_NE(saved(), b);
}

// Goes through the note and back: applyTo writes the attributes, of reads them out, and a field
// forgotten in either would show up for the values changed here. Title and filename aren't
// attributes and must stay as they were.
TEST(AttributeEqualityTest, OfAndApplyToCopyExactlyTheEightFields) {
    Note note = Note::make({.filename = QStringLiteral("a.md"), .title = QStringLiteral("A")});
    NoteAttributes attributes = saved();
    attributes.color = NoteColor::black;
    attributes.isCollapsed = true;
    attributes.reminderDate = ten;
    attributes.applyTo(note);
    EXPECT_EQ(NoteAttributes::of(note), attributes);
    EXPECT_EQ(note.title, "A");
    EXPECT_EQ(note.filename, "a.md");
}

} // namespace
