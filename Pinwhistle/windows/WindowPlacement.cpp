/*
 * Computes note sizes and frames as plain geometry and returns them without touching a window. Y
 * grows upward, so an origin is the bottom-left corner and the top edge is y plus height.
 * placeNewPanel decides where a note opens, with a cascade when no position is stored, and
 * reconcile decides which open windows have to move. Both keep a frame that meets some visible
 * area and otherwise bring it onto a given screen, reporting its new top-left corner.
 */
#include "windows/WindowPlacement.h"

#include "noteview/NoteSizeString.h"
#include "windows/FrameGeometry.h"

#include <algorithm>
#include <cmath>

using namespace FrameGeometry;

namespace {

constexpr int cascadeCandidates = 20;
constexpr double cascadeStep = 25;
constexpr double takenWithin = 5;
constexpr double readingColumn = 20;
constexpr double rescueStep = 20;
constexpr double largestStoredLength = 100000;

bool shownBySomeScreen(const QRectF& frame, const std::vector<QRectF>& visibleFrames) {
    return std::any_of(visibleFrames.begin(), visibleFrames.end(),
                       [&frame](const QRectF& visible) { return intersects(frame, visible); });
}

} // namespace

namespace WindowPlacement {

QSizeF defaultSize(const QString& text) {
    const std::optional<QSizeF> parsed = noteSizeFromString(text);
    const auto usable = [](double v) {
        return std::isfinite(v) && v > 0 && v <= largestStoredLength;
    };
    // One bad length rejects the whole text: zero, negative, infinite or above 100000 gives the
    // default for both.
    if (!parsed || !usable(parsed->width()) || !usable(parsed->height()))
        return defaultNoteSize;
    return *parsed;
}

QSizeF clampedToScreens(const QSizeF& size, const std::optional<QRectF>& bounds) {
    if (!bounds)
        return size;
    return {std::min(size.width(), bounds->width()), std::min(size.height(), bounds->height())};
}

QPointF centeredOrigin(const QSizeF& size, const QRectF& visible) {
    return {rounded(midX(visible) - size.width() / 2), rounded(midY(visible) - size.height() / 2)};
}

QPointF cascadedOrigin(const QPointF& near, const QSizeF& size, const QRectF& within,
                       const std::vector<QPointF>& occupiedOrigins) {
    const auto taken = [&occupiedOrigins](const QPointF& c) {
        return std::any_of(occupiedOrigins.begin(), occupiedOrigins.end(), [&c](const QPointF& o) {
            return std::fabs(o.x() - c.x()) < takenWithin && std::fabs(o.y() - c.y()) < takenWithin;
        });
    };
    // This is the result when all 20 candidates are taken: 500 to the right of the start and 500
    // below it.
    QPointF chosen(near.x() + cascadeStep * cascadeCandidates,
                   near.y() - cascadeStep * cascadeCandidates);
    for (int k = 0; k < cascadeCandidates; ++k) {
        const QPointF c(near.x() + cascadeStep * k, near.y() - cascadeStep * k);
        // A candidate is taken when an origin lies less than 5 away on both axes. With a start of
        // (100, 400) and a window at (102, 398), the first candidate fails and (125, 375) is tried
        // next.
        if (!taken(c)) {
            chosen = c;
            break;
        }
    }
    // The right edge wins over the left: a 300 wide note in an area from 0 to 1000 stops at x 700,
    // and one wider than the area sticks out on the left.
    const double x = std::min(maxX(within) - size.width(), std::max(minX(within), chosen.x()));
    const double y = std::max(minY(within), chosen.y());
    return {rounded(x), rounded(y)};
}

NewPanel placeNewPanel(const std::optional<NotePoint>& position,
                       const std::optional<NoteSize>& size, bool collapsed,
                       const QSizeF& defaultSize, const Screens& screens,
                       const std::vector<QPointF>& occupiedOrigins) {
    const QSizeF wanted = clampedToScreens(
        size ? QSizeF(size->width, size->height) : defaultSize, screens.bounds);
    const double w = wanted.width();
    const double h = wanted.height();
    QPointF origin = originWithoutScreen;
    if (position)
        origin = QPointF(position->x, position->y);
    else if (screens.mainVisible)
        origin = cascadedOrigin(centeredOrigin(wanted, *screens.mainVisible), wanted,
                                *screens.mainVisible, occupiedOrigins);

    NewPanel panel;
    // The minimum is applied first and the screen bounds after it, so the bounds win if the two
    // conflict. The size before the minimum is kept in wanted.
    const QSizeF shown = clampedToScreens(
        QSizeF(std::max(w, minimumWidth), collapsed ? stripHeight : std::max(h, minimumHeight)),
        screens.bounds);
    if (collapsed) {
        // The origin belongs to the expanded note, and the strip sits at its top edge. For y 300
        // and height 200, the strip's top is at 500.
        panel.frame = QRectF(origin.x(), origin.y() + h - stripHeight, shown.width(), stripHeight);
        panel.expandedSize = wanted;
    } else {
        panel.frame = QRectF(origin.x(), origin.y(), shown.width(), shown.height());
    }
    // Touching one visible area is enough to keep the position. Without a main screen there is
    // nowhere to move the frame, so it stays.
    if (screens.mainVisible && !shownBySomeScreen(panel.frame, screens.visibleFrames)) {
        panel.frame.moveTo(centeredOrigin(panel.frame.size(), *screens.mainVisible));
        panel.rescuedTopLeft = topLeft(panel.frame);
    }
    return panel;
}

std::vector<QString> readingOrder(const std::vector<std::pair<QString, QPointF>>& origins) {
    std::vector<std::pair<QString, QPointF>> sorted = origins;
    // Being stable, the sort keeps notes with the same origin in their input order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        const QPointF& p = a.second;
        const QPointF& q = b.second;
        if (std::fabs(p.x() - q.x()) > readingColumn)
            return p.x() < q.x();
        return p.y() > q.y();
    });
    std::vector<QString> ids;
    ids.reserve(sorted.size());
    for (const auto& entry : sorted)
        ids.push_back(entry.first);
    return ids;
}

std::vector<ReconcileStep> reconcile(const std::vector<ReconcileEntry>& entries,
                                     const std::vector<QRectF>& visibleFrames,
                                     const QRectF& target, const std::optional<QRectF>& bounds) {
    std::vector<ReconcileStep> steps;
    int rescued = 0;
    for (const ReconcileEntry& entry : entries) {
        // An entry gets a step even when nothing has to change; an empty frame then means that the
        // window stays.
        ReconcileStep step{entry.id, std::nullopt, std::nullopt};
        const QSizeF size = clampedToScreens(entry.stored.size(), bounds);
        const QRectF stored(entry.stored.x(), entry.stored.y(), size.width(), size.height());
        if (shownBySomeScreen(stored, visibleFrames)) {
            // Comparing with the stored frame, not just checking visibility, sends a window back
            // to its stored place once a screen shows that place again.
            if (stored != entry.current)
                step.frame = stored;
        } else {
            const double w = stored.width();
            const double h = stored.height();
            // Rescued windows are fanned out by 20 to the right and down: offsets 0, 20, 40.
            // Windows that stay visible do not advance the count.
            const double offset = rescued * rescueStep;
            const double x0 = rounded(midX(target) - w / 2 + offset);
            const double y0 = rounded(midY(target) - h / 2 - offset);
            const double x = std::min(maxX(target) - w, std::max(minX(target), x0));
            const double y = std::max(minY(target), y0);
            step.frame = QRectF(x, y, w, h);
            // The height is added because y is the bottom edge.
            step.rescuedTopLeft = QPointF(x, y + h);
            ++rescued;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

} // namespace WindowPlacement
