#include "noteview/NotePopovers.h"
#include "noteview/NoteReminders.h"
#include "noteview/NoteShareContent.h"
#include "noteview/NoteShareDelegate.h"
#include "noteview/StickyNoteView.h"

namespace {

// The share menu of the view's note, at the grip dots (or where they would be) of its window.
void shareFromView(StickyNoteView& view) {
    const Note note = view.viewModel().snapshot();
    if (NoteShareContent::markdownText(note).isEmpty())
        return;
    QWidget* window = view.window();
    if (!window || window == &view || !window->isVisible())
        return;
    NoteShareDelegate* delegate =
        presentNoteShareMenu(note, window, view.shareAnchorRect(), view.shareServices());
    if (!delegate)
        return;
    if (NoteShareDelegate* previous = StickyNoteView::activeShareDelegate)
        previous->deleteLater();
    StickyNoteView::activeShareDelegate = delegate;
}

std::unique_ptr<QWidget> popoverContent(StickyNoteView& view, NotePopoverKind kind) {
    switch (kind) {
    case NotePopoverKind::colorPicker:
        return NotePopovers::colorPicker(view);
    case NotePopoverKind::deleteConfirm:
        return NotePopovers::deleteConfirm(view);
    case NotePopoverKind::rename:
        return NotePopovers::rename(view);
    case NotePopoverKind::allSpaces:
        return NotePopovers::allSpaces(view);
    case NotePopoverKind::reminderPicker:
    case NotePopoverKind::reminderCountdown:
        break; // the reminders' own
    }
    return nullptr;
}

} // namespace

// What the app's note views do for the parts built beside them: the share menu, the popover
// contents, and the silencing of a ringing note with its key monitor. A part that is not
// filled in here does nothing.
StickyNoteView::Hooks StickyNoteView::defaultHooks() {
    Hooks hooks;
    hooks.shareNote = shareFromView;
    hooks.popoverContent = popoverContent;
    // The reminder popovers, then everything else from above.
    NoteReminders::install(hooks);
    return hooks;
}
