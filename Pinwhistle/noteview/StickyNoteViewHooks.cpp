#include "noteview/StickyNoteView.h"

#include "noteview/NoteReminders.h"

// What the app's note views do for the parts built beside them: the share picker, the popover
// contents, and the silencing of a ringing note with its key monitor. A part that is not
// filled in here does nothing.
StickyNoteView::Hooks StickyNoteView::defaultHooks() {
    Hooks hooks;
    NoteReminders::install(hooks);
    return hooks;
}
