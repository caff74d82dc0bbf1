#pragma once

#include "noteview/NoteWindowServices.h"
#include "platform/Clock.h"
#include "windows/FramedWindow.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class DesktopScreens;
class NotificationCenter;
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
    // Faded out by hide-all; never a snapping or grouping neighbour.
    bool isHiddenByManager = false;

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

    // The drag of the title strip: follows the pointer until the button is released. The snap
    // drag and the group drag of touching notes take its place.
    void runSnapDrag(const QPointF& startMouse, bool useMiddleButton);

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
    enum class Gesture { none, move, resize };

    // The event rules; true consumes the event.
    bool handleKey(QKeyEvent& event);
    bool handleLeftPress(QMouseEvent& event);
    bool handleMiddlePress(QMouseEvent& event);
    bool handleWheel(QWheelEvent& event);
    bool handleMove(QMouseEvent& event);
    bool handleRelease(QMouseEvent& event);
    // The frame the running move or resize gives for the pointer's position.
    void followGesture(const QPointF& pointer);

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
