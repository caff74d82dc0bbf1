#pragma once

#include "windows/StickyPanel.h"

#include <QList>
#include <QPointer>
#include <QSet>

#include <utility>
#include <vector>

// The state of a running drag loop.
struct StickyPanel::DragLoop {
    bool group = false;
    Qt::MouseButton button = Qt::LeftButton;
    QPointF startMouse;
    QPointF previousPointer;
    QPointF startOrigin; // the panel's origin, or the group's bounding box's
    QSizeF size;
    QPointF raw;
    QPointF target;
    FrameCache cache;
    QSet<const StickyPanel*> excluded;
    QList<QPointer<StickyPanel>> neighbours; // connectable when the drag began
    // A single drag.
    bool connected = false;
    bool check = false;
    // A group drag: each panel with its origin at the start.
    std::vector<std::pair<QPointer<StickyPanel>, QPointF>> members;
    bool priorAttraction = false;
    bool touchingOutside = false;

    QList<StickyPanel*> livingNeighbours() const {
        QList<StickyPanel*> list;
        for (const QPointer<StickyPanel>& p : neighbours) {
            if (p)
                list.append(p.data());
        }
        return list;
    }
};
