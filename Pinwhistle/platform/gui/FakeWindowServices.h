#pragma once

#include "platform/gui/WindowServices.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <vector>

// WindowServices without a window manager: the services used off X11 (offscreen, Wayland
// without X) and by tests. It shows, raises and focuses windows through Qt, keeps everything
// else as state that tests read and set: the stacking order (bottom to top), desktops, the
// compositor, what was asked of each window. Windows drop out when they are destroyed.
class FakeWindowServices : public WindowServices {
    Q_OBJECT
public:
    struct Call {
        QString name; // the member called: "setAbove", "activate", ...
        QPointer<QWindow> window;
        QVariant argument; // the Boolean or region argument, if any
    };

    explicit FakeWindowServices(QObject* parent = nullptr);

    void setAbove(QWindow* window, bool above) override;
    void setSkipTaskbar(QWindow* window, bool skip) override;
    void setOnAllDesktops(QWindow* window, bool all) override;
    bool isOnActiveDesktop(QWindow* window) const override;
    void moveToCurrentDesktop(QWindow* window) override;
    void activate(QWindow* window) override;
    void showWithoutActivating(QWindow* window) override;
    WId activeWindow() const override;
    bool activateWindow(WId window) override;
    std::optional<qint64> processOf(WId window) const override;
    // Recorded; answers as setMovesWindows() said (false at first: no window manager's move).
    bool startMove(QWindow* window, const QPoint& pointer) override;
    QList<QWindow*> frontToBack(const QList<QWindow*>& windows) const override;
    void restackBelow(QWindow* window, QWindow* reference) override;
    bool hasCompositor() const override { return m_compositor; }
    void setShape(QWindow* window, const QRegion& shape) override;
    void setUrgent(QWindow* window, bool urgent) override;
    bool isViewable(QWindow* window) const override;
    void watchFrame(QWindow* window) override;
    void unwatchFrame(QWindow* window) override;

    // What tests read.
    const std::vector<Call>& calls() const { return m_calls; }
    int callCount(const QString& name, QWindow* window = nullptr) const;
    void clearCalls() { m_calls.clear(); }
    bool isAbove(QWindow* window) const;
    bool skipsTaskbar(QWindow* window) const;
    bool isUrgent(QWindow* window) const;
    QRegion shapeOf(QWindow* window) const;
    bool isWatched(QWindow* window) const;
    // The window's desktop: 0xFFFFFFFF for all desktops, none before it was given one.
    std::optional<quint32> desktopOf(QWindow* window) const;
    // Bottom to top; windows enter on their first show, raise or restack.
    QList<QWindow*> stacking() const;

    // What tests set.
    // A window of another client, of the given process (none: it does not say).
    void addForeignWindow(WId window, std::optional<qint64> process);
    void removeForeignWindow(WId window);
    // Gives the focus to a foreign window (0: to none), as a click into it would.
    void setActiveForeignWindow(WId window);
    void setMovesWindows(bool moves) { m_movesWindows = moves; }
    WId activeForeignWindow() const { return m_activeForeign; }
    void setCompositor(bool active); // emits compositorChanged when it changes
    void setCurrentDesktop(quint32 desktop);
    quint32 currentDesktop() const { return m_currentDesktop; }
    void setDesktop(QWindow* window, quint32 desktop);
    void setStacking(const QList<QWindow*>& bottomToTop);
    // Overrides isViewable (visible and on the active desktop by default) and reports the change
    // through frameChanged when the window is watched.
    void setViewable(QWindow* window, bool viewable);
    void clearViewable(QWindow* window);
    // As the window manager would report a move, restack, map or unmap of the frame.
    void reportFrameChange(QWindow* window);

private:
    struct State {
        bool above = false;
        bool skipTaskbar = false;
        bool urgent = false;
        std::optional<quint32> desktop;
        std::optional<bool> viewable;
        QRegion shape;
        int watches = 0;
    };
    State& stateOf(QWindow* window);
    const State* findState(QWindow* window) const;
    void record(const QString& name, QWindow* window, const QVariant& argument = {});
    void raiseToTop(QWindow* window);
    void track(QWindow* window);
    void forget(QObject* window);

    std::vector<Call> m_calls;
    // Keyed by the object, so that a window is forgotten from its destroyed() signal.
    QHash<const QObject*, State> m_states;
    QSet<const QObject*> m_tracked;
    QList<QWindow*> m_stacking;
    QPointer<QWindow> m_active;
    QHash<WId, std::optional<qint64>> m_foreign;
    WId m_activeForeign = 0;
    bool m_movesWindows = false;
    quint32 m_currentDesktop = 0;
    bool m_compositor = false;
};
