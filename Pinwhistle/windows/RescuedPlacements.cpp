/*
 * Drops a remembered corner at the first checked frame away from it, so moving back does not
 * revive it.
 */
#include "windows/RescuedPlacements.h"

#include "windows/FrameGeometry.h"

void RescuedPlacements::rekey(const QString& from, const QString& to) {
    // For a missing id take() would give (0, 0), and that would be stored as a spot.
    if (from == to || !topLeftById.contains(from))
        return;
    topLeftById.insert(to, topLeftById.take(from));
}

bool RescuedPlacements::keepsFilePosition(const QString& id, const QRectF& frame) {
    const auto it = topLeftById.constFind(id);
    if (it == topLeftById.cend())
        return false;
    if (*it == FrameGeometry::topLeft(frame))
        return true;
    topLeftById.erase(it);
    return false;
}
