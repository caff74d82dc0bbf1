#pragma once

#include "noteview/NoteWindowServices.h"
#include "platform/Clock.h"
#include "windows/FramedWindow.h"
#include "windows/SnapSmoother.h"
#include "windows/TutorialCoordinator.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QSizeF>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class DesktopScreens;
class FrameTween;
class NotificationCenter;
class SnapClickSound;
class QTextEdit;
class StickyWindowDelegate;
class StickyWindowManager;
class WindowServices;

// The window of every note: a frameless, translucent top-level (a utility window kept out of
// taskbars and pagers) that the window manager creates, configures and owns, and that hosts
// the note's view filling it. It decides how a note window reacts to the pointer and the keys
// before its content sees them (an event filter on its QWindow): Ctrl+W closes the note, a
// press on an edge or corner resizes it, a drag on the title strip moves it, a middle click on
// the grip dots asks for the share picker, the wheel on the title strip changes the note's
// opacity, and the pointer entering it may focus its editor. While the command palette is open
// it takes no focus and starts nothing.
//
// Frames are in window-system coordinates (origin at the primary screen's bottom-left, y up).
// Moves and resizes reach its delegate, which writes them to the note file; a frame the window
// manager merely confirms after the app set it is no new change. Main thread only.
class StickyPanel : public FramedWindow, public StickyPanelDots {
    Q_OBJECT
public:
    struct Services {
        WindowServices* windows = nullptr;           // required
        DesktopScreens* screens = nullptr;           // required
        Clock* clock = nullptr;                      // Clock::system() when none
        NotificationCenter* notifications = nullptr; // the default center when none
        SnapClickSound* clickSound = nullptr;        // silent when none
    };

    explicit StickyPanel(Services services);
    ~StickyPanel() override;

    // Geometry of the event rules, in points from the panel's top-left corner.
    static constexpr double titleStripHeight = 28;
    static constexpr double reservedCornerWidth = 28; // the strip's right end: no group drag
    static constexpr double gripFallbackLeft = 76;    // width - 76 ... width - 28
    static constexpr double resizeMargin = 5;
    static constexpr double resizeCorner = 14;
    static constexpr double cornerRadius = 8;

    std::optional<QString> noteId;
    QPointer<StickyWindowManager> manager;
    // Faded out by hide-all; never a snapping or grouping neighbour. Read only: hide-all
    // sets it through setHiddenByManager.
    bool isHiddenByManager = false;
    // While hidden by hide-all the panel lets the pointer through to what lies below and
    // takes no keys: the editor gives up the focus (and gets it back when shown), so nothing
    // typed meanwhile reaches an invisible note.
    void setHiddenByManager(bool hidden);

    // Where a left press on the title strip happened (global window-system coordinates),
    // waiting for the first drag event; where a middle press that asks for a single drag
    // happened.
    std::optional<QPointF> dragStartMouse;
    std::optional<QPointF> middleDragStartMouse;

    QRectF frame() const override;
    // Every frame the app gives a panel goes through here (so that the window system's late
    // report of it is known for what it is); moves and resizes made otherwise count as the
    // user's or the window manager's.
    void setFrame(const QRectF& frame) override;

    // The note's view, filling the panel (owned by it).
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // Receives every move and resize that is a change of the frame; the panel owns it. None
    // (at quit) saves nothing more.
    void setDelegate(std::unique_ptr<StickyWindowDelegate> delegate);
    StickyWindowDelegate* delegate() const { return m_delegate.get(); }

    // Off while collapsed: edges and corners do not resize. The smallest frame a resize by the
    // user gives; frames set by the app are not held to it.
    bool isResizable() const { return m_resizable; }
    void setResizable(bool resizable);
    QSizeF minimumFrameSize() const { return m_minimumFrameSize; }
    void setMinimumFrameSize(const QSizeF& size);

    // While the command palette is open the panel takes no focus (and no gesture starts).
    static bool isSearchActive() { return s_searchActive; }
    bool canBecomeKey() const { return !s_searchActive; }
    void applySearchActive();

    // The window has the keyboard focus.
    bool isKey() const;
    // Raises and focuses it (unless the palette is open).
    void makeKeyAndOrderFront();
    // The urgency hint, until the panel is next activated.
    void requestAttention();

    // The first editable text view in a depth-first walk of the view and its children.
    static QTextEdit* findTextView(QWidget* view);

    // The visible panels the snapping and grouping may consider: shown, not hidden by hide-all,
    // on the desktop shown now.
    static QList<StickyPanel*> connectablePanels();
    static const QList<StickyPanel*>& allPanels();

    // Applies the rounded shape the window needs without a compositor (none with one).
    void updateShape();

    // ---- The snap drag and the group drag ----
    // Both run from the drag's first move to the driving button's release, fed by the
    // panel's event filter (the pointer is grabbed, so moves outside the panel come too);
    // other pointer events wait until the release. Pointer positions are global
    // window-system coordinates.
    //
    // The single snap drag moves this panel alone, pulled onto the snap lines of the other
    // notes and the screen with a glide, and settles onto the nearest line at the release.
    void runSnapDrag(const QPointF& startMouse, bool useMiddleButton);
    // The group drag moves the connected group (this panel among them) as one block whose
    // bounding box snaps the same way.
    // The drag starts from the pointer's position `startMouse` (the pointer now when none).
    void runGroupDrag(const QList<StickyPanel*>& group, bool useMiddleButton,
                      std::optional<QPointF> startMouse = std::nullopt);
    bool isDragging() const { return m_drag != nullptr; }

    // Neighbour frames of a drag, in the panels' creation order (which breaks ties between
    // equally near lines).
    using FrameCache = std::vector<std::pair<const StickyPanel*, QRectF>>;
    struct SnapStep {
        QPointF shown;   // the origin to display now
        QPointF settled; // the origin a release now would settle on
        bool attracted = false;
    };
    void resetSnapState();
    // One snap step of the frame (origin, size).
    SnapStep applySnap(const QPointF& origin, const QSizeF& size,
                       const QSet<const StickyPanel*>& excluding, const FrameCache& cache,
                       const QPointF& pointerDelta, bool quiet);
    // Moves each panel to its origin in 0.07 s; the completion runs once after the last.
    void settle(const std::vector<std::pair<StickyPanel*, QPointF>>& targets,
                std::function<void()> completion);
    // Ends the settle at its targets now, completions included.
    void finishSettling();
    bool isSettling() const;
    // The click (at most every 0.3 s), the grip-dot wave on every note of the new group and,
    // for a single drag, the tutorial's snap.
    void playConnectFeedback(const QList<StickyPanel*>& group, bool tutorialSnap);
    // The panels touching `from` directly or through others, `from` included, in the order
    // of `among` (connectablePanels() when none).
    static QList<StickyPanel*> findConnectedPanels(StickyPanel* from,
                                                   std::optional<QList<StickyPanel*>> among = {});
    static constexpr double settleDuration = 0.07;
    static constexpr double soundInterval = 0.3;
    static constexpr double fastPointerSpeed = 1000;
    static constexpr Clock::Milliseconds glideInterval{8}; // 1/120 s

    // The snap state of the last drag.
    std::optional<double> snapLineX;
    std::optional<double> snapLineY;
    SnapSmoother snapSmoother;
    double pointerSpeed = 0;
    std::optional<double> lastPointerTime;
    bool didSnap = false;
    QString lastSnapDirection = QStringLiteral("both");
    std::optional<double> lastSoundTime;
    std::optional<QList<QPointer<StickyPanel>>> pendingGroupDrag;

    // ---- The snap tutorial ----
    // The two tutorial note ids from the settings; none unless both are there.
    static std::optional<std::pair<QString, QString>> tutorialNoteIds();
    // Feeds the tutorial an event of the drag loops: writes the new step, posts the texts
    // and schedules the end.
    void handleTutorial(const TutorialCoordinator::Event& event);
    void postTutorialUpdate(const QString& noteId, const QString& content);
    // A tutorial note deleted by the user ends the tutorial at once.
    static void checkTutorialNoteDeleted(const QString& noteId, NotificationCenter& center);

    WindowServices& windowServices() const { return *m_windows; }
    DesktopScreens& screens() const { return *m_screens; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    struct PendingFrame {
        QRect geometry; // global, as Qt reports it
        bool positionSeen = false;
        bool sizeSeen = false;
    };
    enum class Gesture { none, resize };
    struct DragLoop;

    // The event rules; true consumes the event.
    bool handleKey(QKeyEvent& event);
    bool handleLeftPress(QMouseEvent& event);
    bool handleMiddlePress(QMouseEvent& event);
    bool handleWheel(QWheelEvent& event);
    bool handleMove(QMouseEvent& event);
    bool handleRelease(QMouseEvent& event);
    // The frame the running resize gives for the pointer's position.
    void followGesture(const QPointF& pointer);
    // The drag loops' steps: a move of the pointer, a glide step without one, the release.
    void dragStep(const QPointF& pointer);
    void glideStep();
    void endDrag();
    void updateGlideTimer();
    // The frames of the connectable panels outside `excluded`, as a drag starts.
    FrameCache makeFrameCache(const QSet<const StickyPanel*>& excluded) const;
    QPointF pointerLocation() const;
    void alignmentFeedback() const;

    bool inTitleStrip(const QPointF& local) const;
    Qt::Edges edgesAt(const QPointF& local) const;
    void updateEdgeCursor(const QPointF& local);
    // The press target lets go (a release far outside it), so that a gesture the panel takes
    // over never ends in a click on a title-bar slot.
    void releasePressTarget();
    QPointF globalWindowSystemPoint(const QPointF& global) const;
    // A move or resize Qt reports: the window system confirming a frame the app set, or a
    // change. True for a confirmation.
    bool confirmsPendingPosition(const QPoint& position);
    bool confirmsPendingSize(const QSize& size);
    // Whether a move or resize Qt reports now can be a change by the user or the window
    // manager.
    bool isChangeToSave();

    WindowServices* m_windows;
    DesktopScreens* m_screens;
    Clock* m_clock;
    NotificationCenter* m_notifications;
    QWidget* m_content = nullptr; // a child
    std::unique_ptr<StickyWindowDelegate> m_delegate;
    bool m_resizable = true;
    QSizeF m_minimumFrameSize{150, 100};
    // Frames the app set that the window system has not reported back yet: a report of one of
    // them is no new change (it may come late, after another frame was set).
    std::deque<PendingFrame> m_pendingFrames;
    // Inside setFrame: the moves and resizes Qt reports now are the app's own.
    bool m_settingFrame = false;
    bool m_changedWhileSetting = false;
    QPointer<QWindow> m_filtered;
    QPointer<QWidget> m_focusBeforeHiding;
    bool m_passingThrough = false;

    // The gesture the panel runs itself (a drag of the title strip, a resize without a window
    // manager to run it): where it started.
    Gesture m_gesture = Gesture::none;
    Qt::MouseButton m_gestureButton = Qt::NoButton;
    Qt::Edges m_resizeEdges;
    QPointF m_gestureStartPointer; // global window-system coordinates
    QRectF m_gestureStartFrame;
    bool m_edgeCursor = false;
    bool m_wantsAttention = false;

    SnapClickSound* m_clickSound;
    std::unique_ptr<DragLoop> m_drag;
    std::unique_ptr<Clock::Timer> m_glideTimer;
    // The grabbed panel holds every tween of its settle (a group's too).
    std::vector<std::unique_ptr<FrameTween>> m_settleTweens;

    static inline bool s_searchActive = false;
    friend class StickyWindowManager; // sets the palette's state for every panel
};

// Hears one panel's frame changes and saves them, for the note its id holder names, unless
// its manager is gone or a frame from disk is being animated for that note (the animation
// saves once at its end).
class StickyWindowDelegate {
public:
    StickyWindowDelegate(std::shared_ptr<NoteIdRef> noteIdRef, StickyWindowManager* manager);

    void windowDidMove() { saveUnlessAnimatingFromDisk(); }
    void windowDidResize() { saveUnlessAnimatingFromDisk(); }
    void saveUnlessAnimatingFromDisk();

    const std::shared_ptr<NoteIdRef>& noteIdRef() const { return m_noteIdRef; }

private:
    std::shared_ptr<NoteIdRef> m_noteIdRef;
    QPointer<StickyWindowManager> m_manager;
};
