#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct xcb_connection_t;

// Reads an X server from outside over a connection of its own, as xprop, xwininfo or a pager
// would: what the window manager and other clients see of the app's windows.
class X11Probe {
public:
    // $DISPLAY when `display` is empty.
    explicit X11Probe(const QString& display = {});
    ~X11Probe();
    X11Probe(const X11Probe&) = delete;
    X11Probe& operator=(const X11Probe&) = delete;

    bool isConnected() const;
    quint32 root() const { return m_root; }
    quint32 atom(const char* name) const;

    // The 32-bit values of a property (empty when absent); `type` 0 takes any type.
    std::vector<quint32> property(quint32 window, const char* name, quint32 type = 0) const;
    std::optional<quint32> cardinal(quint32 window, const char* name) const;
    // The names of the atoms in _NET_WM_STATE.
    QStringList netWmState(quint32 window) const;
    quint32 activeWindow() const;
    std::optional<quint32> currentDesktop() const;
    std::optional<quint32> desktopOf(quint32 window) const;
    quint32 wmHintsFlags(quint32 window) const;

    // The children of the root, bottom to top: window-manager frames and override-redirect
    // windows.
    QList<quint32> rootChildren() const;
    // _NET_CLIENT_LIST_STACKING, bottom to top.
    QList<quint32> clientStacking() const;
    // The window's ancestor right below the root (its frame), the window itself without one.
    quint32 topLevelOf(quint32 window) const;
    QRect geometry(quint32 window) const; // in root coordinates
    // The window with the frame its _NET_FRAME_EXTENTS give around it; none until the window
    // manager has set them.
    std::optional<QRect> framedGeometry(quint32 window) const;
    bool isViewable(quint32 window) const;
    bool isOverrideRedirect(quint32 window) const;
    QList<QRect> boundingShape(quint32 window) const;
    QList<QRect> inputShape(quint32 window) const;
    // The window with the X input focus (what a client without a window manager gets).
    quint32 focusWindow() const;

    bool hasSelectionOwner(const QString& selection) const;
    // _NET_SUPPORTING_WM_CHECK names a live window.
    bool hasWindowManager() const;
    // Maps windows of its own until the window manager takes one into a frame (bounded): the
    // window manager is not only there but handles new windows.
    bool windowManagerTakesWindows(int milliseconds) const;
    // Asks for another desktop as a pager does.
    void switchToDesktop(quint32 desktop) const;
    // Moves a window as another client would (a request the window manager carries out).
    void move(quint32 window, const QPoint& topLeft) const;

private:
    xcb_connection_t* m_c = nullptr;
    quint32 m_root = 0;
};
