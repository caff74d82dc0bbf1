/*
 * Runs the two-note tutorial's step function as a table and pins the texts it sends. A state holds
 * the step and the two note names; advance takes it with one event and returns a new state, the
 * messages to show and an optional delay for finishing. Step 0 waits for the two notes to snap
 * together, step 1 for a drag of the group, and step 2 is the end. An event that does not fit the
 * step leaves the state as it was.
 */
#include "windows/TutorialCoordinator.h"

#include <gtest/gtest.h>

namespace {

using namespace TutorialCoordinator;

struct StepRow {
    const char* name;
    int step;
    Event event;
    int newStep; // unchanged state and no messages when equal to step
};

class TutorialSteps : public ::testing::TestWithParam<StepRow> {};

// The note names must come through unchanged in each outcome, so the whole state is compared and
// not just the step.
TEST_P(TutorialSteps, AdvanceOnlyOnTheRightEvent) {
    const StepRow& row = GetParam();
    const State state{row.step, "one.md", "two.md"};
    const Output out = advance(state, row.event);
    EXPECT_EQ(out.newState, (State{row.newStep, "one.md", "two.md"}));
    if (row.newStep == row.step) {
        EXPECT_TRUE(out.messages.empty());
        EXPECT_EQ(out.finishedDelay, std::nullopt);
    } else if (row.newStep == 1) {
        // Both notes get new text, in the order first, second, whichever of them caused the step.
        EXPECT_EQ(out.messages, (std::vector<Message>{{"one.md", firstNoteAfterSnap(), 0},
                                                      {"two.md", secondNoteAfterSnap(), 0}}));
        EXPECT_EQ(out.finishedDelay, std::nullopt);
    } else {
        EXPECT_EQ(out.messages, (std::vector<Message>{{"one.md", firstNoteAfterGroupDrag(), 0},
                                                      {"two.md", secondNoteAfterGroupDrag(), 0}}));
        // Only the step to the end carries a delay; the snap before it must not start the finish.
        EXPECT_EQ(out.finishedDelay, 6.5);
    }
}

void PrintTo(const StepRow& row, std::ostream* os) {
    *os << row.name;
}

// A snap counts when both names are in the group, so a third note does no harm but one tutorial
// note with a stranger is not enough. The names are used unchanged as test names, so they must
// stay free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, TutorialSteps,
    ::testing::Values(StepRow{"bothSnappedTogether", 0, Snapped{{"one.md", "two.md"}}, 1},
                      StepRow{"aGroupWithAThirdNoteCounts", 0,
                              Snapped{{"one.md", "x.md", "two.md"}}, 1},
                      StepRow{"oneTutorialNoteWithAnotherNote", 0, Snapped{{"one.md", "x.md"}}, 0},
                      StepRow{"aGroupDragBeforeTheSnap", 0, GroupDragged{"one.md"}, 0},
                      StepRow{"snappingAgain", 1, Snapped{{"one.md", "two.md"}}, 1},
                      StepRow{"groupDragByTheFirst", 1, GroupDragged{"one.md"}, 2},
                      StepRow{"groupDragByTheSecond", 1, GroupDragged{"two.md"}, 2},
                      StepRow{"groupDragByAThirdNote", 1, GroupDragged{"x.md"}, 1},
                      StepRow{"afterTheEnd", 2, GroupDragged{"one.md"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The texts by code point: the emoji, the key symbols, the ellipsis, plain apostrophes, no
// line feed at the end.
TEST(TutorialTexts, AreTheNotesTextsExactly) {
    // The literals are UTF-32, where an emoji is one code point; fromUcs4 turns it into the
    // surrogate pair that a QString holds.
    EXPECT_EQ(firstNoteAfterSnap(),
              QString::fromUcs4(U"# Snap! \U0001F9F2\n\nFeel that? Now hold **\u2318**\n"
                                U"and drag my titlebar:\nwe travel together."));
    EXPECT_EQ(
        secondNoteAfterSnap(),
        QString::fromUcs4(U"# Linked! \U0001F517\n\nGo on, **\u2318 + drag**\neither of us."));
    EXPECT_EQ(firstNoteAfterGroupDrag(),
              QString::fromUcs4(U"# That's the trick \u2728\n\nSnap notes together,\n"
                                U"move them as one.\n\nEverything else lives in\n"
                                U"**\u2325Space**, your\nCommand Palette."));
    EXPECT_EQ(secondNoteAfterGroupDrag(),
              QString::fromUcs4(U"# See you around! \U0001F389\n\nWe'll tidy ourselves\n"
                                U"away now\u2026"));
}

} // namespace
