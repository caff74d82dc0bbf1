/*
 * Keeps a markdown text view and a text binding in step, in both directions. Edits travel from the
 * view's signals through the coordinator into the binding. New editor values travel the other way
 * through updateNSView, which replaces the view's text only when it differs from the binding's.
 * The host ties both to one widget, and its coordinator has to outlive the view, whose connections
 * refer to it.
 */
#include "editor/StickyTextEditor.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {

// Takes the ink from the view itself, so both callers store the note's colour and opacity there
// first.
void applyInk(MarkdownTextView& view) {
    const QColor ink = view.editorTextColor();
    QPalette p = view.palette();
    p.setColor(QPalette::Text, ink); // the insertion point is drawn in it
    view.setPalette(p);
    QColor selection = ink;
    selection.setAlphaF(0.3f);
    view.noteSelectionColor = selection;
}

} // namespace

void StickyTextEditor::Coordinator::textDidChange(MarkdownTextView* view) {
    // The flag is shared with the selection handler, so a selection signal raised while the text
    // is being restyled returns here at once, and the reverse.
    if (isUpdating || !view)
        return;
    isUpdating = true;
    view->fileDirCache.clear();
    if (parent.text.set)
        parent.text.set(view->text());
    view->applyMarkdownHighlighting();
    view->updateCurrentLineHighlight();
    isUpdating = false;
}

void StickyTextEditor::Coordinator::textViewDidChangeSelection(MarkdownTextView* view) {
    if (isUpdating || !view)
        return;
    isUpdating = true;
    view->refreshForSelectionChange();
    view->updateCurrentLineHighlight();
    view->updateSelectionOverlay();
    isUpdating = false;
}

std::unique_ptr<StickyTextEditor::Coordinator> StickyTextEditor::makeCoordinator() const {
    return std::make_unique<Coordinator>(*this);
}

std::unique_ptr<MarkdownTextView> StickyTextEditor::makeNSView(Coordinator& coordinator) const {
    auto view = std::make_unique<MarkdownTextView>();
    view->noteColorRef = noteColor;
    view->noteOpacityRef = noteOpacity;
    applyInk(*view);
    view->onScrollBounce = onScrollBounce;
    view->onRequestDelete = onRequestDelete;
    MarkdownTextView* raw = view.get();
    // The lambda holds the coordinator by reference. With the view as context object, the
    // connection ends when the view is destroyed.
    QObject::connect(raw, &MarkdownTextView::textDidChange, raw,
                     [&coordinator, raw] { coordinator.textDidChange(raw); });
    QObject::connect(raw, &MarkdownTextView::selectionDidChange, raw,
                     [&coordinator, raw] { coordinator.textViewDidChangeSelection(raw); });
    view->setText(text.get ? text.get() : QString());
    view->setSelectedRange({view->text().size(), 0});
    view->applyMarkdownHighlighting();
    return view;
}

void StickyTextEditor::updateNSView(MarkdownTextView& view, Coordinator& coordinator) const {
    // Later edits are written through the newest binding, not the one the view was made with.
    coordinator.parent = *this;
    // Compared before the two assignments below, which would otherwise make it false every time.
    const bool changed = noteColor != view.noteColorRef || noteOpacity != view.noteOpacityRef;
    view.noteColorRef = noteColor;
    view.noteOpacityRef = noteOpacity;
    applyInk(view);
    view.onScrollBounce = onScrollBounce;
    view.onRequestDelete = onRequestDelete;

    const bool light = noteColor.needsLightInk({NoteColor::Surface::noteBody}, noteOpacity,
                                               view.lastTextColorIsLight);
    // False while no earlier ink is recorded, as there is nothing to flip from.
    const bool flipped = view.lastTextColorIsLight && *view.lastTextColorIsLight != light;
    // The text is compared on every update, an ink flip included: an outside edit that
    // arrives with a colour change is adopted, not overwritten at the next keystroke.
    const QString incoming = text.get ? text.get() : QString();
    if (view.text() != incoming) {
        const auto length = qsizetype(incoming.size());
        const TextRange old = view.selectedRange();
        // Keeps the selection inside the new text: with 10 units, an old selection at 8 of length
        // 5 becomes 8 with length 2; with 6 units it becomes an empty one at 6.
        const qsizetype location = std::min(length, old.location);
        const TextRange clamped{location, std::min(length - location, old.length)};
        view.setText(incoming);
        view.applyMarkdownHighlighting();
        view.setSelectedRange(clamped);
    } else if (flipped || changed) {
        view.applyMarkdownHighlighting();
    }
    view.lastTextColorIsLight = light;
}

StickyTextEditorHost::StickyTextEditorHost(StickyTextEditor editor, QWidget* parent)
    : QWidget(parent)
    , m_coordinator(editor.makeCoordinator()) {
    m_view = editor.makeNSView(*m_coordinator);
    auto* layout = new QVBoxLayout(this); // owned by this widget
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the view a child of this widget, while m_view still owns it.
    layout->addWidget(m_view.get());
}

StickyTextEditorHost::~StickyTextEditorHost() {
    // Deleting the view here also takes it off the child list, so QWidget's destructor does not
    // delete it again.
    m_view.reset();
}

void StickyTextEditorHost::setEditor(StickyTextEditor editor) {
    editor.updateNSView(*m_view, *m_coordinator);
}
