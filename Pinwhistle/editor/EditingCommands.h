#pragma once

#include "editor/FencedBlockDetector.h"
#include "editor/TextRange.h"

#include <QString>

#include <functional>
#include <optional>

// The formatting commands of the note editor as pure functions: the note text and the
// selection in, the one replacement a command makes out. The text view applies it as one edit
// of its own history. Positions and lengths are UTF-16 units of the text; a line is a line
// range (whole lines with their breaks, as LF, CR, CR LF, U+0085, U+2028 and U+2029 end them).
namespace EditingCommands {

struct Edit {
    TextRange range;     // the characters replaced
    QString replacement; // what replaces them
    // The selection afterwards, in the new text; none leaves it where the edit moves it.
    std::optional<TextRange> selection;
    bool operator==(const Edit&) const = default;
};

// The delimiters of the wrap command: "**", "*", "`" and "~~".
// Wraps the selection in `delimiter` or takes it away: a multi-line selection line by line (or,
// for "`", in a fenced block); a selection already wrapped, inside or just outside, loses it;
// a caret works on the content of its line after any list marker.
Edit wrapSelection(const QString& text, TextRange selection, const QString& delimiter);

// "[text](url)" around the selection with "url" selected, or "[link text](url)" at the caret
// with "link text" selected.
Edit insertLink(const QString& text, TextRange selection);

// `prefix` is "- " or "- [ ] ": every non-empty line of the selection gets it, loses it when it
// already has it, or has its other marker replaced. The new lines are selected.
Edit toggleListPrefix(const QString& text, TextRange selection, const QString& prefix);

// Plain → "# " → "## " → "### " → plain, for every non-empty line of the selection.
Edit cycleHeading(const QString& text, TextRange selection);

// The task marker "- [ ] " checked, or "- [x] " / "- [X] " unchecked, when `location` lies in
// the marker's line before the end of the marker (its leading whitespace included). Not in
// text longer than the styling limit, and not in fenced code, which is shown as code.
std::optional<Edit> toggleCheckbox(const QString& text, qsizetype location);

// Return on a list, task or quote line: the next item ("9. " → "10. ", a done task → "- [ ] "),
// or, on an item without content, the end of the list. None when Return is an ordinary key.
std::optional<Edit> continueList(const QString& text, TextRange selection);

// Tab and Shift-Tab on list lines: four spaces more, or one tab or up to four spaces less.
struct Indentation {
    bool handled = false; // false: Tab is an ordinary key
    std::optional<Edit> edit;
};
Indentation indentLines(const QString& text, TextRange selection, bool outdent);

// A change of the code lines of the selection, clipped to the fenced block's code; none
// outside a block, on a fence line alone, or when the code does not change.
using CodeTransform =
    std::function<QString(const QString& code, const FencedBlockDetector::Block&)>;
std::optional<Edit> transformCode(const QString& text, TextRange selection,
                                  const CodeTransform& transform);

QString toggleComment(const QString& code, const FencedBlockDetector::Block& block);
QString indentCode(const QString& code, const FencedBlockDetector::Block& block);
QString outdentCode(const QString& code, const FencedBlockDetector::Block& block);

} // namespace EditingCommands
