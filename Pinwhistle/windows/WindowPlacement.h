#pragma once

#include "store/Note.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Where note windows go: the frame a new panel gets, the cascade past other notes, the reading
// order of the windows and the return of windows after the screens changed. Pure; every frame
// in window-system coordinates (origin at the bottom-left of the primary screen, y up).
namespace WindowPlacement {

inline constexpr double stripHeight = 22; // a collapsed note: its title strip
inline constexpr double minimumWidth = 150;
inline constexpr double minimumHeight = 100;
inline constexpr QSizeF defaultNoteSize{280, 200};
// Where a new note goes when there is no screen to centre it on.
inline constexpr QPointF originWithoutScreen{200, 200};

// What placing needs of the screens.
struct Screens {
    // The visible frame of the main screen (the active window's, else the pointer's, else the
    // primary one); none without screens.
    std::optional<QRectF> mainVisible;
    // The visible frame of every screen.
    std::vector<QRectF> visibleFrames;
    // The smallest rectangle holding every screen's frame; none without screens.
    std::optional<QRectF> bounds;
};

// The "defaultNoteSize" setting's text as a size: 280 by 200 when it does not read as two
// finite, positive numbers of at most 100000 (a stored value is outside input).
QSizeF defaultSize(const QString& text);

// A size no larger than the screens together: the stored sizes are outside input, and a
// window larger than every screen is of no use (nor does X11 take frames past 32767).
QSizeF clampedToScreens(const QSizeF& size, const std::optional<QRectF>& bounds);

// `size` centred on the visible frame, both coordinates rounded halves away from zero.
QPointF centeredOrigin(const QSizeF& size, const QRectF& visible);

// A free origin near `near` for a new window of `size`: the first of twenty candidates 25
// points right and down of each other that has no window origin within 5 points on both axes
// (else 500 right and down), kept inside `within` on the left, right and bottom, rounded.
QPointF cascadedOrigin(const QPointF& near, const QSizeF& size, const QRectF& within,
                       const std::vector<QPointF>& occupiedOrigins);

// A new note window's frame.
struct NewPanel {
    QRectF frame;
    // A collapsed note: the size to expand back to (the stored or default size as it is, only
    // kept within the screens).
    std::optional<QSizeF> expandedSize;
    // Set when no screen showed the frame and it was centred on the main screen instead.
    std::optional<QPointF> rescuedTopLeft;
};
// The stored frame, else `defaultSize` centred on the main screen and cascaded past the
// visible windows' origins. At least 150 by 100 (a collapsed note: its 150-wide strip, the
// top edge where the expanded note's top would be), at most the screens' size. A frame no
// screen shows is centred on the main screen.
NewPanel placeNewPanel(const std::optional<NotePoint>& position,
                       const std::optional<NoteSize>& size, bool collapsed,
                       const QSizeF& defaultSize, const Screens& screens,
                       const std::vector<QPointF>& occupiedOrigins);

// The ids in reading order by their windows' origins: columns from left to right, and within
// 20 points of the same column from top to bottom. Stable.
std::vector<QString> readingOrder(const std::vector<std::pair<QString, QPointF>>& origins);

// One window as the screens' reconciliation sees it.
struct ReconcileEntry {
    QString id;
    QRectF stored;  // the frame its file holds (the window's own origin or size where it has none)
    QRectF current; // where it is now
};
// What becomes of it: a frame to take (when it must move), and either a rescue spot to
// remember or the spot to forget.
struct ReconcileStep {
    QString id;
    std::optional<QRectF> frame;
    std::optional<QPointF> rescuedTopLeft; // none: forget any rescue spot
};
// Every window whose stored frame some screen shows goes back to it; the others are put on
// the target area (the main screen's visible frame), centred, each next one 20 points right
// and down of the one before, kept inside the area on the left, right and bottom. Sizes are
// kept within `bounds`.
std::vector<ReconcileStep> reconcile(const std::vector<ReconcileEntry>& entries,
                                     const std::vector<QRectF>& visibleFrames,
                                     const QRectF& target, const std::optional<QRectF>& bounds);

} // namespace WindowPlacement
