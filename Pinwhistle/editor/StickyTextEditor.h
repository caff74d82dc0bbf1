#pragma once

#include "editor/MarkdownTextView.h"
#include "store/NoteColor.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

// A two-way binding to a text the owner keeps.
struct TextBinding {
    std::function<QString()> get;
    std::function<void(const QString&)> set;
};

// The editor of one note body, as a value the note view rebuilds whenever its state changes:
// the text binding, the note's colour and opacity, and two callbacks. The host below builds the
// text view once and brings it up to date with every new value.
struct StickyTextEditor {
    TextBinding text;
    NoteColor noteColor = NoteColor::yellow;
    double noteOpacity = 0.85;
    std::function<void(const QString&)> onScrollBounce; // "top-edge" or "bottom-edge"
    std::function<void()> onRequestDelete;

    class Coordinator;

    std::unique_ptr<Coordinator> makeCoordinator() const;
    // The text view (which scrolls itself), showing the binding's text, styled, with the caret
    // after the last character.
    std::unique_ptr<MarkdownTextView> makeNSView(Coordinator& coordinator) const;
    // Called with every new value of the editor.
    void updateNSView(MarkdownTextView& view, Coordinator& coordinator) const;
};

// Receives the text view's changes and writes them into the binding.
class StickyTextEditor::Coordinator {
public:
    explicit Coordinator(StickyTextEditor editor)
        : parent(std::move(editor)) {}
    StickyTextEditor parent;
    // Set while the coordinator handles a change, so that what its own work causes is not
    // taken for another change.
    bool isUpdating = false;

    void textDidChange(MarkdownTextView* view);
    void textViewDidChangeSelection(MarkdownTextView* view);
};

// What a note view embeds: one coordinator and one text view for the editor's life.
class StickyTextEditorHost : public QWidget {
public:
    explicit StickyTextEditorHost(StickyTextEditor editor, QWidget* parent = nullptr);
    ~StickyTextEditorHost() override;

    // The note view's state changed: the new editor value.
    void setEditor(StickyTextEditor editor);
    MarkdownTextView* textView() const { return m_view.get(); }
    StickyTextEditor::Coordinator& coordinator() const { return *m_coordinator; }

private:
    std::unique_ptr<StickyTextEditor::Coordinator> m_coordinator;
    std::unique_ptr<MarkdownTextView> m_view; // destroyed before the coordinator
};
