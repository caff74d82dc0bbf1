#pragma once

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QString>

// The note windows that were put on screen in place of a stored position no screen shows: by
// note id, the top-left corner (minX, maxY) of the spot each was put at. While a window still
// sits exactly there, its frame saves keep the file's position, so that the note goes back
// there when its display returns. A value.
struct RescuedPlacements {
    QHash<QString, QPointF> topLeftById;

    void forget(const QString& id) { topLeftById.remove(id); }
    void rekey(const QString& from, const QString& to);
    // True while the frame's top-left corner is still the remembered spot; otherwise the entry
    // (if any) is dropped, since the user has moved the note on.
    bool keepsFilePosition(const QString& id, const QRectF& frame);

    friend bool operator==(const RescuedPlacements&, const RescuedPlacements&) = default;
};
