/*
 * Lays out the note windows by command and can put them back one step. The commands share layOut,
 * which records the frames, shows hidden notes, collects the unpinned panels and hands them to
 * place; there they are grouped by screen and glided to the frames the layout function returns.
 * m_glides keeps the target of each glide, and isMoving compares it with what the animator is
 * running. The state of a note is saved when its glide completes.
 */
#include "windows/WindowArrangements.h"

#include "noteview/NoteViewModel.h"
#include "platform/gui/DesktopScreens.h"
#include "platform/gui/WindowServices.h"
#include "store/AppSettings.h"
#include "windows/FrameGeometry.h"
#include "windows/StickyPanel.h"
#include "windows/StickyWindowManager.h"
#include "windows/WindowAnimator.h"
#include "windows/WindowPlacement.h"

#include <QPointer>

#include <utility>

using namespace FrameGeometry;

WindowArrangements::WindowArrangements(StickyWindowManager& manager,
                                       std::function<void(bool)> changed)
    : m_manager(manager)
    , m_changed(std::move(changed)) {}

WindowArrangements::~WindowArrangements() = default;

QSizeF WindowArrangements::noteSize() const {
    return WindowPlacement::defaultSize(AppSettings::defaultNoteSize());
}

// While a layout is being set up, this holds for all notes. Otherwise the recorded target must
// equal the one the animator runs now, so an entry left behind by a glide that another animation
// replaced does not count.
bool WindowArrangements::isMoving(const QString& noteId) const {
    if (m_laying)
        return true;
    const auto glide = m_glides.constFind(noteId);
    const StickyPanel* panel = m_manager.panel(noteId);
    return glide != m_glides.cend() && panel &&
           m_manager.animator().frameTarget(*panel) == std::optional<QRectF>(*glide);
}

void WindowArrangements::forget(const QString& noteId) {
    m_glides.remove(noteId);
}

// Without the new id in the record, going back would find no panel for a renamed note and skip it.
void WindowArrangements::rekey(const QString& from, const QString& to) {
    if (m_snapshot) {
        for (ArrangementSnapshot::Entry& entry : m_snapshot->entries) {
            if (entry.id == from)
                entry.id = to;
        }
    }
    // The check matters because taking a missing key yields an empty rectangle, which would then
    // be stored as a target.
    if (m_glides.contains(from))
        m_glides.insert(to, m_glides.take(from));
}

// ---- The glide ----

void WindowArrangements::animateFrame(StickyPanel& panel, const QRectF& target) {
    // A panel without a note is not moved at all: there is no id to track the glide or save under.
    if (!panel.noteId)
        return;
    const QString id = *panel.noteId;
    // A second glide of the same note overwrites the target. The animator drops the first
    // completion, so the note is saved once, at the end of the last glide.
    m_glides.insert(id, target);
    QPointer<StickyWindowManager> manager(&m_manager);
    // The completion asks the panel for its id then: a rename meanwhile moved the entry.
    m_manager.animator().animateFrame(panel, target, animationSeconds, WindowCurves::sizeChange,
                                      [this, manager, panel = QPointer<StickyPanel>(&panel)] {
                                          if (!manager || !panel || !panel->noteId)
                                              return;
                                          const QString now = *panel->noteId;
                                          // The entry is removed before the save, so the note no
                                          // longer counts as gliding while its state is written.
                                          m_glides.remove(now);
                                          manager->saveWindowState(now);
                                      });
}

void WindowArrangements::setFrameKeepingTop(StickyPanel& panel, const QSizeF& size, bool animated) {
    const QRectF frame = panel.frame();
    // Y grows upward, so the top edge is y plus height. A frame at y 300 with height 200 has its
    // top at 500; a new height of 320 puts y at 180.
    const QRectF target(minX(frame), maxY(frame) - size.height(), size.width(), size.height());
    if (animated)
        animateFrame(panel, target);
    else
        panel.setFrame(target);
}

// ---- Recording and going back ----

void WindowArrangements::takeArrangementSnapshot() {
    ArrangementSnapshot snapshot;
    // Pinned notes are recorded as well, although the layouts leave them in place.
    for (const QString& id : m_manager.noteIds()) {
        StickyPanel* panel = m_manager.panel(id);
        if (!panel)
            continue;
        const auto expanded = m_manager.expandedSizes.constFind(id);
        // A stored expanded size marks the note as collapsed; its absence is what later makes the
        // restore open it.
        snapshot.entries.push_back({id, panel->frame(),
                                    expanded == m_manager.expandedSizes.cend()
                                        ? std::nullopt
                                        : std::optional<QSizeF>(*expanded)});
    }
    const bool had = m_snapshot.has_value();
    m_snapshot = std::move(snapshot);
    // Replacing an existing record is not reported, as the answer to whether one exists stays the
    // same.
    if (!had && m_changed)
        m_changed(true);
}

void WindowArrangements::restorePreviousArrangement() {
    if (!m_snapshot)
        return;
    // The record is taken out before the callback and the moves, so the callback already sees none
    // and a second call does nothing.
    const ArrangementSnapshot snapshot = *std::exchange(m_snapshot, std::nullopt);
    if (m_changed)
        m_changed(false);
    for (const ArrangementSnapshot::Entry& entry : snapshot.entries) {
        StickyPanel* panel = m_manager.panel(entry.id);
        // Notes closed since the record are skipped, and notes opened since have no entry and stay
        // where they are.
        if (!panel)
            continue;
        NoteViewModel* vm = m_manager.viewModel(entry.id);
        // The collapsed state and size limits switch at once, ahead of the glide, so the limits
        // already suit the kind of frame it heads for.
        if (entry.expandedSize) {
            m_manager.expandedSizes.insert(entry.id, *entry.expandedSize);
            panel->setResizable(false);
            panel->setMinimumFrameSize(
                QSizeF(WindowPlacement::minimumWidth, WindowPlacement::stripHeight));
            if (vm)
                vm->setCollapsed(true);
        } else {
            m_manager.expandedSizes.remove(entry.id);
            panel->setResizable(true);
            panel->setMinimumFrameSize(
                QSizeF(WindowPlacement::minimumWidth, WindowPlacement::minimumHeight));
            if (vm)
                vm->setCollapsed(false);
        }
        animateFrame(*panel, entry.frame);
    }
}

// ---- The panels a layout moves ----

void WindowArrangements::expandInstantly(const QString& id, StickyPanel& panel) {
    // Taking the size also removes the entry. A missing one gives an invalid size, and the note
    // then keeps its width and gets a height of 200.
    const QSizeF expanded = m_manager.expandedSizes.take(id);
    const QRectF frame = panel.frame();
    const QSizeF size = expanded.isValid() ? expanded : QSizeF(frame.width(), 200);
    panel.setResizable(true);
    panel.setMinimumFrameSize(
        QSizeF(WindowPlacement::minimumWidth, WindowPlacement::minimumHeight));
    // A strip whose top is at 600, expanded to a height of 250, gets y 350.
    panel.setFrame(QRectF(minX(frame), maxY(frame) - size.height(), size.width(), size.height()));
    if (NoteViewModel* vm = m_manager.viewModel(id))
        vm->setCollapsed(false);
}

WindowArrangements::Panels WindowArrangements::visiblePanels(bool expandCollapsed,
                                                             bool excludePinned) {
    // A note without a view model counts as not pinned.
    const auto pinned = [this](const QString& id) {
        const NoteViewModel* vm = m_manager.viewModel(id);
        return vm && vm->isPinned();
    };
    if (expandCollapsed) {
        for (const QString& id : m_manager.noteIds()) {
            StickyPanel* panel = m_manager.panel(id);
            if (panel && m_manager.isCollapsed(id) && !(excludePinned && pinned(id)))
                expandInstantly(id, *panel);
        }
    }
    Panels panels;
    // The order is asked for after the expansions, so an order that depends on frames sees the
    // expanded ones.
    for (const QString& id : m_manager.sortedNoteIds()) {
        StickyPanel* panel = m_manager.panel(id);
        if (panel && !(excludePinned && pinned(id)))
            panels.emplace_back(id, panel);
    }
    return panels;
}

std::vector<WindowArrangements::Group>
WindowArrangements::panelGroupsByScreen(const Panels& panels) const {
    const DesktopScreens& desktop = m_manager.screens();
    std::vector<NoteArrangement::Screen> screens;
    std::size_t fallback = 0;
    const auto main = desktop.mainScreen();
    bool fallbackFound = false;
    for (const ScreenGeometry::Screen& screen : desktop.screens()) {
        // The main screen is recognized by its frame, and the first match wins. Its index is the
        // current list size, because the screen is appended just below; without a match the index
        // stays 0.
        if (main && !fallbackFound && screen.frame == main->frame) {
            fallback = screens.size();
            fallbackFound = true;
        }
        // The screens are converted to the coordinates that the panel frames use, so the two can
        // be compared.
        screens.push_back(
            {desktop.toWindowSystem(screen.frame), desktop.toWindowSystem(screen.visible)});
    }
    std::vector<QRectF> frames;
    for (const auto& [id, panel] : panels)
        frames.push_back(panel->frame());
    std::vector<Group> groups;
    for (const NoteArrangement::ScreenGroup& group :
         NoteArrangement::groupByScreen(frames, screens, fallback)) {
        Group g{group.screen, {}};
        // The members are indices into frames, which was filled one entry per panel in the same
        // order, so they index panels too.
        for (const std::size_t index : group.members)
            g.panels.push_back(panels[index]);
        groups.push_back(std::move(g));
    }
    return groups;
}

WindowArrangements::Panels WindowArrangements::beginLayout(bool expandCollapsed) {
    // The record has to come first: showing and expanding change the windows, and going back
    // should return to strips that were collapsed before the command.
    takeArrangementSnapshot();
    if (m_manager.notesHidden())
        m_manager.showAllNotes();
    return visiblePanels(expandCollapsed, true);
}

void WindowArrangements::layOut(
    bool expandCollapsed,
    const std::function<std::vector<NoteArrangement::Placed>(const Group&)>& layout,
    bool orderFront) {
    // Expanding the collapsed notes moves them: no save for those steps.
    m_laying = true;
    const Panels panels = beginLayout(expandCollapsed);
    // The flag drops before the glides begin, since from then on m_glides tells which notes are
    // moving.
    m_laying = false;
    // With no panels to move, the command ends here, but the new record has already been taken.
    if (!panels.empty())
        place(panels, layout, orderFront);
}

void WindowArrangements::place(
    const Panels& panels,
    const std::function<std::vector<NoteArrangement::Placed>(const Group&)>& layout,
    bool orderFront) {
    for (const Group& group : panelGroupsByScreen(panels)) {
        for (const NoteArrangement::Placed& placed : layout(group)) {
            // Layout results carry ids alone, so the panel is looked up again; a missing one is
            // skipped without stopping the rest.
            StickyPanel* panel = m_manager.panel(placed.id);
            if (!panel)
                continue;
            animateFrame(*panel, placed.frame);
            // The panels are shown in the order in which the layout returned them.
            if (orderFront)
                m_manager.windowServices().showWithoutActivating(WindowServices::windowOf(panel));
        }
    }
}

namespace {

std::vector<QString> idsOf(const std::vector<std::pair<QString, StickyPanel*>>& panels) {
    std::vector<QString> ids;
    for (const auto& entry : panels)
        ids.push_back(entry.first);
    return ids;
}

} // namespace

// ---- The layouts ----

void WindowArrangements::tidyUp() {
    // The size comes from the setting for new notes, not from the windows, and is read once so
    // that all screens get the same one.
    const QSizeF size = noteSize();
    layOut(
        true,
        [size](const Group& g) {
            return NoteArrangement::tidyUp(g.screen, idsOf(g.panels), size, tidyPadding);
        },
        false);
}

void WindowArrangements::arrangeSidebar(bool startFromRight) {
    const QSizeF size = noteSize();
    layOut(
        true,
        [size, startFromRight](const Group& g) {
            return NoteArrangement::sidebar(g.screen, idsOf(g.panels), size, startFromRight);
        },
        false);
}

void WindowArrangements::bottomStrip() {
    const QSizeF size = noteSize();
    layOut(
        true,
        [size](const Group& g) {
            return NoteArrangement::bottomStrip(g.screen, idsOf(g.panels), size);
        },
        false);
}

void WindowArrangements::stackByColor() {
    const QSizeF size = noteSize();
    layOut(
        true,
        [this, size](const Group& g) {
            std::vector<NoteArrangement::ColoredNote> items;
            for (const auto& [id, panel] : g.panels) {
                // A note without a view model has no color to sort by; it is left out and keeps
                // its place.
                if (const NoteViewModel* vm = m_manager.viewModel(id))
                    items.push_back({id, vm->color()});
            }
            return NoteArrangement::stackByColor(g.screen, items, NoteArrangement::colorOrder(),
                                                 size, stackPadding, cascadeOffset);
        },
        true);
}

void WindowArrangements::collapseForStack(const QString& id, StickyPanel& panel) {
    if (NoteViewModel* vm = m_manager.viewModel(id))
        vm->setCollapsed(true);
    // The frame is still that of the open note here; it shrinks to a strip later, in the glide.
    // This size is what a later expansion returns to.
    m_manager.expandedSizes.insert(id, panel.frame().size());
    panel.setResizable(false);
    panel.setMinimumFrameSize(QSizeF(WindowPlacement::minimumWidth, WindowPlacement::stripHeight));
}

void WindowArrangements::stackCollapsed() {
    layOut(
        false,
        [this](const Group& g) {
            std::vector<NoteArrangement::WideNote> items;
            for (const auto& [id, panel] : g.panels) {
                // Notes already collapsed must be passed over: storing their current frame would
                // replace the expanded size with that of the strip.
                if (!m_manager.isCollapsed(id))
                    collapseForStack(id, *panel);
                // The width is that of the open note, read after the collapse above has stored it.
                items.push_back({id, m_manager.expandedSizes.value(id).width()});
            }
            return NoteArrangement::collapsedStack(g.screen, items);
        },
        false);
}
