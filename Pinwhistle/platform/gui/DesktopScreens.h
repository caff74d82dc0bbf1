#pragma once

#include "platform/ScreenGeometry.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <optional>

// The screens windows are placed on, and the pointer: what placing a window on the screen
// under the pointer or of the active window, keeping it inside a visible frame or noticing
// that a display went away needs. Rectangles are global (X11/Qt, y down); a screen's visible
// part leaves out panels and docks: its overlap with the window manager's work area, the whole
// screen when they do not overlap (as the command line's `screens` reports it). Window-system
// coordinates start at the primary screen's bottom-left corner. Main thread only.
class DesktopScreens : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // In the system's screen order; empty in a process without screens.
    virtual QList<ScreenGeometry::Screen> screens() const = 0;
    // The primary screen, none without screens.
    virtual std::optional<ScreenGeometry::Screen> primary() const = 0;
    // The pointer's position, global.
    virtual QPointF pointer() const = 0;
    // The screen of this application's window that has the keyboard focus, if any.
    virtual std::optional<ScreenGeometry::Screen> focusScreen() const = 0;

    // The main screen: the focused window's, else the pointer's, else the primary one.
    std::optional<ScreenGeometry::Screen> mainScreen() const;
    // The first screen whose frame contains the point.
    std::optional<ScreenGeometry::Screen> screenAt(const QPointF& point) const;
    // The screen a window of this global frame is on: the one it overlaps most, none when it
    // overlaps none.
    std::optional<ScreenGeometry::Screen> screenOf(const QRectF& frame) const;

    // Window-system coordinates (origin at the primary screen's bottom-left, y up) and back;
    // unchanged without a primary screen.
    QRectF toWindowSystem(const QRectF& global) const;
    QRectF fromWindowSystem(const QRectF& frame) const;

    // The screens of the running GUI application (QGuiApplication's).
    static DesktopScreens& system();

signals:
    // A screen came or went, or a screen's frame, visible part or the primary screen changed.
    // Sent for each change the system reports, so one reconfiguration may send several.
    void screensChanged();
};
