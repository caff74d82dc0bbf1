/*
 * Covers the step that turns parsed options into a change request, before a file is touched. The
 * options, the current note and the main display's height go in; out comes a request whose fields
 * stay empty unless asked for, or the first usage error. Positions are given from the top and
 * stored from the bottom, so the height enters the conversion. Further tests cover the heading
 * rewrite and the comparison of a request with the note as it ended up.
 */
#include "cli/CLIChangeRequest.h"
#include "cli/CLICommands.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

constexpr double mainHeight = 900;

// Puts a verb in front as on a real command line; the flag list tells the parser which options
// take no value.
CLIArguments words(QStringList list) {
    list.prepend(QStringLiteral("set"));
    return CLIArguments(list, CLICommands::booleanFlags());
}

Note sized(double width, double height) {
    Note note = Note::make({.filename = QStringLiteral("n.md"), .title = QStringLiteral("n")});
    note.size = NoteSize{width, height};
    return note;
}

struct RefusedCase {
    // Also the suffix of the generated test name, so it must be unique in the table and hold just
    // letters, digits or underscores.
    const char* name;
    QStringList options;
    const char* message;
};

// gtest finds this printer by argument-dependent lookup, so it must stay in the namespace of the
// type.
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedRequests : public ::testing::TestWithParam<RefusedCase> {};

// Rows with two bad options fix the order of the checks: colour, then --at, then --size, then
// --opacity.
TEST_P(RefusedRequests, FailWithTheFirstFaultsMessage) {
    const RefusedCase& c = GetParam();
    const CLIResult<NoteRequest> r =
        CLIMutations::request(words(c.options), Note::make({}), mainHeight);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, CLIError::Kind::usage);
    EXPECT_EQ(r.error().message, QString::fromUtf8(c.message));
}

const char* const atMessage = "--at expects two numbers, e.g. --at 40,60";
const char* const sizeMessage = "--size expects two numbers, e.g. --size 40,60";
const char* const minimumMessage = "--size: minimum is 150,100";
const char* const opacityMessage = "--opacity: a number from 0.15 to 1.0";

// The range check also covers the converted corner: 40,-99500 gives 900 + 99500 - 200 = 100200 for
// the bottom edge and is refused. 1e400 does not fit a double, and inf and nan are refused like
// text that is no number.
INSTANTIATE_TEST_SUITE_P(
    CLIMutations, RefusedRequests,
    ::testing::Values(
        RefusedCase{"capitalColour",
                    {"--color", "Blue"},
                    "unknown color \"Blue\"; one of yellow, pink, blue, green, purple, orange, "
                    "white, black"},
        RefusedCase{"colourBeforeGeometry",
                    {"--color", "teal", "--at", "1"},
                    "unknown color \"teal\"; one of yellow, pink, blue, green, purple, orange, "
                    "white, black"},
        RefusedCase{"oneNumber", {"--at", "40"}, atMessage},
        RefusedCase{"threeNumbers", {"--at", "1,2,3"}, atMessage},
        RefusedCase{"atBeforeSize", {"--at", "1", "--size", "1"}, atMessage},
        RefusedCase{"infiniteX", {"--at", "inf,60"}, atMessage},
        RefusedCase{"notANumberTop", {"--at", "40,nan"}, atMessage},
        RefusedCase{"xBeyondTheLimit", {"--at", "200000,60"}, atMessage},
        RefusedCase{"overflowingTop", {"--at", "40,1e400"}, atMessage},
        RefusedCase{"cornerBeyondTheLimit", {"--at", "40,-99500"}, atMessage},
        RefusedCase{"sizeOfOne", {"--size", "300"}, sizeMessage},
        RefusedCase{"infiniteWidth", {"--size", "inf,200"}, sizeMessage},
        RefusedCase{"hugeHeight", {"--size", "300,100001"}, sizeMessage},
        RefusedCase{"narrow", {"--size", "149.5,100"}, minimumMessage},
        RefusedCase{"low", {"--size", "150,99"}, minimumMessage},
        RefusedCase{"sizeBeforeOpacity", {"--size", "10,10", "--opacity", "7"}, minimumMessage},
        RefusedCase{"opacityTooLow", {"--opacity", "0.1"}, opacityMessage},
        RefusedCase{"opacityTooHigh", {"--opacity", "1.01"}, opacityMessage},
        RefusedCase{"opacityNoNumber", {"--opacity", "much"}, opacityMessage},
        RefusedCase{"opacityNotANumber", {"--opacity", "nan"}, opacityMessage}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChangeRequest, AtAloneOnASizelessNoteGivesTheDefaultFrameFromTheTop) {
    const CLIResult<NoteRequest> r = CLIMutations::request(
        words({QStringLiteral("--at"), QStringLiteral("40,60")}), Note::make({}), mainHeight);
    ASSERT_TRUE(r.ok());
    // The top 60 and the default height 200 give the bottom edge 900 - 60 - 200 = 640.
    EXPECT_EQ(r->frame, QRectF(40, 900 - 60 - 200, 300, 200));
    EXPECT_FALSE(r->size);
}

TEST(ChangeRequest, AtKeepsTheStoredSizeAndRefusesOneBelowTheMinimum) {
    const CLIArguments at = words({QStringLiteral("--at"), QStringLiteral("40,60")});
    // A stored height of 250 moves the bottom edge to 900 - 60 - 250 = 590.
    EXPECT_EQ(CLIMutations::request(at, sized(400, 250), mainHeight)->frame,
              QRectF(40, 590, 400, 250));
    const CLIResult<NoteRequest> small = CLIMutations::request(at, sized(120, 80), mainHeight);
    ASSERT_FALSE(small.ok());
    // The stored 120 by 80 is below 150 by 100, so the error names --size although just --at was
    // given.
    EXPECT_EQ(small.error().message, QString::fromUtf8(minimumMessage));
}

// `--at` alone takes the size the note's record shows, never a size the user did not give.
TEST(ChangeRequest, AtAloneTakesTheStoredSizeAsTheRecordShowsIt) {
    const CLIArguments at = words({QStringLiteral("--at"), QStringLiteral("10,10")});
    const struct {
        double width, height, expectedWidth, expectedHeight;
    } rows[] = {
        {-300, 200, 300, 200},  // a negative width counts by its magnitude
        {-300, -200, 300, 200}, // both negative
        {0, 200, 300, 200},     // a side of zero: the default frame
        {400, 0, 300, 200},
    };
    // Both zero rows fall back to 300 by 200 as a whole: the stored 400 of the last row is dropped
    // along with the zero height.
    for (const auto& row : rows) {
        const CLIResult<NoteRequest> r =
            CLIMutations::request(at, sized(row.width, row.height), mainHeight);
        ASSERT_TRUE(r.ok()) << row.width << "x" << row.height << ": "
                            << r.error().message.toStdString();
        EXPECT_EQ(r->frame,
                  QRectF(10, 900 - 10 - row.expectedHeight, row.expectedWidth, row.expectedHeight))
            << row.width << "x" << row.height;
    }
}

TEST(ChangeRequest, NumberPairsPassOverEmptyAndForeignPieces) {
    // Pieces that are no number are dropped before counting, and blanks around a number are
    // ignored, so each text leaves exactly 40 and 60.
    for (const char* text : {"40,,60", "40,x,60", " 40 ,\t60"}) {
        const auto read = CLIMutations::pair(QString::fromUtf8(text), QStringLiteral("at"));
        ASSERT_TRUE(read.ok()) << text;
        EXPECT_EQ(*read, std::pair(40.0, 60.0)) << text;
    }
    EXPECT_EQ(*CLIMutations::pair(QStringLiteral("-12,0.5"), QStringLiteral("at")),
              std::pair(-12.0, 0.5));
}

TEST(ChangeRequest, SizeAloneLeavesThePositionAndTheLimitsAreIncluded) {
    const CLIResult<NoteRequest> r =
        CLIMutations::request(words({QStringLiteral("--size"), QStringLiteral("150,100"),
                                     QStringLiteral("--opacity"), QStringLiteral("0.15")}),
                              Note::make({}), mainHeight);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->size, QSizeF(150, 100));
    EXPECT_FALSE(r->frame);
    EXPECT_EQ(r->opacity, 0.15);
}

TEST(ChangeRequest, TheLaterOfTwoOppositeFlagsWinsAndNoFormsRequestNothing) {
    const CLIResult<NoteRequest> both = CLIMutations::request(
        words({"--collapse", "--expand", "--all-spaces", "--this-space", "--no-pin"}),
        Note::make({}), mainHeight);
    // Comparing with false needs a value: an empty optional is unequal to false, so this proves
    // that the flag was asked for.
    EXPECT_EQ(both->collapsed, false);
    EXPECT_EQ(both->allSpaces, false);
    EXPECT_EQ(both->pinned, false);
    const CLIResult<NoteRequest> none = CLIMutations::request(
        words({"--no-collapse", "--no-expand", "--no-all-spaces", "--pin=yes"}), Note::make({}),
        mainHeight);
    // Here the optional itself is tested, so the field must be empty, not merely false. A value on
    // a flag, as in --pin=yes, asks for nothing either.
    EXPECT_FALSE(none->collapsed);
    EXPECT_FALSE(none->allSpaces);
    EXPECT_FALSE(none->pinned);
}

TEST(ChangeRequest, ATitleWithLineBreaksBecomesOneLine) {
    const CLIResult<NoteRequest> r = CLIMutations::request(
        words({QStringLiteral("--title"),
               QStringLiteral("Shop\n---\nopen: true\r\nnow\u2028later\u0085end")}),
        Note::make({}), mainHeight);
    // The carriage return and the line feed each leave a space, hence the two before "now"; the
    // Unicode line separator and the next-line character become spaces too.
    EXPECT_EQ(r->title, QStringLiteral("Shop --- open: true  now later end"));
}

struct HeadingCase {
    const char* name;
    const char* body;
    const char* result;
};

void PrintTo(const HeadingCase& c, std::ostream* os) {
    *os << c.name;
}

class Headings : public ::testing::TestWithParam<HeadingCase> {};

// A first non-blank line that starts with one hash and a space is replaced, keeping the blank
// lines before it. For other bodies the heading and a blank line go in front of the unchanged
// text.
TEST_P(Headings, SetTheFirstLineOrPutOneInFront) {
    EXPECT_EQ(CLIMutations::withHeading(QStringLiteral("Shop"), QString::fromUtf8(GetParam().body)),
              QString::fromUtf8(GetParam().result));
}

INSTANTIATE_TEST_SUITE_P(
    CLIMutations, Headings,
    ::testing::Values(HeadingCase{"plainLines", "Milk\nEggs", "# Shop\n\nMilk\nEggs"},
                      HeadingCase{"headingAfterBlankLines", "\n  \n# Old\nMilk",
                                  "\n  \n# Shop\nMilk"},
                      HeadingCase{"secondLevel", "## Old", "# Shop\n\n## Old"},
                      HeadingCase{"hashWithoutSpace", "#Old", "# Shop\n\n#Old"},
                      HeadingCase{"empty", "", "# Shop\n\n"},
                      HeadingCase{"onlyBlanks", " \n", "# Shop\n\n \n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChangeRequest, TakenComparesEachRequestedFieldWithinItsTolerance) {
    NoteRequest asked;
    asked.frame = QRectF(40, 640, 300, 200);
    asked.opacity = 0.5;
    asked.open = true;
    asked.reminder = QDateTime::fromSecsSinceEpoch(1000);
    Note final = Note::make({});
    // The final values are off by at most 0.4 in the frame, 0.004 in the opacity and 999 ms in the
    // reminder, so these count as taken; open differs and does not.
    final.position = NotePoint{40.4, 639.6};
    final.size = NoteSize{300, 200.4};
    final.opacity = 0.504;
    final.isOpen = false;
    final.reminderDate = QDateTime::fromMSecsSinceEpoch(1000999);
    const std::map<std::string, bool> expected{
        {"frame", true}, {"opacity", true}, {"open", false}, {"reminder", true}};
    EXPECT_EQ(CLIMutations::taken(asked, final), expected);

    // Without a size the note has no frame, so a requested frame cannot count as taken.
    final.size.reset();
    final.reminderDate.reset();
    // The request is an optional inside an optional: this sets the outer one with no date inside,
    // which asks to clear the reminder, while an unset outer one asks for nothing.
    asked.reminder = std::optional<QDateTime>();
    EXPECT_EQ(CLIMutations::taken(asked, final).at("frame"), false);
    EXPECT_EQ(CLIMutations::taken(asked, final).at("reminder"), true);
    EXPECT_TRUE(CLIMutations::taken(NoteRequest{}, final).empty());
}

} // namespace
