/*
 * Checks how a note becomes the record that the command-line tool writes: dates as UTC text in
 * whole seconds, opacity to two decimals, the window frame measured from the top of the display,
 * and the body on request. Dates and opacity are tables of rows run through one parameterized test
 * each, while the other tests build a note, change its geometry or content and look at the
 * outcome.
 */
#include "cli/NoteJSON.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Keeps the offset written in the text and does not convert it, so the +02:00 row reaches the
// formatter as a time that is not yet in UTC.
QDateTime utc(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

struct IsoRow {
    const char* name;
    QDateTime time;
    const char* text;
};

void PrintTo(const IsoRow& row, std::ostream* os) {
    *os << row.name;
}

class IsoDates : public ::testing::TestWithParam<IsoRow> {};

TEST_P(IsoDates, WritesUtcWholeSecondsWithZ) {
    EXPECT_EQ(NoteJSON::iso(GetParam().time).toStdString(), GetParam().text);
}

// Before the epoch the count is negative: -500 ms has to floor to -1 s, which is 23:59:59, while
// cutting towards zero would give midnight of 1970.
INSTANTIATE_TEST_SUITE_P(
    Rows, IsoDates,
    ::testing::Values(
        IsoRow{"fraction_dropped", utc("2026-09-20T18:40:11.900Z"), "2026-09-20T18:40:11Z"},
        IsoRow{"offset_converted_to_utc", utc("2026-09-20T20:40:11+02:00"), "2026-09-20T18:40:11Z"},
        IsoRow{"epoch", utc("1970-01-01T00:00:00Z"), "1970-01-01T00:00:00Z"},
        IsoRow{"before_the_epoch_floors_down", utc("1969-12-31T23:59:59.500Z"),
               "1969-12-31T23:59:59Z"},
        IsoRow{"leap_day", utc("2024-02-29T12:00:00Z"), "2024-02-29T12:00:00Z"},
        IsoRow{"century_without_leap_day", utc("1900-03-01T00:00:00Z"), "1900-03-01T00:00:00Z"},
        IsoRow{"end_of_a_leap_century", utc("2000-12-31T23:59:59Z"), "2000-12-31T23:59:59Z"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OpacityRow {
    const char* name;
    double stored;
    double written;
};

void PrintTo(const OpacityRow& row, std::ostream* os) {
    *os << row.name;
}

class OpacityRounding : public ::testing::TestWithParam<OpacityRow> {};

TEST_P(OpacityRounding, KeepsTwoDecimals) {
    const Note note = Note::make({.filename = "a.md", .opacity = GetParam().stored});
    // The comparison is exact, so the rounded value must be the very double that the two-decimal
    // literal stands for.
    EXPECT_EQ(NoteJSON(note, "/v/a.md", 900, false).opacity, GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Rows, OpacityRounding,
                         ::testing::Values(OpacityRow{"thirds", 0.3333, 0.33},
                                           OpacityRow{"lowest", 0.15, 0.15},
                                           OpacityRow{"default", 0.85, 0.85},
                                           OpacityRow{"half_up", 0.675, 0.68},
                                           OpacityRow{"whole", 1.0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoteJSONTest, AFrameNeedsBothPositionAndSize) {
    Note note = Note::make({.filename = "a.md"});
    note.size = NoteSize{280, 200};
    EXPECT_FALSE(NoteJSON(note, "/v/a.md", 900, false).frame);
    note.size.reset();
    note.position = NotePoint{100, 500};
    EXPECT_FALSE(NoteJSON(note, "/v/a.md", 900, false).frame);
    // The height counts by its magnitude: top is 900 - (500 + 200) = 200 and the written height is
    // 200.
    note.size = NoteSize{280, -200};
    EXPECT_EQ(NoteJSON(note, "/v/a.md", 900, false).frame, (TopDownFrame{100, 200, 280, 200}));
}

TEST(NoteJSONTest, BodyOnlyWhenAskedFor) {
    const Note note = Note::make({.filename = "a.md", .content = "text"});
    EXPECT_FALSE(NoteJSON(note, "/v/a.md", 900, false).body);
    EXPECT_EQ(NoteJSON(note, "/v/a.md", 900, true).body, "text");
}

TEST(NoteJSONTest, ANumberThatIsNotFiniteMakesTheRecordUnwritable) {
    Note note = Note::make({.filename = "a.md"});
    // JSON has no form for infinity. The size is set as well because without it there is no frame,
    // and the infinite number would not reach the encoder.
    note.position = NotePoint{std::numeric_limits<double>::infinity(), 0};
    note.size = NoteSize{280, 200};
    EXPECT_FALSE(NoteJSON(note, "/v/a.md", 900, false).toJSON().encoded());
}

} // namespace
