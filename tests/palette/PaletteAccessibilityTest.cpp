/*
 * Checks the texts a screen reader is given for palette rows. A shortcut's glyphs are turned into
 * words first, and the label of a command row then adds those words after the command's name. The
 * label of a body search row joins the note's title, the line number and the trimmed line.
 */
#include "palette/PaletteAccessibility.h"

#include <gtest/gtest.h>

namespace {

struct SpokenCase {
    const char* shortcut;
    const char* spoken;
};

class SpokenShortcut : public ::testing::TestWithParam<SpokenCase> {};

// Each known glyph becomes its word, a run of other characters stays whole, and the parts are
// joined by one blank. In "⌘ ⌥" the blank is itself a run, so three blanks stand between the
// words. A glyph with a combining accent is a different character and stays as it is.
TEST_P(SpokenShortcut, GlyphsBecomeWordsAndOtherRunsStay) {
    EXPECT_EQ(PaletteAccessibility::spokenShortcut(QString::fromUtf8(GetParam().shortcut)),
              QString::fromUtf8(GetParam().spoken));
}

INSTANTIATE_TEST_SUITE_P(
    Palette, SpokenShortcut,
    ::testing::Values(SpokenCase{"⌃⌥N", "Control Option N"}, SpokenCase{"⇧⌘F", "Shift Command F"},
                      SpokenCase{"⌘,", "Command ,"}, SpokenCase{"⌥Space", "Option Space"},
                      SpokenCase{"⌃⇧Z", "Control Shift Z"}, SpokenCase{"⌘⌫", "Command Delete"},
                      SpokenCase{"⇥", "Tab"}, SpokenCase{"F12", "F12"}, SpokenCase{"", ""},
                      SpokenCase{"⌘ ⌥", "Command   Option"},
                      SpokenCase{"⌘ab⌥", "Command ab Option"},
                      SpokenCase{"⇪⌦↩⎋⇤", "Caps Lock Forward Delete Return Escape Back Tab"},
                      SpokenCase{"↑↓←→", "Up Arrow Down Arrow Left Arrow Right Arrow"},
                      SpokenCase{"⌘\u0301", "⌘\u0301"}));

TEST(PaletteAccessibility, CommandRowLabel) {
    EXPECT_EQ(PaletteAccessibility::commandRowLabel("Tidy Up", QStringLiteral("⌃⇧1")),
              QStringLiteral("Tidy Up, Control Shift 1"));
    // A missing shortcut and an empty one both give the bare name, with no trailing comma.
    EXPECT_EQ(PaletteAccessibility::commandRowLabel("Tidy Up", std::nullopt), "Tidy Up");
    EXPECT_EQ(PaletteAccessibility::commandRowLabel("Tidy Up", QString()), "Tidy Up");
}

TEST(PaletteAccessibility, GrepRowLabelTrimsTheLinesOuterBlanks) {
    // Only the outer blanks go, the no-break space among them; the double blank inside stays. A
    // line of nothing but blanks leaves the label ending in a comma and a blank.
    EXPECT_EQ(PaletteAccessibility::grepRowLabel("Groceries", 3, "\t  buy  milk \u00A0"),
              QStringLiteral("Groceries, line 3, buy  milk"));
    EXPECT_EQ(PaletteAccessibility::grepRowLabel("Groceries", 12, " \t "),
              QStringLiteral("Groceries, line 12, "));
    EXPECT_EQ(PaletteAccessibility::grepRowLabel("G", 1, "milk\r"),
              QStringLiteral("G, line 1, milk\r"))
        << "a line break is no blank";
}

} // namespace
