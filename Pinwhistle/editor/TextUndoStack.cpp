/*
 * Keeps two lists of edits and moves steps between their ends. Recording clears the redo list,
 * then either grows the last step or adds a new one; taking a step moves it to the other list and
 * hands it to the caller. A flag left by the last recorded edit says whether the next may merge.
 */
#include "editor/TextUndoStack.h"

namespace {

bool isTypedCharacter(const QString& s) {
    return s.size() == 1 && s[0] != u'\n';
}

} // namespace

void TextUndoStack::record(TextEdit edit) {
    m_redo.clear();
    // The flag is set only after a push, and clear and both take methods reset it, so merge can
    // rely on a last step.
    if (m_mergeOpen && merge(edit))
        return;
    const bool typing = (edit.removed.isEmpty() && isTypedCharacter(edit.added)) ||
                        (edit.added.isEmpty() && isTypedCharacter(edit.removed)) ||
                        (!edit.removed.isEmpty() && isTypedCharacter(edit.added));
    m_undo.push_back(std::move(edit));
    m_mergeOpen = typing;
}

bool TextUndoStack::merge(const TextEdit& edit) {
    TextEdit& last = m_undo.back();
    const bool insertion = edit.removed.isEmpty() && isTypedCharacter(edit.added);
    const bool deletion = edit.added.isEmpty() && isTypedCharacter(edit.removed);
    if (insertion && !last.added.isEmpty() &&
        edit.position == last.position + int(last.added.size())) {
        last.added += edit.added;
        last.caretAfter = edit.caretAfter;
        return true;
    }
    if (deletion && last.added.isEmpty()) {
        if (edit.position + 1 == last.position) { // backspace
            last.position = edit.position;
            // Backspacing "c" at 7, then "b" at 6, leaves "bc" at 6; caretBefore stays that of the
            // first deletion.
            last.removed.prepend(edit.removed);
            last.caretAfter = edit.caretAfter;
            return true;
        }
        if (edit.position == last.position) { // forward delete
            last.removed += edit.removed;
            last.caretAfter = edit.caretAfter;
            return true;
        }
    }
    return false;
}

void TextUndoStack::clear() {
    m_undo.clear();
    m_redo.clear();
    m_mergeOpen = false;
}

std::optional<TextEdit> TextUndoStack::takeUndo() {
    m_mergeOpen = false;
    if (m_undo.empty())
        return std::nullopt;
    TextEdit edit = std::move(m_undo.back());
    m_undo.pop_back();
    m_redo.push_back(edit);
    return edit;
}

std::optional<TextEdit> TextUndoStack::takeRedo() {
    m_mergeOpen = false;
    if (m_redo.empty())
        return std::nullopt;
    TextEdit edit = std::move(m_redo.back());
    m_redo.pop_back();
    m_undo.push_back(edit);
    return edit;
}
