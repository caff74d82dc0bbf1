#pragma once

#include "windows/NoteArrangement.h"

#include <QHash>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class StickyPanel;
class StickyWindowManager;

// Where every note window was before the last layout command, to go back in one step.
struct ArrangementSnapshot {
    struct Entry {
        QString id;
        QRectF frame;                       // a collapsed note's strip
        std::optional<QSizeF> expandedSize; // exactly for a collapsed note
    };
    std::vector<Entry> entries;
};

// The layout commands over every note window (per screen: each note on the screen that shows
// most of it), the record of where the windows were before the last one and the step back to
// it. The window manager owns one and forwards its operations to it; `changed` tells it when
// whether a record exists changes. Pinned notes never move; collapsed ones are expanded first
// (but by the collapsed stack). Each moved window glides 0.2 s to its frame and its file is
// written once, at the end. Main thread only.
class WindowArrangements {
public:
    WindowArrangements(StickyWindowManager& manager, std::function<void(bool)> changed);
    ~WindowArrangements();

    static constexpr double animationSeconds = 0.2;
    static constexpr double tidyPadding = 10;
    static constexpr double stackPadding = 15;
    static constexpr double cascadeOffset = 22;

    void tidyUp();
    void arrangeSidebar(bool startFromRight);
    void bottomStrip();
    void stackByColor();
    void stackCollapsed();
    void restorePreviousArrangement();
    bool hasPreviousArrangement() const { return m_snapshot.has_value(); }
    const std::optional<ArrangementSnapshot>& snapshot() const { return m_snapshot; }
    void rekey(const QString& from, const QString& to);

    // The glide of the layouts and size commands; the note's file is written at its end.
    void animateFrame(StickyPanel& panel, const QRectF& target);
    // A new size with the top-left corner kept.
    void setFrameKeepingTop(StickyPanel& panel, const QSizeF& size, bool animated);
    // While a glide (or a layout command) moves the note, its moves are not saved one by one.
    bool isMoving(const QString& noteId) const;
    // Ends the note's glide where it is (its window closes).
    void forget(const QString& noteId);
    // A collapsed note back at its expanded size at once, its top edge kept; nothing saved.
    void expandInstantly(const QString& noteId, StickyPanel& panel);

private:
    using Panels = std::vector<std::pair<QString, StickyPanel*>>;
    struct Group {
        QRectF screen;
        Panels panels;
    };

    void takeArrangementSnapshot();
    // Shows hidden notes and records the windows; the panels the layout moves.
    Panels beginLayout(bool expandCollapsed);
    Panels visiblePanels(bool expandCollapsed, bool excludePinned);
    std::vector<Group> panelGroupsByScreen(const Panels& panels) const;
    void collapseForStack(const QString& noteId, StickyPanel& panel);
    QSizeF noteSize() const;
    // The common course of a layout command: the record, hidden notes shown, the panels
    // (collapsed ones expanded when asked), then `place`.
    void layOut(bool expandCollapsed,
                const std::function<std::vector<NoteArrangement::Placed>(const Group&)>& layout,
                bool orderFront);
    // The frames of a layout function, per screen group, each glided to.
    void place(const Panels& panels,
               const std::function<std::vector<NoteArrangement::Placed>(const Group&)>& layout,
               bool orderFront);

    StickyWindowManager& m_manager;
    std::function<void(bool)> m_changed;
    std::optional<ArrangementSnapshot> m_snapshot;
    // The target of each note's glide; a save is held back only while the window animator
    // still runs that very glide (another animation may take over).
    QHash<QString, QRectF> m_glides;
    bool m_laying = false;
};
