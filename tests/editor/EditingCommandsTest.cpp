/*
 * Drives the editing commands of the markdown view, by key events or direct calls, and checks the
 * text, the selection, the binding and the undo stack afterwards. The main table writes its texts
 * with the selection marked inside them: parse splits a marked text into plain text and range, the
 * parameterised test opens and selects it, runs the row, and mark puts the resulting selection
 * back for one string comparison. What leaves the view through the binding shows up in the
 * fixture's bound text and write count. Smaller tests cover undo grouping, read-only views, large
 * texts and the delete shortcut, and a second table checks the font size keys against the stored
 * setting and its notification.
 */
#include "EditorTestPrinting.h"
#include "EditorTestSupport.h"

#include "store/AppSettings.h"

#include <QTest>

#include <functional>
#include <string>

namespace {

// A text with its selection written in: «selected» or ‸ for a caret.
struct Marked {
    QString text;
    TextRange selection;
};

// Marks are left out of the result, so positions count only kept UTF-16 units: "a «**» b" gives
// the text "a ** b" and the selection {2, 2}.
Marked parse(const QString& marked) {
    Marked result;
    // The opening mark must come before the closing one; without it the range would start at -1.
    qsizetype anchor = -1;
    for (QChar c : marked) {
        if (c == u'«') {
            anchor = result.text.size();
        } else if (c == u'»') {
            result.selection = {anchor, result.text.size() - anchor};
        } else if (c == u'‸') {
            // A caret is a range of length zero at the number of units kept so far, so "- buy‸
            // milk" gives {5, 0}.
            result.selection = {result.text.size(), 0};
        } else {
            result.text += c;
        }
    }
    return result;
}

// Reverses parse, so a row's expected text can be compared with its marks still in it and a
// failure shows text and selection together.
QString mark(const QString& text, TextRange selection) {
    QString out = text;
    if (selection.length == 0) {
        out.insert(selection.location, u'‸');
    } else {
        // The closing mark goes in first because an insertion at the start would move the end by
        // one. For {2, 2} in "a ** b" the marks go in at 4 and then at 2.
        out.insert(selection.end(), u'»');
        out.insert(selection.location, u'«');
    }
    return out;
}

using Command = std::function<void(MarkdownTextView&)>;

// Either key with modifiers or command drives the row; when command is set, the key and modifiers
// are ignored. The texts are null-terminated UTF-16, as QString::fromUtf16 expects without a
// length.
struct CommandRow {
    const char* name;
    const char16_t* before;
    const char16_t* after;
    int key = 0; // or a command
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // An empty function converts to false, which is how the test tells a key row from a command
    // row.
    Command command = {};
};

// GoogleTest finds this overload through the argument's type and prints the name in a failure
// instead of the bytes of the struct.
void PrintTo(const CommandRow& row, std::ostream* os) {
    *os << row.name;
}

constexpr auto ctrl = Qt::ControlModifier;
constexpr auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// These functions must stay above the table: objects at namespace scope in one source file are
// initialised in the order of their definition, and the rows copy them.
Command heading = [](MarkdownTextView& v) { v.cycleHeading(); };
Command comment = [](MarkdownTextView& v) { v.toggleCommentInSelection(); };
Command indentCode = [](MarkdownTextView& v) { v.indentSelectionInCodeBlock(); };
Command outdentCode = [](MarkdownTextView& v) { v.outdentSelectionInCodeBlock(); };
// The location counts units of the text without its marks. In "  - [ ] x" 4 is the opening bracket
// and 8 is the x. It is captured by value because the returned function outlives this call.
Command checkboxAt(qsizetype location) {
    return [location](MarkdownTextView& v) { v.toggleCheckbox(location); };
}

// One row per case: the text and selection before and after, through the key (or command) as
// a user gives it. A row that changes the text is one undo step and one binding write.
const CommandRow rows[] = {
    // Wrapping
    {"bold_wraps_a_selected_word", u"«bold»", u"**«bold»**", Qt::Key_B, ctrl},
    {"bold_again_takes_the_outside_delimiters", u"**«bold»**", u"«bold»", Qt::Key_B, ctrl},
    {"bold_on_a_selection_with_its_delimiters", u"«**bold**»", u"«bold»", Qt::Key_B, ctrl},
    {"italic_on_two_stars_wraps_them", u"a «**» b", u"a *«**»* b", Qt::Key_I, ctrl},
    {"italic_on_a_word", u"an «idea»", u"an *«idea»*", Qt::Key_I, ctrl},
    {"strikethrough", u"«gone»", u"~~«gone»~~", Qt::Key_X, ctrlShift},
    {"code_on_a_word", u"run «ls» now", u"run `«ls»` now", Qt::Key_E, ctrl},
    {"code_on_two_lines_makes_a_fence", u"«one\ntwo»", u"```\n«one\ntwo»\n```", Qt::Key_E, ctrl},
    {"bold_on_two_lines_wraps_each", u"«a\n  b»", u"«**a**\n**  b**»", Qt::Key_B, ctrl},
    {"bold_on_two_wrapped_lines_unwraps_each_and_trims", u"«**a**\n  **b**  \n\nc»",
     u"«a\nb\n\n**c**»", Qt::Key_B, ctrl},
    {"bold_at_a_caret_in_a_list_item", u"- buy‸ milk", u"- **«buy milk»**", Qt::Key_B, ctrl},
    {"bold_at_a_caret_takes_the_delimiters_away", u"- **bu‸y**", u"- «buy»", Qt::Key_B, ctrl},
    {"bold_on_an_empty_line", u"a\n‸", u"a\n**‸**", Qt::Key_B, ctrl},
    {"bold_on_a_marker_alone", u"- ‸", u"- **‸**", Qt::Key_B, ctrl},
    {"bold_keeps_crlf_line_ends", u"«a\r\nb»", u"«**a**\r\n**b**»", Qt::Key_B, ctrl},
    // Before the selection there is room for one star only: the text before is not read, so
    // the selection is wrapped, never a range past the end replaced.
    {"bold_near_the_start_does_not_read_past_it", u"*«*b»**", u"***«*b»****", Qt::Key_B, ctrl},
    // Links
    {"link_at_a_caret", u"see ‸", u"see [«link text»](url)", Qt::Key_K, ctrl},
    {"link_around_a_selection", u"«site»", u"[site](«url»)", Qt::Key_K, ctrl},
    // Lists and tasks
    {"list_replaces_other_markers", u"«* a\n+ b\n# c\n- [x] d»", u"«- a\n- b\n- c\nd»", Qt::Key_L,
     ctrl},
    {"list_on_a_bullet_takes_it_off", u"- a‸", u"«a»", Qt::Key_L, ctrl},
    {"list_keeps_indentation", u"  quote‸", u"«  - quote»", Qt::Key_L, ctrl},
    {"task_reopens_a_done_task", u"- [x] d‸", u"«- [ ] d»", Qt::Key_T, ctrl},
    {"task_on_a_bullet", u"- a‸", u"«- [ ] a»", Qt::Key_T, ctrl},
    {"task_on_an_open_task_takes_it_off", u"- [ ] a‸", u"«a»", Qt::Key_T, ctrl},
    {"list_leaves_a_marker_alone_line", u"«- \nb»", u"«- \n- b»", Qt::Key_L, ctrl},
    {"list_on_a_numbered_item", u"1. one‸", u"«- one»", Qt::Key_L, ctrl},
    // Headings
    {"heading_on_plain_text", u"x‸", u"«# x»", 0, {}, heading},
    {"heading_after_the_third_level_is_plain", u"### x‸", u"«x»", 0, {}, heading},
    {"heading_from_the_fourth_level_starts_over", u"#### x‸", u"«# x»", 0, {}, heading},
    {"heading_replaces_a_list_marker", u"- item‸", u"«# item»", 0, {}, heading},
    {"heading_steps_every_line", u"«# a\n## b\n\nc»", u"«## a\n### b\n\n# c»", 0, {}, heading},
    // Continued lists
    {"return_after_a_numbered_item", u"3. milk‸", u"3. milk\n4. ‸", Qt::Key_Return},
    {"return_after_item_nine", u"9. x‸", u"9. x\n10. ‸", Qt::Key_Return},
    {"return_after_a_parenthesis_number", u"3) x‸", u"3) x\n4) ‸", Qt::Key_Return},
    {"return_after_a_done_task", u"- [x] done‸", u"- [x] done\n- [ ] ‸", Qt::Key_Return},
    {"return_keeps_the_indentation", u"  - nested‸", u"  - nested\n  - ‸", Qt::Key_Return},
    {"return_continues_a_quote", u"> quote‸", u"> quote\n> ‸", Qt::Key_Return},
    {"return_moves_the_rest_into_the_new_item", u"- ab‸cd", u"- ab\n- ‸cd", Qt::Key_Return},
    {"return_on_an_empty_item_ends_the_list", u"- a\n- ‸\nnext", u"- a\n‸\nnext", Qt::Key_Return},
    {"return_at_a_line_start_is_a_line_break", u"a\n‸- item", u"a\n\n‸- item", Qt::Key_Return},
    {"return_on_plain_text_is_a_line_break", u"plain‸", u"plain\n‸", Qt::Key_Return},
    {"return_on_a_heading_is_a_line_break", u"# title‸", u"# title\n‸", Qt::Key_Return},
    {"shift_return_is_a_line_break_not_a_separator", u"- item‸", u"- item\n‸", Qt::Key_Return,
     Qt::ShiftModifier},
    // Indentation
    {"tab_indents_a_list_line", u"- it‸em", u"    - it‸em", Qt::Key_Tab},
    {"shift_tab_takes_a_tab_away", u"\t- item‸", u"- item‸", Qt::Key_Backtab, Qt::ShiftModifier},
    {"shift_tab_takes_two_spaces_away", u"  - item‸", u"- item‸", Qt::Key_Backtab,
     Qt::ShiftModifier},
    {"shift_tab_takes_at_most_four_spaces", u"      - item‸", u"  - item‸", Qt::Key_Backtab,
     Qt::ShiftModifier},
    {"tab_with_a_selection_indents_every_list_line", u"«- a\nplain\n1. b»",
     u"«    - a\nplain\n    1. b»", Qt::Key_Tab},
    {"tab_indents_with_any_modifier", u"- x‸", u"    - x‸", Qt::Key_Tab, Qt::AltModifier},
    {"tab_on_a_paragraph_inserts_a_tab", u"para‸", u"para\t‸", Qt::Key_Tab},
    {"shift_tab_with_nothing_to_outdent_changes_nothing", u"- item‸", u"- item‸", Qt::Key_Backtab,
     Qt::ShiftModifier},
    // Code blocks
    {"comment_changes_only_code_lines",
     u"«```python\nx = 1»\ny\n```",
     u"```python\n«# x = 1\n»y\n```",
     0,
     {},
     comment},
    {"comment_takes_comments_away",
     u"```js\n«// a\n// b\n»```",
     u"```js\n«a\nb\n»```",
     0,
     {},
     comment},
    {"indent_code", u"```\n‸a\n```", u"```\n«  a\n»```", 0, {}, indentCode},
    {"outdent_code", u"```\n\t‸a\n```", u"```\n«a\n»```", 0, {}, outdentCode},
    {"a_fence_line_alone_changes_nothing", u"```‸\na\n```", u"```‸\na\n```", 0, {}, comment},
    {"comment_outside_a_block_changes_nothing", u"x‸ = 1", u"x‸ = 1", 0, {}, comment},
    // Checkboxes, clicked at a character
    {"click_on_the_bracket_checks", u"  - [ ] x‸", u"  - [x] x‸", 0, {}, checkboxAt(4)},
    {"click_in_the_indentation_checks", u"  - [ ] x‸", u"  - [x] x‸", 0, {}, checkboxAt(0)},
    {"click_on_a_capital_x_unchecks", u"- [X] y‸", u"- [ ] y‸", 0, {}, checkboxAt(3)},
    {"click_after_the_marker_does_nothing", u"  - [ ] x‸", u"  - [ ] x‸", 0, {}, checkboxAt(8)},
    {"click_in_fenced_code_does_nothing",
     u"```\n- [ ] a\n```‸",
     u"```\n- [ ] a\n```‸",
     0,
     {},
     checkboxAt(6)},
    // Modifiers compare exactly: with Alt, Super or Shift held a row is an ordinary key, which
    // the base class types as the letter the event carries (as it does for AltGr).
    {"ctrl_alt_b_is_ordinary", u"«bold»", u"b‸", Qt::Key_B, ctrl | Qt::AltModifier},
    {"ctrl_super_b_is_ordinary", u"«bold»", u"b‸", Qt::Key_B, ctrl | Qt::MetaModifier},
    {"ctrl_shift_b_is_ordinary", u"«bold»", u"«bold»", Qt::Key_B, ctrlShift},
    {"ctrl_alt_shift_x_is_ordinary", u"«gone»", u"x‸", Qt::Key_X, ctrlShift | Qt::AltModifier},
    {"ctrl_shift_k_is_ordinary", u"‸", u"‸", Qt::Key_K, ctrlShift},
    {"alt_return_does_not_continue_the_list", u"- item‸", u"- item‸", Qt::Key_Return,
     Qt::AltModifier},
};

// GoogleTest builds a new fixture object for each row, so the write count starts at zero every
// time.
class EditingCommandTest : public EditorFixture,
                           public ::testing::WithParamInterface<CommandRow> {};

// Rows that only move the selection, or do nothing, go through the same checks as rows that edit;
// the expected counts follow from whether the two plain texts differ.
TEST_P(EditingCommandTest, ChangesTheTextAndSelectionAsOneUndoStepAndOneBindingWrite) {
    const CommandRow& row = GetParam();
    const Marked before = parse(QString::fromUtf16(row.before));
    const Marked after = parse(QString::fromUtf16(row.after));
    open(before.text);
    view()->setSelectedRange(before.selection);
    // Taken after opening and selecting, so the difference below counts only what the row itself
    // adds to the undo stack.
    const int steps = view()->undoHistory().undoCount();

    // Command rows call the view directly and so don't depend on a key binding; key rows pass
    // through the view's real key handling.
    if (row.command)
        row.command(*view());
    else
        QTest::keyClick(view(), Qt::Key(row.key), row.modifiers);

    EXPECT_EQ(mark(view()->text(), view()->selectedRange()), QString::fromUtf16(row.after));
    // The binding carries plain text, so it is compared with the parsed text and not with the
    // marked one.
    EXPECT_EQ(bound, after.text);
    // A selection change alone isn't an edit. A row with equal texts must leave both counts at
    // zero, even though its key or command was handled.
    const bool changed = after.text != before.text;
    EXPECT_EQ(writes, changed ? 1 : 0);
    EXPECT_EQ(view()->undoHistory().undoCount() - steps, changed ? 1 : 0);
    // One undo must bring back the whole text, also where a command touched several lines, and
    // must send the old text out through the binding. The selection after the undo isn't compared.
    if (changed) {
        view()->undo();
        EXPECT_EQ(view()->text(), before.text);
        EXPECT_EQ(bound, before.text);
    }
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Commands, EditingCommandTest, ::testing::ValuesIn(rows),
                         [](const auto& i) { return std::string(i.param.name); });

// Fixture for the cases that take no row; its name differs from the parameterised class by a
// single letter.
class EditingCommandsTest : public EditorFixture {};

// Undo is walked back step by step: first the c goes, then the bold, then both typed letters
// together. Typing before and after the command therefore forms steps of its own.
TEST_F(EditingCommandsTest, ACommandIsNeverMergedWithTheTypingAroundIt) {
    open(QString());
    QTest::keyClicks(view(), QStringLiteral("ab"));
    QTest::keyClick(view(), Qt::Key_B, ctrl); // "**ab**", "ab" selected
    // "**ab**" has six units, so 6 puts the caret behind the closing stars. Without this, the c
    // would replace the selected "ab".
    view()->setSelectedRange({6, 0});
    QTest::keyClicks(view(), QStringLiteral("c"));
    ASSERT_EQ(view()->text(), u"**ab**c");
    // Writes and undo steps are counted differently: a, b, the bold command and c make four
    // writes, but a and b share one undo step.
    EXPECT_EQ(writes, 4);
    view()->undo();
    EXPECT_EQ(view()->text(), u"**ab**");
    view()->undo();
    EXPECT_EQ(view()->text(), u"ab");
    view()->undo();
    EXPECT_EQ(view()->text(), u"");
}

// The b typed right after the toggle must not join its step: one undo removes the letter and
// leaves the box checked.
TEST_F(EditingCommandsTest, AToggledCheckboxIsAStepOfItsOwnBeforeTyping) {
    open(QStringLiteral("- [ ] a"));
    ASSERT_TRUE(view()->toggleCheckbox(2));
    QTest::keyClicks(view(), QStringLiteral("b"));
    ASSERT_EQ(view()->text(), u"- [x] ab");
    view()->undo();
    EXPECT_EQ(view()->text(), u"- [x] a");
}

// Covers both ways in: the shortcuts must leave the text alone, and the direct calls must also
// report with false that they did nothing.
TEST_F(EditingCommandsTest, AReadOnlyViewRefusesEveryCommand) {
    open(QStringLiteral("- [ ] task"));
    view()->setReadOnly(true);
    // Selects "task", which starts at 6 after "- [ ] ", so that bold would have something to wrap
    // in an editable view.
    view()->setSelectedRange({6, 4});
    QTest::keyClick(view(), Qt::Key_B, ctrl);
    QTest::keyClick(view(), Qt::Key_L, ctrl);
    EXPECT_FALSE(view()->toggleCheckbox(2));
    EXPECT_FALSE(view()->handleAutoList());
    EXPECT_FALSE(view()->indentSelectedLines(false));
    EXPECT_EQ(view()->text(), u"- [ ] task");
    EXPECT_EQ(writes, 0);
}

// The same offset toggles the box in a short text, so here only the length can make the call fail.
TEST_F(EditingCommandsTest, NoCheckboxIsToggledInATextAboveTheStylingLimit) {
    QString text = QStringLiteral("- [ ] a\n");
    while (text.size() <= 200000)
        text += QStringLiteral("a line of plain text\n");
    open(text);
    EXPECT_FALSE(view()->toggleCheckbox(2));
    EXPECT_EQ(view()->text(), text);
}

// The first press comes before a callback is set. The text must stay whole then too, which shows
// that the key isn't passed on as an ordinary backspace.
TEST_F(EditingCommandsTest, CtrlShiftBackspaceAsksToDeleteTheNoteAndIsConsumedWithoutCallback) {
    open(QStringLiteral("text"));
    QTest::keyClick(view(), Qt::Key_Backspace, ctrlShift);
    EXPECT_EQ(view()->text(), u"text");
    int asked = 0;
    view()->onRequestDelete = [&] { ++asked; };
    QTest::keyClick(view(), Qt::Key_Backspace, ctrlShift);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(view()->text(), u"text");
    // An additional Alt makes it another shortcut, so the request count stays at one.
    QTest::keyClick(view(), Qt::Key_Backspace, ctrlShift | Qt::AltModifier);
    EXPECT_EQ(asked, 1);
}

struct FontKeyRow {
    const char* name;
    // Without a value nothing is stored before the key press, and the step starts from the default
    // size.
    std::optional<double> stored;
    int key;
    Qt::KeyboardModifiers modifiers;
    double expected; // 0: an ordinary key, nothing stored and no notification
};

void PrintTo(const FontKeyRow& row, std::ostream* os) {
    *os << row.name;
}

class FontSizeKeyTest : public EditorFixture, public ::testing::WithParamInterface<FontKeyRow> {};

// A row that expects a step must store the new size, post exactly one notification and leave the
// text alone. For other rows the setting must be just what it was, including not set at all.
TEST_P(FontSizeKeyTest, StepsTheEditorFontSize) {
    const FontKeyRow& row = GetParam();
    if (row.stored)
        AppSettings::setValue(SettingsKey::editorFontSize, *row.stored);
    open(QStringLiteral("text"));
    int posts = 0;
    // Registered after the editor is open, so only what the key press posts is counted.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        NotificationName::EditorFontChanged, [&](const Notification&) { ++posts; });
    QTest::keyClick(view(), Qt::Key(row.key), row.modifiers);
    const auto now = AppSettings::numberValue(AppSettings::value(SettingsKey::editorFontSize));
    if (row.expected == 0) {
        EXPECT_EQ(now, row.stored);
        EXPECT_EQ(posts, 0);
    } else {
        // The stored value is optional here; an empty one doesn't equal a number, so a missing
        // setting fails the check as well.
        EXPECT_EQ(now, row.expected);
        EXPECT_EQ(posts, 1);
        EXPECT_EQ(view()->text(), u"text");
    }
}

// Steps are one point within 10 to 18. Plus and Equal both appear with Shift because the same key
// press can arrive under either name, and the keypad row fails the exact comparison through its
// additional modifier.
INSTANTIATE_TEST_SUITE_P(
    Keys, FontSizeKeyTest,
    ::testing::Values(
        FontKeyRow{"ctrl_equal_from_the_default", std::nullopt, Qt::Key_Equal, ctrl, 13},
        FontKeyRow{"ctrl_shift_equal_arrives_as_plus", 14, Qt::Key_Plus, ctrlShift, 15},
        FontKeyRow{"ctrl_equal_with_shift_named_equal", 14, Qt::Key_Equal, ctrlShift, 15},
        FontKeyRow{"ctrl_minus", 14, Qt::Key_Minus, ctrl, 13},
        FontKeyRow{"ctrl_equal_at_the_largest_size", 18, Qt::Key_Equal, ctrl, 0},
        FontKeyRow{"ctrl_minus_at_the_smallest_size", 10, Qt::Key_Minus, ctrl, 0},
        FontKeyRow{"ctrl_shift_minus_is_ordinary", 14, Qt::Key_Minus, ctrlShift, 0},
        FontKeyRow{"keypad_minus_is_another_key", 14, Qt::Key_Minus, ctrl | Qt::KeypadModifier, 0}),
    [](const auto& i) { return std::string(i.param.name); });

} // namespace
