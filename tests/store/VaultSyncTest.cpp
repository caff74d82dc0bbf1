/*
 * Checks the functions of VaultSync that compare and merge notes, using notes built in memory.
 * Both tables of rows start from one base note and apply small edits to it, so a row states just
 * what matters to it. The first part gives a held and a freshly read list to externalChanges. The
 * second merges a live, a last-saved and an on-disk note and asks bodiesConflict about the same
 * three. The last sends a set of changes through the user info map and back.
 */
#include "store/VaultSync.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using Change = std::function<void(Note&)>;
const Change nothing = [](Note&) {};

// The dates are fixed and in UTC, so two calls give equal notes whatever the clock or time zone.
// The top-edge row further down counts on this position and size.
Note plan() {
    return Note::make({
        .filename = QStringLiteral("Plan.md"),
        .title = QStringLiteral("Plan"),
        .content = QStringLiteral("# Plan\n- milk\n"),
        .createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC),
        .modifiedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC),
        .tags = {QStringLiteral("home")},
        .position = NotePoint{100, 500},
        .size = NoteSize{280, 200},
        .isOpen = true,
        .color = NoteColor::yellow,
        .opacity = 0.85,
    });
}

Note changed(const Change& change) {
    Note n = plan();
    change(n);
    return n;
}

// ---- The difference between the held list and a fresh read ----

struct DiffRow {
    const char* name;
    Change held;  // the note as the application held it
    Change fresh; // the note as read from its file now
    bool modified;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DiffRow. Without it a failing row would be shown as raw bytes.
void PrintTo(const DiffRow& row, std::ostream* os) {
    *os << row.name;
}

class ExternalChangesTest : public ::testing::TestWithParam<DiffRow> {};

// Both notes are named Plan.md in each row, so they pair up and added and removed must stay empty.
TEST_P(ExternalChangesTest, ANoteIsModifiedOnlyWhenWhatTheFileHoldsDiffers) {
    const Note held = changed(GetParam().held);
    const Note fresh = changed(GetParam().fresh);
    const VaultSync::ExternalChanges changes = VaultSync::externalChanges({held}, {fresh});
    EXPECT_TRUE(changes.added.isEmpty());
    EXPECT_TRUE(changes.removed.isEmpty());
    if (GetParam().modified) {
        ASSERT_EQ(changes.modified.size(), 1);
        EXPECT_EQ(changes.modified[0].fresh, fresh);
        EXPECT_EQ(changes.modified[0].previous, held);
    } else {
        EXPECT_TRUE(changes.modified.isEmpty());
    }
}

// Several rows hold a value that its file can't give back unchanged, and expect no modification:
// an opacity of 0.857 is read as 0.86, and a line break in a title as a space. Comparing such
// values directly would report the note as changed though nobody edited it. Leading spaces are
// different: the file keeps them, so losing two of them is a real edit.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExternalChangesTest,
    ::testing::Values(
        DiffRow{"new_body", nothing,
                [](Note& n) { n.content = QStringLiteral("# Plan\n- eggs\n"); }, true},
        DiffRow{"new_title", nothing, [](Note& n) { n.title = QStringLiteral("Trip"); }, true},
        DiffRow{"closed_elsewhere", nothing, [](Note& n) { n.isOpen = false; }, true},
        DiffRow{"new_colour", nothing, [](Note& n) { n.color = NoteColor::green; }, true},
        DiffRow{"only_dates_and_tags", nothing,
                [](Note& n) {
                    // Dates and tags are left out of the comparison, so these edits alone announce
                    // nothing.
                    n.modifiedAt = n.modifiedAt.addSecs(60);
                    n.createdAt = n.createdAt.addSecs(-60);
                    n.tags.clear();
                },
                false},
        DiffRow{"opacity_the_file_rounds", [](Note& n) { n.opacity = 0.857; },
                [](Note& n) { n.opacity = 0.86; }, false},
        DiffRow{"position_beyond_what_the_file_holds",
                [](Note& n) {
                    // The file doesn't keep an x of 200000, so the fresh note has no position at
                    // all, and that has to count as equal.
                    n.position = NotePoint{200000, 5};
                },
                [](Note& n) { n.position.reset(); }, false},
        DiffRow{"title_with_a_line_break_the_file_holds_as_a_space",
                [](Note& n) { n.title = QStringLiteral("Plan\nB"); },
                [](Note& n) { n.title = QStringLiteral("Plan B"); }, false},
        // The reader drops leading line breaks; the held body still has them.
        DiffRow{"body_with_leading_blank_lines",
                [](Note& n) { n.content = QStringLiteral("\n\n# Plan\n- milk\n"); }, nothing,
                false},
        DiffRow{"leading_spaces_do_count",
                [](Note& n) { n.content = QStringLiteral("  # Plan\n"); },
                [](Note& n) { n.content = QStringLiteral("# Plan\n"); }, true}),
    [](const auto& i) { return std::string(i.param.name); });

// Notes are matched by file name, so equal contents don't join Plan.md to Trip.md. Other.md is in
// both lists and must turn up in none of the results.
TEST(ExternalChangesListTest, ARenamedFileIsRemovedAndAddedNeverModified) {
    const Note old = plan();
    const Note renamed = plan().with(QStringLiteral("Trip.md"));
    const Note other = changed([](Note& n) { n.filename = QStringLiteral("Other.md"); });
    const auto changes = VaultSync::externalChanges({old, other}, {renamed, other});
    EXPECT_TRUE(changes.modified.isEmpty());
    ASSERT_EQ(changes.removed.size(), 1);
    EXPECT_EQ(changes.removed[0].filename, "Plan.md");
    ASSERT_EQ(changes.added.size(), 1);
    EXPECT_EQ(changes.added[0].filename, "Trip.md");
}

// With {edited, same} the last note of that name equals the held one and nothing is modified; with
// {same, edited} the last one differs and gives a single entry.
TEST(ExternalChangesListTest, OfTwoCurrentNotesWithOneNameTheLaterIsCompared) {
    const Note same = plan();
    const Note edited = changed([](Note& n) { n.content = QStringLiteral("other"); });
    EXPECT_TRUE(VaultSync::externalChanges({same}, {edited, same}).modified.isEmpty());
    EXPECT_EQ(VaultSync::externalChanges({same}, {same, edited}).modified.size(), 1);
}

// The notes are passed as b, a to show that the result isn't sorted by name.
TEST(ExternalChangesListTest, AddedFollowTheCurrentOrder) {
    const Note a = changed([](Note& n) { n.filename = QStringLiteral("a.md"); });
    const Note b = changed([](Note& n) { n.filename = QStringLiteral("b.md"); });
    const auto changes = VaultSync::externalChanges({}, {b, a});
    ASSERT_EQ(changes.added.size(), 2);
    EXPECT_EQ(changes.added[0].filename, "b.md");
    EXPECT_EQ(changes.added[1].filename, "a.md");
}

// ---- The note a save writes over an edit made on disk ----

struct SaveMergeRow {
    const char* name;
    Change onDisk;
    Change live;
    Change expected; // applied to the last-saved note
    bool conflict;
};
void PrintTo(const SaveMergeRow& row, std::ostream* os) {
    *os << row.name;
}

class MergeForSaveTest : public ::testing::TestWithParam<SaveMergeRow> {};

// A three-way merge with the last-saved note as its base: a field the application left alone takes
// the disk's value, and one it changed keeps its own. With a saved yellow and blue on disk, a live
// yellow becomes blue, but a live pink stays pink.
TEST_P(MergeForSaveTest, TheAppsEditsWinAndTheDiskFillsIn) {
    const Note lastSaved = plan();
    const Note disk = changed(GetParam().onDisk);
    const Note live = changed(GetParam().live);
    const Note merged = VaultSync::mergeForSave(live, lastSaved, disk);
    const Note expected = changed(GetParam().expected);
    EXPECT_EQ(merged, expected);
    EXPECT_EQ(merged.tags, expected.tags);
    EXPECT_EQ(merged.modifiedAt, live.modifiedAt);
    // A conflict needs both bodies to differ from the saved one and from each other, so the same
    // text typed on both sides is none.
    EXPECT_EQ(VaultSync::bodiesConflict(live, lastSaved, disk), GetParam().conflict);
}

const Change diskBody = [](Note& n) {
    n.content = QStringLiteral("# Shopping\n- eggs #food\n");
    n.title = QStringLiteral("Shopping");
    n.tags = {QStringLiteral("food")};
};
// Leaves title and tags at their base values, so where this body wins, the disk's Shopping and
// food must not come along.
const Change typedBody = [](Note& n) { n.content = QStringLiteral("# Plan\n- milk\n- bread\n"); };

INSTANTIATE_TEST_SUITE_P(
    Rows, MergeForSaveTest,
    ::testing::Values(
        SaveMergeRow{"disk_colour_taken", [](Note& n) { n.color = NoteColor::blue; }, nothing,
                     [](Note& n) { n.color = NoteColor::blue; }, false},
        SaveMergeRow{"app_colour_kept", [](Note& n) { n.color = NoteColor::blue; },
                     [](Note& n) { n.color = NoteColor::pink; },
                     [](Note& n) { n.color = NoteColor::pink; }, false},
        SaveMergeRow{"disk_body_taken_with_its_title_and_tags_and_the_windows_move_kept", diskBody,
                     [](Note& n) {
                         n.position = NotePoint{10, 10};
                     },
                     [](Note& n) {
                         diskBody(n);
                         n.position = NotePoint{10, 10};
                     },
                     false},
        SaveMergeRow{"typed_body_wins_and_disk_attributes_still_merge",
                     [](Note& n) {
                         diskBody(n);
                         n.isPinned = true;
                     },
                     typedBody,
                     [](Note& n) {
                         typedBody(n);
                         n.isPinned = true;
                     },
                     true},
        SaveMergeRow{"both_typed_the_same_body_is_no_conflict", typedBody, typedBody, typedBody,
                     false},
        SaveMergeRow{"disk_body_differing_only_in_leading_breaks_is_no_edit",
                     [](Note& n) { n.content = QStringLiteral("\n") + n.content; }, typedBody,
                     typedBody, false},
        SaveMergeRow{"top_edge_kept_when_the_disk_made_it_taller",
                     [](Note& n) {
                         n.size = NoteSize{280, 300};
                     },
                     nothing,
                     [](Note& n) {
                         n.size = NoteSize{280, 300};
                         // y is the bottom edge and grows upwards. The top was at 500 + 200 = 700,
                         // and keeping it there with a height of 300 gives y = 700 - 300 = 400.
                         // Taking the size alone would lift the top to 800.
                         n.position = NotePoint{100, 400};
                     },
                     false},
        SaveMergeRow{
            "disk_reminder_taken",
            [](Note& n) { n.reminderDate = QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC); },
            nothing,
            [](Note& n) { n.reminderDate = QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC); },
            false},
        SaveMergeRow{"open_flag_and_file_name_stay_live",
                     [](Note& n) {
                         // Neither edit may come through from the disk, so the expected note is
                         // the unchanged base.
                         n.isOpen = false;
                         n.filename = QStringLiteral("Elsewhere.md");
                     },
                     nothing, nothing, false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(ChangesUserInfoTest, TheThreeListsTravelInTheUserInfo) {
    VaultSync::ExternalChanges changes;
    changes.modified = {{changed(typedBody), plan()}};
    changes.removed = {plan()};
    changes.added = {changed([](Note& n) { n.filename = QStringLiteral("New.md"); })};
    const QVariantMap info = VaultSync::userInfo(changes);
    // QVariantMap is a QMap and returns its keys sorted, so this list has to be alphabetical.
    EXPECT_EQ(info.keys(), (QStringList{"added", "modified", "removed"}));
    EXPECT_EQ(VaultSync::fromUserInfo(info), changes);
}

} // namespace
