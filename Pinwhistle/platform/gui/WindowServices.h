#pragma once

#include <QObject>
#include <QRegion>
#include <QWindow>

#include <memory>
#include <optional>

class QWidget;

// What the window manager does for top-level windows that Qt has no API for: the "above" layer,
// taskbar and pager listing, virtual desktops, activation with and without the keyboard focus,
// the stacking order, compositor detection, shape masks and the attention hint. Under X11 this
// is EWMH (_NET_WM_STATE, _NET_WM_DESKTOP, _NET_ACTIVE_WINDOW, ...) on Qt's own connection;
// elsewhere (offscreen, tests) a fake that keeps the same state in memory.
//
// Make one for the whole life of the app (the composition root) and hand it to whoever needs it:
// under X11 it also watches the compositor, and tells Qt the real position of a top-level that a
// window manager placed without saying so (openbox), which Qt would otherwise keep wrong until
// the window next moves.
//
// Every call takes the QWindow of a top-level (WindowServices::windowOf(widget) for a QWidget).
// None of them re-creates or hides the window: never change window flags with
// QWidget::setWindowFlags on a shown window, it unmaps and re-creates it.
// The window name is QWindow::setTitle (WM_NAME and _NET_WM_NAME), nothing more is needed.
// All calls belong to the GUI thread.
class WindowServices : public QObject {
    Q_OBJECT
public:
    // The X11 services under the xcb platform, the fake on every other platform.
    static std::unique_ptr<WindowServices> create(QObject* parent = nullptr);
    // The native window of a top-level widget, created if the widget has none yet.
    static QWindow* windowOf(QWidget* widget);
    // A rectangle of `size` with corners rounded by `radius`, whole pixels: the shape of a window
    // drawn with rounded corners where no compositor can make the corners transparent.
    static QRegion roundedRectShape(const QSize& size, qreal radius);

    using QObject::QObject;

    // The "above" layer (_NET_WM_STATE_ABOVE): kept above normal windows, applied live and
    // kept across hide and show. The window's Qt flags stay as they are (a change of them
    // would make Qt re-create the native window at its next show).
    virtual void setAbove(QWindow* window, bool above) = 0;
    // Left out of taskbars and pagers (_NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER). Kept across
    // hide and show.
    virtual void setSkipTaskbar(QWindow* window, bool skip) = 0;

    // On every desktop (_NET_WM_DESKTOP 0xFFFFFFFF), or on one: the current desktop when it
    // changes to one. Set before the first show where possible; kept across hide and show.
    virtual void setOnAllDesktops(QWindow* window, bool all) = 0;
    // Whether the window is on the desktop shown now: true for all-desktop windows, and whenever
    // the window manager publishes no desktops (none running, or not EWMH).
    virtual bool isOnActiveDesktop(QWindow* window) const = 0;
    // Brings a window from another desktop to the current one.
    virtual void moveToCurrentDesktop(QWindow* window) = 0;

    // Shows and raises the window and gives it the keyboard focus, asking as a pager does
    // (_NET_ACTIVE_WINDOW with source indication 2), which focus-stealing prevention lets pass.
    virtual void activate(QWindow* window) = 0;
    // Shows the window if it is hidden and raises it, without taking the focus from the window
    // that has it (in any application).
    virtual void showWithoutActivating(QWindow* window) = 0;
    // The window that has the focus now, of any client (0 when none or unknown): what the
    // palette remembers to give the focus back to.
    virtual WId activeWindow() const = 0;
    // Gives the focus to a window of any client; false when that window is gone.
    virtual bool activateWindow(WId window) = 0;
    // Lets the window manager move the window with the pointer while the left button stays
    // down (_NET_WM_MOVERESIZE from the pointer's global position), once the app's own grabs
    // of the pointer are released so that the window manager can take it; false when it
    // cannot (no window manager, or one without that request).
    virtual bool startMove(QWindow* window, const QPoint& pointer) = 0;
    // The process a window of any client belongs to, as the client says (_NET_WM_PID); none
    // when it does not say or the window is gone.
    virtual std::optional<qint64> processOf(WId window) const = 0;

    // `windows` sorted front to back as the window manager stacks them (_NET_CLIENT_LIST_STACKING,
    // else the server's own order). Windows it does not list (hidden ones) follow, in the order
    // given.
    virtual QList<QWindow*> frontToBack(const QList<QWindow*>& windows) const = 0;
    // Stacks `window` directly below `reference` (below its window-manager frame). Works for
    // managed windows and for override-redirect ones.
    virtual void restackBelow(QWindow* window, QWindow* reference) = 0;

    // A compositing manager runs (an owner of _NET_WM_CM_S<screen>): translucent windows can show
    // what is behind them. Without one they are drawn opaque, with shape masks for round corners.
    virtual bool hasCompositor() const = 0;

    // Clips the window to `shape` (device-independent pixels of the window, an XShape bounding
    // mask under X11); an empty region removes the clip.
    virtual void setShape(QWindow* window, const QRegion& shape) = 0;

    // The urgency hint (ICCCM WM_HINTS urgency and _NET_WM_STATE_DEMANDS_ATTENTION): the window
    // asks for the user's attention until it is activated or the hint is cleared.
    virtual void setUrgent(QWindow* window, bool urgent) = 0;

    // Whether the window and every window above it in the tree (the window manager's frame) are
    // mapped: false while it is hidden, minimised or on another desktop.
    virtual bool isViewable(QWindow* window) const = 0;
    // Reports through frameChanged every move, resize, restack, map and unmap of the window's
    // frame (the window manager's reparenting window, or the window itself without one) until
    // as many unwatchFrame calls as watchFrame calls were made.
    virtual void watchFrame(QWindow* window) = 0;
    virtual void unwatchFrame(QWindow* window) = 0;

signals:
    void compositorChanged(bool hasCompositor);
    void frameChanged(QWindow* window);

protected:
    // Shows a hidden window so that it does not take the focus when it is mapped.
    static void showInactive(QWindow* window);
};
