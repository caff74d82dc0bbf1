// Collapsing note windows to their title strip and back, and hiding or showing every note.
#include "windows/StickyWindowManager.h"

#include "noteview/NoteViewModel.h"
#include "platform/gui/WindowServices.h"
#include "windows/FrameGeometry.h"
#include "windows/StickyPanel.h"
#include "windows/WindowAnimator.h"
#include "windows/WindowPlacement.h"

using namespace FrameGeometry;

// ---- Collapse ----

void StickyWindowManager::setCollapsed(bool collapsed, const QString& noteId) {
    StickyPanel* p = panel(noteId);
    if (!p)
        return;
    // A collapse or expand still running counts as done: its target is the frame to start
    // from, so that the size remembered is never a size in between.
    const QRectF f = m_animator->frameTarget(*p).value_or(p->frame());
    // Both branches below work out the frame the panel moves to. A note without a panel has
    // already returned, so its remembered size stays as it was.
    QRectF target;
    if (collapsed) {
        // Collapsing a collapsed note again keeps the size it expands to.
        if (isCollapsed(noteId))
            return;
        expandedSizes.insert(noteId, f.size());
        // The maxY edge stays where it is and the rest folds up to it. With y 300, height 400 and
        // a strip of 30, the target has y 670 and height 30, and both frames end at 700.
        target = QRectF(minX(f), maxY(f) - WindowPlacement::stripHeight, f.width(),
                        WindowPlacement::stripHeight);
        p->setResizable(false);
        // The window system holds a window to its minimum size, frames the app sets included.
        p->setMinimumFrameSize(QSizeF(WindowPlacement::minimumWidth, WindowPlacement::stripHeight));
    } else {
        // Taking the size also removes it, so it serves one expansion. A note with no remembered
        // size keeps its width and gets expandedHeightWithoutSize.
        const QSizeF size = expandedSizes.contains(noteId)
                                ? expandedSizes.take(noteId)
                                : QSizeF(f.width(), expandedHeightWithoutSize);
        target = QRectF(minX(f), maxY(f) - size.height(), size.width(), size.height());
        p->setResizable(true);
    }
    // The animation can outlive the panel or the manager. These pointers turn null when their
    // object is destroyed, and the callback tests both before it uses either.
    QPointer<StickyPanel> guarded(p);
    QPointer<StickyWindowManager> self(this);
    m_animator->animateFrame(
        *p, target, collapseDuration, WindowCurves::easeInOut, [guarded, self, noteId] {
            // The full minimum height comes back only once the panel has grown, since setting it
            // earlier would stop the animation from starting at strip height. A note collapsed
            // again in the meantime must keep the strip as its minimum, so it leaves here.
            if (!guarded || !self || self->isCollapsed(noteId))
                return;
            guarded->setMinimumFrameSize(
                QSizeF(WindowPlacement::minimumWidth, WindowPlacement::minimumHeight));
        });
}

void StickyWindowManager::postCollapse(bool collapsed, const QString& noteId) {
    if (NoteViewModel* vm = viewModel(noteId))
        vm->setCollapsed(collapsed);
}

void StickyWindowManager::collapseOrExpand(bool collapsed, const QString& noteId) {
    // The view model is told before the window moves. Toggling and the bulk commands come through
    // here, which keeps the two in step.
    postCollapse(collapsed, noteId);
    setCollapsed(collapsed, noteId);
}

void StickyWindowManager::toggleCollapseActiveWindow() {
    const std::optional<QString> id = activeNoteId();
    if (!id)
        return;
    collapseOrExpand(!isCollapsed(*id), *id);
}

void StickyWindowManager::collapseAllExceptActive() {
    const std::optional<QString> active = activeNoteId();
    if (!active)
        return;
    // Taken before anything changes, so the note expanded below does not end up among those to
    // collapse.
    QList<QString> expanded;
    for (const QString& id : noteIds()) {
        if (!isCollapsed(id))
            expanded.append(id);
    }
    // If the active note is the only expanded one, there is nothing left to collapse and the
    // command turns round. With A active among A, B and C, the first call collapses B and C and
    // the next expands them again.
    if (expanded == QList<QString>{*active}) {
        expandAllWindows();
        return;
    }
    if (isCollapsed(*active))
        collapseOrExpand(false, *active);
    for (const QString& id : expanded) {
        if (id != *active)
            collapseOrExpand(true, id);
    }
}

void StickyWindowManager::toggleCollapseAllWindows() {
    const QList<QString> ids = noteIds();
    // A mixed set counts as expanded, so the first toggle collapses the rest and the second
    // expands them all.
    const bool someExpanded =
        std::any_of(ids.begin(), ids.end(), [this](const QString& id) { return !isCollapsed(id); });
    if (someExpanded)
        collapseAllWindows();
    else
        expandAllWindows();
}

void StickyWindowManager::collapseAllWindows() {
    for (const QString& id : noteIds()) {
        if (!isCollapsed(id))
            collapseOrExpand(true, id);
    }
}

void StickyWindowManager::expandAllWindows() {
    for (const QString& id : noteIds()) {
        // This test matters: expanding a note that is already open would find no remembered size
        // and force the fallback height on it.
        if (isCollapsed(id))
            collapseOrExpand(false, id);
    }
}

// ---- Hide and show all ----

void StickyWindowManager::toggleVisibility() {
    if (m_notesHidden)
        showAllNotes();
    else
        hideAllNotes();
}

void StickyWindowManager::hidePanel(StickyPanel& p, bool animated) {
    p.setHiddenByManager(true);
    QPointer<StickyPanel> guarded(&p);
    // With a compositor, opacity 0 is enough and the window stays mapped. Without one the panel
    // has to be hidden outright. The flag is read again when the fade ends, so a panel shown in
    // the meantime is not hidden.
    const auto unmapWithoutCompositor = [guarded, services = &m_windowServices] {
        if (guarded && guarded->isHiddenByManager && !services->hasCompositor())
            guarded->hide();
    };
    if (animated) {
        m_animator->fade(p, 0, hideDuration, WindowCurves::easeIn, unmapWithoutCompositor);
    } else {
        // A fade still running would go on writing its own opacity over the 0 set next.
        m_animator->stop(p);
        p.setWindowOpacity(0);
        unmapWithoutCompositor();
    }
}

void StickyWindowManager::hideAllNotes() {
    m_notesHidden = true;
    for (const auto& [id, window] : m_windows) {
        if (window.panel)
            hidePanel(*window.panel, true);
    }
}

void StickyWindowManager::hideAllNotesInstantly() {
    m_notesHidden = true;
    for (const auto& [id, window] : m_windows) {
        if (window.panel)
            hidePanel(*window.panel, false);
    }
}

void StickyWindowManager::showAllNotes() {
    m_notesHidden = false;
    for (const auto& [id, window] : m_windows) {
        StickyPanel* p = window.panel;
        if (!p)
            continue;
        p->setHiddenByManager(false);
        // Only panels that were really hidden need mapping again; the others are still mapped at
        // opacity 0. None of them takes the keyboard.
        if (!p->isVisible())
            m_windowServices.showWithoutActivating(WindowServices::windowOf(p));
        m_animator->fade(*p, 1, showDuration, WindowCurves::easeOut);
    }
}
