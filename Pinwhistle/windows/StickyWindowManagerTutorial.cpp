// The window manager's part of the snap tutorial: the fade-out of a finished tutorial note
// and the rocking of the two notes toward each other.
#include "windows/StickyWindowManager.h"

#include "noteview/NoteViewModel.h"
#include "platform/gui/DesktopSettings.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/VaultManager.h"
#include "windows/FrameGeometry.h"
#include "windows/StickyPanel.h"
#include "windows/WindowAnimator.h"

namespace {

// One rock takes 0.16 s out and 0.3 s back, so a pair of rocks lasts about 0.92 s.
constexpr double tutorialFadeDuration = 0.4;
constexpr double rockOutDuration = 0.16;
constexpr double rockBackDuration = 0.3;
constexpr double rockDistance = 24;

void logTutorial(const QString& line) {
    DiagnosticLog::shared().append(line, QStringLiteral("tutorial"));
}

} // namespace

// A note with a view model has its window closed first; one without is looked up in the vault by
// filename and deleted directly. An id that matches neither changes nothing.
void StickyWindowManager::deleteTutorialNote(const QString& noteId) {
    if (NoteViewModel* vm = viewModel(noteId)) {
        // The copy travels with the completion, which can run 0.4 s later and then needs no view
        // model.
        const Note note = vm->snapshot();
        QPointer<StickyWindowManager> self(this);
        const auto closeAndDelete = [self, noteId, note] {
            if (!self)
                return;
            self->closeWindow(noteId);
            self->m_vaultManager.deleteNote(note);
        };
        // Without a panel to fade, or with reduced motion, the same closure runs at once, so both
        // ways close the window before the note is deleted.
        StickyPanel* p = panel(noteId);
        if (p && !DesktopSettings::current().reduceMotion())
            m_animator->fade(*p, 0, tutorialFadeDuration, WindowCurves::easeIn, closeAndDelete);
        else
            closeAndDelete();
        return;
    }
    for (const Note& n : m_vaultManager.notes()) {
        if (n.filename == noteId) {
            // Deleting may change the list being walked, so the note is copied out first and the
            // loop is left right after.
            const Note note = n;
            m_vaultManager.deleteNote(note);
            return;
        }
    }
}

void StickyWindowManager::nudgeTutorialNotesTogether() {
    if (DesktopSettings::current().reduceMotion())
        return;
    // The ids of the two notes come from the settings. An unset id, or one whose note has no open
    // panel, gives a null pointer and ends the nudge below.
    const QVariant one = AppSettings::value(SettingsKey::tutorialNote1);
    const QVariant two = AppSettings::value(SettingsKey::tutorialNote2);
    StickyPanel* first = one.isValid() ? panel(one.toString()) : nullptr;
    StickyPanel* second = two.isValid() ? panel(two.toString()) : nullptr;
    if (!first || !second) {
        logTutorial(QStringLiteral("tutorial nudge skipped (notes not found / reduce motion)"));
        return;
    }
    logTutorial(QStringLiteral("tutorial nudge firing"));
    // Equal left edges count the first note as the left one. With the first at x 400 and the
    // second at x 100 the roles swap, so the notes still move toward each other.
    const bool firstIsLeft =
        FrameGeometry::minX(second->frame()) >= FrameGeometry::minX(first->frame());
    rockTutorialNotes(firstIsLeft ? first : second, firstIsLeft ? second : first, 2);
}

void StickyWindowManager::rockTutorialNotes(StickyPanel* left, StickyPanel* right, int rocks) {
    // The resting frames are read before anything moves, and the way back aims at them, so
    // repeated rocks do not drift. A left note at x 100 goes to 124 and back to 100, while a right
    // note at 400 goes to 376 and back.
    const QRectF l0 = left->frame();
    const QRectF r0 = right->frame();
    QPointer<StickyPanel> l(left);
    QPointer<StickyPanel> r(right);
    QPointer<StickyWindowManager> self(this);
    // One completion per pair: the right note's animation ends with the left one's.
    m_animator->animateFrame(*left, l0.translated(rockDistance, 0), rockOutDuration,
                             WindowCurves::easeOut);
    m_animator->animateFrame(
        *right, r0.translated(-rockDistance, 0), rockOutDuration, WindowCurves::easeOut,
        [self, l, r, l0, r0, rocks] {
            // Either note can close while the pair moves; the rocking then ends, and the remaining
            // note gets no return animation from here.
            if (!self || !l || !r)
                return;
            self->m_animator->animateFrame(*l, l0, rockBackDuration, WindowCurves::easeInOut);
            self->m_animator->animateFrame(*r, r0, rockBackDuration, WindowCurves::easeInOut,
                                           [self, l, r, rocks] {
                                               // The count includes the rock just finished: started
                                               // with 2, this calls once more with 1 and then
                                               // stops.
                                               if (self && l && r && rocks > 1)
                                                   self->rockTutorialNotes(l, r, rocks - 1);
                                           });
        });
}
