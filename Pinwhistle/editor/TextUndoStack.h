#pragma once

#include <QString>

#include <optional>
#include <vector>

// The undo history of one text view, kept as text edits so that styling, which the document
// would otherwise record as format steps, never becomes an undo step. Each edit is what one
// change of the document did; consecutive typing (single characters inserted one after the
// other, or deleted one after the other) merges into one step.
struct TextEdit {
    int position = 0;
    QString removed;
    QString added;
    int caretBefore = 0;
    int caretAfter = 0;
    bool operator==(const TextEdit&) const = default;
};

class TextUndoStack {
public:
    void record(TextEdit edit);
    // The next edit starts a step of its own (a caret move or a command ended the typing).
    void breakMerging() { m_mergeOpen = false; }
    void clear();

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    int undoCount() const { return int(m_undo.size()); }

    // The step to take back (moved to the redo list) or to do again (moved back).
    std::optional<TextEdit> takeUndo();
    std::optional<TextEdit> takeRedo();

private:
    bool merge(const TextEdit& edit);

    std::vector<TextEdit> m_undo;
    std::vector<TextEdit> m_redo;
    bool m_mergeOpen = false;
};
