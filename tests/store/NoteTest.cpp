/*
 * Checks the rules of the note value: what construction corrects, what renaming keeps, which
 * fields take part in equality and hashing, and how a title is found in the body. Note::make and
 * with() apply the title and opacity rules, while assigning a field directly bypasses them, and
 * several tests rely on that difference. The equality and renaming tests start from sample() and
 * change a copy. The last test covers the identity of a vault.
 */
#include "store/Note.h"

#include "NoteModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Position, size and reminder are all set, because tests below dereference or reset them.
// Designated initializers must follow the order in which the members are declared.
Note sample() {
    return Note::make({
        .filename = QStringLiteral("Plan.md"),
        .title = QStringLiteral("Plan"),
        .content = QStringLiteral("# Plan\nsee #idea\n"),
        .createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC),
        .modifiedAt = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC),
        .tags = {QStringLiteral("idea")},
        .position = NotePoint{412, -35.5},
        .size = NoteSize{280, 200},
        .color = NoteColor::blue,
        .opacity = 0.85,
        .reminderDate = QDateTime(QDate(2026, 3, 5), QTime(8, 0), Qt::UTC),
    });
}

// Construction rules

struct TitleRow {
    const char* name;
    const char* filename;
    const char* title;
    const char* expected;
};

void PrintTo(const TitleRow& row, std::ostream* os) {
    *os << row.name;
}

class NoteTitleRuleTest : public ::testing::TestWithParam<TitleRow> {};

TEST_P(NoteTitleRuleTest, EmptyTitleComesFromTheFileName) {
    const TitleRow& row = GetParam();
    const Note note = Note::make(
        {.filename = QString::fromUtf8(row.filename), .title = QString::fromUtf8(row.title)});
    EXPECT_EQ(note.title, QString::fromUtf8(row.expected));
}

// ".md" is removed wherever it occurs, so "a.md.md" gives "a", while other dots stay. A title of
// one space is not empty and is kept, so the rule does not trim before testing.
INSTANTIATE_TEST_SUITE_P(
    Titles, NoteTitleRuleTest,
    ::testing::Values(TitleRow{"ExtensionRemoved", "Ideas.md", "", "Ideas"},
                      TitleRow{"DoubleExtensionRemovedWhole", "a.md.md", "", "a"},
                      TitleRow{"InnerMdRemovedToo", "my.md notes.md", "", "my notes"},
                      TitleRow{"OtherDotsKept", "v1.2 notes.md", "", "v1.2 notes"},
                      TitleRow{"GivenTitleKept", "Ideas.md", "Trip", "Trip"},
                      TitleRow{"BlankTitleIsNotEmpty", "Ideas.md", " ", " "}),
    [](const auto& info) { return std::string(info.param.name); });

struct OpacityRow {
    const char* name;
    double given;
    double expected;
};

void PrintTo(const OpacityRow& row, std::ostream* os) {
    *os << row.name;
}

class NoteOpacityRuleTest : public ::testing::TestWithParam<OpacityRow> {};

TEST_P(NoteOpacityRuleTest, OpacityIsClampedOnConstruction) {
    const OpacityRow& row = GetParam();
    EXPECT_EQ(Note::make({.filename = QStringLiteral("a.md"), .opacity = row.given}).opacity,
              row.expected);
}

// NaN is neither below nor above a bound, so ordinary clamping would let it through. It becomes
// 1.0, whereas minus infinity is simply too low and rises to 0.15.
INSTANTIATE_TEST_SUITE_P(Opacities, NoteOpacityRuleTest,
                         ::testing::Values(OpacityRow{"BelowMinimumRaised", 0.05, 0.15},
                                           OpacityRow{"AboveMaximumLowered", 3.0, 1.0},
                                           OpacityRow{"NaNBecomesOpaque", std::nan(""), 1.0},
                                           OpacityRow{"NegativeInfinityRaised",
                                                      -std::numeric_limits<double>::infinity(),
                                                      0.15},
                                           OpacityRow{"InRangeKept", 0.5, 0.5},
                                           OpacityRow{"BoundsKept", 0.15, 0.15}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoteWithFilename, KeepsATitleAndEveryOtherField) {
    const Note original = sample();
    const Note copy = original.with(QStringLiteral("Trip.md"));
    EXPECT_EQ(copy.filename, "Trip.md");
    EXPECT_EQ(copy.id(), "Trip.md");
    EXPECT_EQ(copy.title, "Plan");
    // Equality ignores the dates and tags, so they are checked one by one here.
    EXPECT_EQ(copy.createdAt, original.createdAt);
    EXPECT_EQ(copy.modifiedAt, original.modifiedAt);
    EXPECT_EQ(copy.tags, original.tags);
    Note renamedBack = copy.with(QStringLiteral("Plan.md"));
    // Renaming back makes the file names match again, so this single comparison covers the
    // remaining compared fields, such as position, color and reminder.
    EXPECT_EQ(renamedBack, original);
}

TEST(NoteWithFilename, DerivesAnEmptyTitleAndReclampsTheOpacity) {
    Note note = sample();
    // Direct assignment leaves the title empty. The copy must then derive it from the new file
    // name, not from the old one.
    note.title.clear();
    note.opacity = 7; // set after construction, so not yet clamped
    const Note copy = note.with(QStringLiteral("Trip.md"));
    EXPECT_EQ(copy.title, "Trip");
    EXPECT_EQ(copy.opacity, 1.0);
}

// Equality and hashing

TEST(NoteEquality, DatesAndTagsAreNotCompared) {
    const Note a = sample();
    Note b = a;
    b.createdAt = b.createdAt.addDays(-3);
    b.modifiedAt = b.modifiedAt.addSecs(5);
    b.tags = {QStringLiteral("other")};
    EXPECT_EQ(a, b);
    // Equal notes must have equal hashes, or a QSet or QHash could hold the same note twice. The
    // next line repeats this with another seed.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(qHash(a, 7), qHash(b, 7));
}

struct ChangeRow {
    const char* name;
    // A lambda without captures converts to this plain function pointer, so each row can carry its
    // own edit.
    void (*change)(Note&);
};

void PrintTo(const ChangeRow& row, std::ostream* os) {
    *os << row.name;
}

class NoteInequalityTest : public ::testing::TestWithParam<ChangeRow> {};

// Unequal values may share a hash in general, so the hash check asks for more than hashing
// requires. It is there to show that the changed field enters the hash.
TEST_P(NoteInequalityTest, ComparedFieldMakesNotesDiffer) {
    const Note a = sample();
    Note b = a;
    GetParam().change(b);
    EXPECT_FALSE(a == b);
    EXPECT_NE(qHash(a), qHash(b));
}

// Each row edits one field of the sample. The reminder, position and size edits dereference
// optionals, so they depend on sample() filling them. The opacity is assigned directly and differs
// by just 0.01, so equality has no such tolerance.
INSTANTIATE_TEST_SUITE_P(
    Fields, NoteInequalityTest,
    ::testing::Values(
        ChangeRow{"Filename", [](Note& n) { n.filename = QStringLiteral("Plan-1.md"); }},
        ChangeRow{"Title", [](Note& n) { n.title = QStringLiteral("Plans"); }},
        ChangeRow{"Content", [](Note& n) { n.content += u'x'; }},
        ChangeRow{"Pinned", [](Note& n) { n.isPinned = true; }},
        ChangeRow{"Open", [](Note& n) { n.isOpen = true; }},
        ChangeRow{"Collapsed", [](Note& n) { n.isCollapsed = true; }},
        ChangeRow{"Color", [](Note& n) { n.color = NoteColor::pink; }},
        ChangeRow{"Opacity", [](Note& n) { n.opacity = 0.86; }},
        ChangeRow{"AllSpaces", [](Note& n) { n.showOnAllSpaces = false; }},
        ChangeRow{"ReminderAbsent", [](Note& n) { n.reminderDate.reset(); }},
        ChangeRow{"ReminderMoved", [](Note& n) { n.reminderDate = n.reminderDate->addSecs(1); }},
        ChangeRow{"PositionAbsent", [](Note& n) { n.position.reset(); }},
        ChangeRow{"PositionX", [](Note& n) { n.position->x += 1; }},
        ChangeRow{"PositionY", [](Note& n) { n.position->y += 1; }},
        ChangeRow{"SizeAbsent", [](Note& n) { n.size.reset(); }},
        ChangeRow{"SizeHeight", [](Note& n) { n.size->height += 1; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing position and one at 0, 0 are different states, so the hash must reflect presence as
// well as the coordinates.
TEST(NoteEquality, AbsentPositionDiffersFromOrigin) {
    Note a = sample();
    a.position.reset();
    Note b = a;
    b.position = NotePoint{0, 0};
    EXPECT_FALSE(a == b);
    EXPECT_NE(qHash(a), qHash(b));
    a.size.reset();
    // Copying again discards the position set above, so the size is the one difference left.
    b = a;
    b.size = NoteSize{0, 0};
    EXPECT_NE(qHash(a), qHash(b));
}

// The two zeros compare equal but differ in their bits. A hash over the raw bytes would separate
// equal notes.
TEST(NoteEquality, NegativeZeroEqualsZeroAndHashesAlike) {
    Note a = sample();
    a.position = NotePoint{0.0, 12};
    Note b = a;
    b.position = NotePoint{-0.0, 12};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
}

TEST(NoteEquality, NaNOpacityEqualsNothing) {
    Note a = sample();
    a.opacity = std::nan(""); // assigned after construction
    // Even an exact copy is unequal, because the opacity is compared as a floating-point number.
    const Note b = a;
    EXPECT_FALSE(a == b);
}

TEST(NoteEquality, ReminderComparesTheInstantNotTheZone) {
    Note a = sample();
    Note b = a;
    // 08:00 UTC and 09:00 at one hour east are the same instant, so both equality and hash must
    // look past the offset.
    b.reminderDate = a.reminderDate->toOffsetFromUtc(3600);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
}

// extractHeading

struct HeadingRow {
    const char* name;
    const char* body;
    std::optional<const char*> expected;
};

void PrintTo(const HeadingRow& row, std::ostream* os) {
    *os << row.name;
}

class NoteHeadingTest : public ::testing::TestWithParam<HeadingRow> {};

TEST_P(NoteHeadingTest, FirstNonBlankLineGivesTheTitleWhenItIsAHeading) {
    const HeadingRow& row = GetParam();
    const std::optional<QString> heading = Note::extractHeading(QString::fromUtf8(row.body));
    // The expected text is dereferenced to convert it, so rows without a heading need their own
    // branch.
    if (row.expected)
        EXPECT_EQ(heading, QString::fromUtf8(*row.expected));
    else
        EXPECT_EQ(heading, std::nullopt);
}

// The first line with text decides: "Intro" ends the search even though a heading follows. A line
// of hashes with nothing after them is passed over, so "#\n# Real" gives "Real". No space is
// needed after the hash, and leading hashes are removed while inner ones stay, as in "C# notes".
INSTANTIATE_TEST_SUITE_P(
    Headings, NoteHeadingTest,
    ::testing::Values(HeadingRow{"IndentedAfterBlankLines", "\n\n  ## Plan\nmore", "Plan"},
                      HeadingRow{"FirstLineNotAHeading", "Intro\n# Title", std::nullopt},
                      HeadingRow{"LoneHashSkipped", "#\n# Real", "Real"},
                      HeadingRow{"NoSpaceNeeded", "#tag line", "tag line"},
                      HeadingRow{"LevelIgnored", "### Plan", "Plan"},
                      HeadingRow{"OnlyBlankLines", "\n \n\t\n", std::nullopt},
                      HeadingRow{"EmptyBody", "", std::nullopt},
                      HeadingRow{"TabBeforeHash", "\t# Tabbed", "Tabbed"},
                      HeadingRow{"TrailingSpacesTrimmed", "#  Plan \t\nx", "Plan"},
                      HeadingRow{"CrLfLines", "\r\n\r\n# Windows\r\nbody", "Windows"},
                      HeadingRow{"LineSeparatorEndsLine", "# One\u2028Two", "One"},
                      HeadingRow{"InnerHashesKept", "# C# notes", "C# notes"}),
    [](const auto& info) { return std::string(info.param.name); });

// Vault

TEST(VaultTest, NamesTheFolderWithAFreshIdEachTime) {
    // One path ends in a slash and the other does not. The slash is removed from the stored path,
    // and the name is still the last folder.
    const Vault a = Vault::forFolder(QStringLiteral("/home/u/Documents/Pinwhistle/"));
    const Vault b = Vault::forFolder(QStringLiteral("/home/u/Documents/Pinwhistle"));
    EXPECT_EQ(a.name, "Pinwhistle");
    EXPECT_EQ(a.path, "/home/u/Documents/Pinwhistle");
    EXPECT_FALSE(a.id.isNull());
    EXPECT_NE(a.id, b.id);
    // Both vaults have the same name and path, so it is the fresh id that makes them differ.
    EXPECT_FALSE(a == b);
    Vault c = b;
    EXPECT_EQ(c, b);
    EXPECT_EQ(qHash(c), qHash(b));
    // The copy keeps its id, so this shows that equality looks at the path too.
    c.path = QStringLiteral("/elsewhere/Pinwhistle");
    EXPECT_FALSE(c == b);
}

} // namespace
