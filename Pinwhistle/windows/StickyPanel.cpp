/*
 * Applies a note window's input rules ahead of its content and sorts geometry changes into the
 * app's own and outside ones. The filter on the native window hands events to handlers, whose true
 * result keeps the event from the content. A left press on the title strip just records where it
 * happened; the first move with the button held turns it into a drag, which then takes the pointer
 * events until it ends. setFrame queues its target so that late reports of it are recognised, and
 * other changes go through the delegate to the manager to be saved.
 */
#include "windows/StickyPanel.h"

#include "platform/NotificationCenter.h"
#include "platform/gui/DesktopScreens.h"
#include "platform/gui/WindowServices.h"
#include "store/AppSettings.h"
#include "windows/FrameTween.h"
#include "windows/StickyPanelDragLoop.h"
#include "windows/StickyWindowManager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

namespace {

// Cap on targets waiting for their report. Setting a 33rd drops the oldest, which can then no
// longer be recognised.
constexpr std::size_t pendingFramesKept = 32;
// The opacity change per point of a precise (touchpad) scroll and per wheel line.
constexpr double opacityPerScrollPoint = 0.005;
constexpr double opacityPerWheelLine = 0.05;

// Built at first use, so it does not depend on the order in which static objects are initialised.
// Panels are appended as they are constructed, which keeps the list in creation order.
QList<StickyPanel*>& panels() {
    static QList<StickyPanel*> list;
    return list;
}

Qt::CursorShape cursorFor(Qt::Edges edges) {
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling = (edges & Qt::LeftEdge) == bool(edges & Qt::TopEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    // An empty set would also come out as the vertical cursor, so the caller asks only when there
    // is an edge.
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

StickyPanel::StickyPanel(Services services)
    // The focus rule in the flags from the start: a change of a window's flags makes Qt
    // re-create its native window at the next show.
    : FramedWindow(nullptr, Qt::Tool | Qt::FramelessWindowHint |
                                (s_searchActive ? Qt::WindowDoesNotAcceptFocus : Qt::Widget))
    , m_windows(services.windows)
    , m_screens(services.screens)
    , m_clock(services.clock ? services.clock : &Clock::system())
    , m_notifications(services.notifications ? services.notifications
                                             : &NotificationCenter::defaultCenter())
    , m_clickSound(services.clickSound) {
    Q_ASSERT(m_windows && m_screens);
    // Translucent from the start: the visual is chosen when the native window is made.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    // The filter sits on the QWindow, where input arrives before Qt hands it to the widgets.
    // `m_filtered` remembers which window that was, for the test in eventFilter and for the
    // destructor.
    QWindow* window = WindowServices::windowOf(this);
    m_filtered = window;
    window->installEventFilter(this);
    m_windows->setSkipTaskbar(window, true);
    panels().append(this);
}

StickyPanel::~StickyPanel() {
    // Off the list first, so that a lookup made during the rest of the teardown no longer finds
    // this panel.
    panels().removeAll(this);
    m_drag.reset();
    m_glideTimer.reset();
    // Nothing is saved any more while the content goes.
    m_delegate.reset();
    if (m_filtered)
        m_filtered->removeEventFilter(this);
}

const QList<StickyPanel*>& StickyPanel::allPanels() {
    return panels();
}

QList<StickyPanel*> StickyPanel::connectablePanels() {
    QList<StickyPanel*> result;
    for (StickyPanel* panel : panels()) {
        if (panel->isVisible() && !panel->isHiddenByManager &&
            panel->m_windows->isOnActiveDesktop(panel->windowHandle()))
            result.append(panel);
    }
    return result;
}

QRectF StickyPanel::frame() const {
    return m_screens->toWindowSystem(QRectF(geometry()));
}

void StickyPanel::setFrame(const QRectF& frame) {
    // Rounding comes before the comparison: a shift by a fraction that lands on the same pixels
    // ends here and leaves no entry waiting for a report.
    const QRect target = m_screens->fromWindowSystem(frame).toRect();
    if (target == geometry())
        return;
    // The events sent inside setGeometry do not use up this entry, because isChangeToSave turns
    // them away before the lookup. It is there for reports that arrive after setFrame has
    // returned.
    m_pendingFrames.push_back({target});
    while (m_pendingFrames.size() > pendingFramesKept)
        m_pendingFrames.pop_front();
    // One change of the frame, one save, however many events Qt sends for it.
    m_settingFrame = true;
    m_changedWhileSetting = false;
    setGeometry(target);
    m_settingFrame = false;
    // windowDidMove stands for a resize too, since both delegate calls run the same save.
    if (m_changedWhileSetting && isVisible() && m_delegate)
        m_delegate->windowDidMove();
}

void StickyPanel::setContent(QWidget* content) {
    if (m_content == content)
        return;
    // The former view is destroyed here, so a caller must not go on using its pointer. Passing
    // null leaves the panel empty.
    delete m_content;
    m_content = content;
    if (m_content) {
        m_content->setParent(this);
        m_content->setGeometry(rect());
        m_content->show();
    }
}

void StickyPanel::setDelegate(std::unique_ptr<StickyWindowDelegate> delegate) {
    m_delegate = std::move(delegate);
}

void StickyPanel::setResizable(bool resizable) {
    m_resizable = resizable;
}

void StickyPanel::setMinimumFrameSize(const QSizeF& size) {
    m_minimumFrameSize = size;
    // The window manager holds a resize it runs to the same minimum.
    if (QWindow* window = windowHandle())
        window->setMinimumSize(size.toSize());
}

// Two conditions share one window flag, so the end of one leaves the other in force: a panel shown
// again while the palette is open still refuses the focus. Comparing with the present flag first
// avoids a needless change.
void StickyPanel::applySearchActive() {
    QWindow* window = windowHandle();
    const bool refusesFocus = s_searchActive || isHiddenByManager;
    if (window && window->flags().testFlag(Qt::WindowDoesNotAcceptFocus) != refusesFocus)
        window->setFlag(Qt::WindowDoesNotAcceptFocus, refusesFocus);
}

void StickyPanel::setHiddenByManager(bool hidden) {
    if (isHiddenByManager == hidden)
        return;
    // Must be set before applySearchActive below, which reads it to choose the focus flag.
    isHiddenByManager = hidden;
    QWindow* window = WindowServices::windowOf(this);
    window->setFlag(Qt::WindowTransparentForInput, hidden);
    applySearchActive();
    if (hidden) {
        // Kept in a QPointer: if this widget is deleted while the panel is hidden, it reads as
        // null at the show and the focus step is skipped.
        m_focusBeforeHiding = focusWidget();
        if (m_focusBeforeHiding)
            m_focusBeforeHiding->clearFocus();
    } else if (m_focusBeforeHiding) {
        // Back where it was, without taking the keyboard from another window.
        m_focusBeforeHiding->setFocus(Qt::OtherFocusReason);
        m_focusBeforeHiding.clear();
    }
}

bool StickyPanel::isKey() const {
    // The second test matters when no window has the focus: both sides are then null for a panel
    // without a native window, and it would count as focused.
    return QGuiApplication::focusWindow() == windowHandle() && windowHandle();
}

void StickyPanel::makeKeyAndOrderFront() {
    QWindow* window = WindowServices::windowOf(this);
    if (canBecomeKey())
        m_windows->activate(window);
    else
        m_windows->showWithoutActivating(window);
}

void StickyPanel::requestAttention() {
    m_wantsAttention = true;
    m_windows->setUrgent(WindowServices::windowOf(this), true);
}

// A read-only QTextEdit is passed over, but its children are still searched. A null view gives
// null.
QTextEdit* StickyPanel::findTextView(QWidget* view) {
    if (!view)
        return nullptr;
    if (auto* text = qobject_cast<QTextEdit*>(view); text && !text->isReadOnly())
        return text;
    for (QObject* child : view->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            if (QTextEdit* found = findTextView(widget))
                return found;
        }
    }
    return nullptr;
}

void StickyPanel::updateShape() {
    // The rounded region is cut for the present size and is out of date after a resize, which is
    // why resizeEvent, showEvent and the expose case all come back here.
    QWindow* window = WindowServices::windowOf(this);
    if (m_windows->hasCompositor())
        m_windows->setShape(window, QRegion());
    else
        m_windows->setShape(window, WindowServices::roundedRectShape(size(), cornerRadius));
}

// ---- Frame changes ----

bool StickyPanel::confirmsPendingPosition(const QPoint& position) {
    // Looks for the oldest entry whose position is still unreported. With A, B and C waiting, a
    // report of B's position marks B and drops A, while C goes on waiting.
    const auto it = std::find_if(
        m_pendingFrames.begin(), m_pendingFrames.end(), [&position](const PendingFrame& pending) {
            return !pending.positionSeen && pending.geometry.topLeft() == position;
        });
    if (it == m_pendingFrames.end())
        return false;
    // The matched entry stays queued with its mark, because its size may still be reported by a
    // separate event.
    it->positionSeen = true;
    // The window system reports in order: what the app set before this is past.
    m_pendingFrames.erase(m_pendingFrames.begin(), it);
    return true;
}

// The same lookup by size. The separate marks let one entry be confirmed twice, once by a move and
// once by a resize.
bool StickyPanel::confirmsPendingSize(const QSize& size) {
    const auto it = std::find_if(m_pendingFrames.begin(), m_pendingFrames.end(),
                                 [&size](const PendingFrame& pending) {
                                     return !pending.sizeSeen && pending.geometry.size() == size;
                                 });
    if (it == m_pendingFrames.end())
        return false;
    it->sizeSeen = true;
    m_pendingFrames.erase(m_pendingFrames.begin(), it);
    return true;
}

// Has a side effect: an event that arrives during setFrame is noted here, and setFrame reads the
// note once setGeometry has returned.
bool StickyPanel::isChangeToSave() {
    if (m_settingFrame) {
        m_changedWhileSetting = true;
        return false;
    }
    // A hidden panel is being placed (and Qt sends the moves it kept for the show), or the
    // window manager is still taking the new window in (reparenting reports passing
    // positions): nobody has moved it yet.
    return isVisible() && windowHandle() && windowHandle()->isExposed();
}

void StickyPanel::moveEvent(QMoveEvent* event) {
    FramedWindow::moveEvent(event);
    if (!isChangeToSave())
        return;
    // pos() can be compared with the stored geometry because the panel is frameless; on a framed
    // window it would give the corner of the frame instead.
    if (confirmsPendingPosition(pos()))
        return;
    // A position that matches no entry came from outside, so the targets still waiting are given
    // up. A later report equal to one of them counts as a change.
    m_pendingFrames.clear();
    if (m_delegate)
        m_delegate->windowDidMove();
}

void StickyPanel::resizeEvent(QResizeEvent* event) {
    FramedWindow::resizeEvent(event);
    // Content and shape follow before the test for saving, because the app's own resizes need both
    // as well.
    if (m_content)
        m_content->setGeometry(rect());
    updateShape();
    if (!isChangeToSave())
        return;
    if (confirmsPendingSize(size()))
        return;
    m_pendingFrames.clear();
    if (m_delegate)
        m_delegate->windowDidResize();
}

void StickyPanel::showEvent(QShowEvent* event) {
    FramedWindow::showEvent(event);
    updateShape();
}

void StickyPanel::enterEvent(QEnterEvent* event) {
    FramedWindow::enterEvent(event);
    if (s_searchActive || isKey() || !AppSettings::boolean(SettingsKey::focusOnHover, false))
        return;
    makeKeyAndOrderFront();
    // A panel without an editable text view is still activated; just this focus step falls away.
    if (QTextEdit* text = findTextView(m_content))
        text->setFocus(Qt::MouseFocusReason);
}

// ---- Events before the content sees them ----

bool StickyPanel::eventFilter(QObject* watched, QEvent* event) {
    // `m_passingThrough` lets the release made by releasePressTarget reach the content. Handled
    // here instead, it would end in handleRelease, which clears `pendingGroupDrag`, and a group
    // drag about to start would turn into a single one.
    if (watched != m_filtered || m_passingThrough)
        return FramedWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Expose:
        // A native window made anew (as Qt does at a show after a change of flags) has no
        // shape yet.
        if (m_filtered->isExposed())
            updateShape();
        return false;
    case QEvent::FocusIn:
        // The exchange reads and clears the request in one step, so the hint is taken off once per
        // request and not at every focus change.
        if (std::exchange(m_wantsAttention, false))
            m_windows->setUrgent(m_filtered, false);
        return false;
    case QEvent::KeyPress:
        // The order matters: a panel hidden by hide-all swallows the key before handleKey, so
        // Ctrl+W closes nothing there.
        return isHiddenByManager || handleKey(static_cast<QKeyEvent&>(*event));
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
        return isHiddenByManager;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (m_drag)
            return true; // waits until the drag ends
        // A double click goes on to the content and arms no drag or resize.
        if (event->type() == QEvent::MouseButtonDblClick)
            return false;
        {
            auto& mouse = static_cast<QMouseEvent&>(*event);
            if (mouse.button() == Qt::LeftButton)
                return handleLeftPress(mouse);
            if (mouse.button() == Qt::MiddleButton)
                return handleMiddlePress(mouse);
            return false;
        }
    case QEvent::MouseMove:
        return handleMove(static_cast<QMouseEvent&>(*event));
    case QEvent::MouseButtonRelease:
        return handleRelease(static_cast<QMouseEvent&>(*event));
    case QEvent::Wheel:
        return m_drag || handleWheel(static_cast<QWheelEvent&>(*event));
    default:
        return false;
    }
}

bool StickyPanel::inTitleStrip(const QPointF& local) const {
    return local.y() < titleStripHeight;
}

Qt::Edges StickyPanel::edgesAt(const QPointF& local) const {
    const double x = local.x();
    const double y = local.y();
    const double w = width();
    const double h = height();
    // Without this test a point left of the panel would pass `x < resizeMargin` and count as the
    // left edge.
    if (x < 0 || y < 0 || x >= w || y >= h)
        return {};
    bool left = x < resizeMargin;
    bool right = x >= w - resizeMargin;
    bool top = y < resizeMargin;
    bool bottom = y >= h - resizeMargin;
    // Near a corner an edge takes the corner with it.
    if (top || bottom) {
        // One axis must hit its narrow margin before the other is widened. At (10, 3) the top
        // margin hits and 10 < 14 adds the left edge, which makes a corner; at (10, 10) neither
        // margin hits and the result is empty.
        left = left || x < resizeCorner;
        right = right || x >= w - resizeCorner;
    }
    if (left || right) {
        top = top || y < resizeCorner;
        bottom = bottom || y >= h - resizeCorner;
    }
    Qt::Edges edges;
    edges.setFlag(Qt::LeftEdge, left);
    edges.setFlag(Qt::RightEdge, right);
    edges.setFlag(Qt::TopEdge, top);
    edges.setFlag(Qt::BottomEdge, bottom);
    return edges;
}

// `m_edgeCursor` records that the panel has put up a resize cursor. Leaving the edge then restores
// the cursor of the child under the pointer, or the panel's own, once, and later moves inside
// leave the cursor alone.
void StickyPanel::updateEdgeCursor(const QPointF& local) {
    QWindow* window = windowHandle();
    const Qt::Edges edges = m_resizable && !s_searchActive ? edgesAt(local) : Qt::Edges();
    if (edges) {
        window->setCursor(cursorFor(edges));
        m_edgeCursor = true;
    } else if (m_edgeCursor) {
        const QWidget* under = childAt(local.toPoint());
        window->setCursor(under ? under->cursor() : cursor());
        m_edgeCursor = false;
    }
}

QPointF StickyPanel::globalWindowSystemPoint(const QPointF& global) const {
    // A rectangle without size stands for the point: having no height, it has the same corner
    // whichever way the y axis runs.
    return m_screens->toWindowSystem(QRectF(global, QSizeF(0, 0))).topLeft();
}

bool StickyPanel::handleKey(QKeyEvent& event) {
    // Naming the other modifiers makes the match exact: Ctrl+Shift+W goes on to the content, and
    // so does Ctrl+W on a panel without a note id.
    constexpr Qt::KeyboardModifiers judged = Qt::ShiftModifier | Qt::ControlModifier |
                                             Qt::AltModifier | Qt::MetaModifier |
                                             Qt::KeypadModifier;
    if ((event.modifiers() & judged) != Qt::ControlModifier || event.key() != Qt::Key_W || !noteId)
        return false;
    m_notifications->post(NotificationName::StickyCloseNote, *noteId);
    return true;
}

// Edges are tested before the title strip because the top margin lies inside it. A press on an
// edge is consumed, while one on the strip is recorded and still passed on, so controls in the
// strip get their clicks as long as no move follows.
bool StickyPanel::handleLeftPress(QMouseEvent& event) {
    if (s_searchActive)
        return false;
    const QPointF local = event.position();
    if (m_resizable) {
        if (const Qt::Edges edges = edgesAt(local)) {
            if (!isKey())
                makeKeyAndOrderFront();
            // When the window manager accepts, no gesture is recorded here and the new sizes come
            // in through resizeEvent.
            if (!windowHandle()->startSystemResize(edges)) {
                // No window manager runs the resize: the panel does.
                m_gesture = Gesture::resize;
                m_gestureButton = Qt::LeftButton;
                m_resizeEdges = edges;
                // Pointer and frame are both taken at the press. Each later step is computed from
                // this pair, so rounding in setFrame does not add up over the resize.
                m_gestureStartPointer = globalWindowSystemPoint(event.globalPosition());
                m_gestureStartFrame = frame();
            }
            return true;
        }
    }
    if (inTitleStrip(local)) {
        pendingGroupDrag.reset();
        if (local.x() < width() - reservedCornerWidth) {
            const bool command = event.modifiers().testFlag(Qt::ControlModifier);
            const bool inverse = AppSettings::boolean(SettingsKey::inverseGroupDrag, false);
            const QList<StickyPanel*> group = findConnectedPanels(this);
            // The comparison is an exclusive or: with the setting off, Ctrl asks for the group;
            // with it on, a press without Ctrl does. A note with no touching neighbour forms a
            // group of one and is dragged alone.
            if (group.size() > 1 && command != inverse) {
                pendingGroupDrag.emplace();
                for (StickyPanel* p : group)
                    pendingGroupDrag->append(p);
            }
        }
        // Recorded for the whole strip, the reserved corner included. There no group was prepared,
        // so a drag moves this note alone.
        dragStartMouse = globalWindowSystemPoint(event.globalPosition());
    }
    if (!isKey())
        makeKeyAndOrderFront();
    return false;
}

bool StickyPanel::handleMiddlePress(QMouseEvent& event) {
    if (s_searchActive)
        return false;
    const QPointF local = event.position();
    if (noteId) {
        bool share = false;
        const QRectF dots = dotsRectByNoteId.value(*noteId);
        if (m_content && !dots.isNull() && dots.contains(local))
            share = true;
        const double x = local.x();
        // On a panel 300 wide this stripe runs from x = 224 up to, but not including, 272. It
        // counts whenever the dots rectangle was not hit, whether one is known or not.
        if (!share && inTitleStrip(local) && x >= width() - gripFallbackLeft &&
            x < width() - reservedCornerWidth)
            share = true;
        if (share) {
            makeKeyAndOrderFront();
            m_notifications->post(NotificationName::StickyShareNote, *noteId);
            return true;
        }
    }
    // On the title strip a middle press belongs to the drag of touching notes; a lone note
    // swallows it.
    if (!inTitleStrip(local))
        return false;
    const QList<StickyPanel*> group = findConnectedPanels(this);
    if (group.size() > 1) {
        makeKeyAndOrderFront();
        const QPointF pointer = globalWindowSystemPoint(event.globalPosition());
        // With the setting on, the middle button drags a single note, and that waits for the first
        // move; otherwise the group drag starts with the press itself.
        if (AppSettings::boolean(SettingsKey::inverseGroupDrag, false))
            middleDragStartMouse = pointer;
        else
            runGroupDrag(group, true, pointer);
    }
    return true;
}

bool StickyPanel::handleWheel(QWheelEvent& event) {
    if (s_searchActive || !noteId || !inTitleStrip(event.position()))
        return false;
    // Consumed without effect, so the opacity stops changing once the fingers have left the
    // touchpad, and the content does not scroll instead.
    if (event.phase() == Qt::ScrollMomentum)
        return true;
    // Pixel deltas win when there are any: 20 points give 20 * 0.005 = 0.1. An ordinary wheel
    // notch reports 120, which is one line and gives 0.05.
    const double delta = !event.pixelDelta().isNull()
                             ? event.pixelDelta().y() * opacityPerScrollPoint
                             : event.angleDelta().y() / 120.0 * opacityPerWheelLine;
    if (manager)
        manager->adjustOpacity(*noteId, delta);
    return true;
}

void StickyPanel::releasePressTarget() {
    const QPointF outside(-100000, -100000);
    QMouseEvent release(QEvent::MouseButtonRelease, outside, outside, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers before it returns, so the flag covers this release and is down again for
    // the events that follow.
    m_passingThrough = true;
    QCoreApplication::sendEvent(windowHandle(), &release);
    m_passingThrough = false;
}

bool StickyPanel::handleMove(QMouseEvent& event) {
    // Read first: a mouse event sent meanwhile (the press target's release) may change what
    // this event reports.
    const QPointF pointer = globalWindowSystemPoint(event.globalPosition());
    const Qt::MouseButtons buttons = event.buttons();
    const QPointF local = event.position();
    if (m_drag) {
        if (!(buttons & m_drag->button))
            endDrag(); // the release went elsewhere
        else
            dragStep(pointer);
        return true;
    }
    if (m_gesture == Gesture::resize) {
        if (!(buttons & m_gestureButton))
            m_gesture = Gesture::none;
        else
            followGesture(pointer);
        return true;
    }
    if (dragStartMouse && (buttons & Qt::LeftButton)) {
        // Taken out of the member in the same step, so that the next move cannot start a second
        // drag from the same press.
        const QPointF start = *std::exchange(dragStartMouse, std::nullopt);
        releasePressTarget();
        if (const auto pending = std::exchange(pendingGroupDrag, std::nullopt)) {
            QList<StickyPanel*> group;
            // The group was fixed at the press. A panel deleted since then reads as null and drops
            // out.
            for (const QPointer<StickyPanel>& p : *pending) {
                if (p)
                    group.append(p.data());
            }
            makeKeyAndOrderFront();
            // From the press, as the single drag: the move that started the drag counts.
            runGroupDrag(group, false, start);
        } else {
            runSnapDrag(start, false);
        }
    } else if (middleDragStartMouse && (buttons & Qt::MiddleButton)) {
        runSnapDrag(*std::exchange(middleDragStartMouse, std::nullopt), true);
    } else {
        // The edge cursor follows free hovering; with a button held it stays as it is.
        if (buttons == Qt::NoButton)
            updateEdgeCursor(local);
        return false;
    }
    // The move that started the loop is its first step.
    dragStep(pointer);
    return true;
}

void StickyPanel::followGesture(const QPointF& pointer) {
    const QPointF delta = pointer - m_gestureStartPointer;
    QRectF target = m_gestureStartFrame;
    {
        const double minW = m_minimumFrameSize.width();
        const double minH = m_minimumFrameSize.height();
        // y grows upward: the top edge is the frame's maxY.
        if (m_resizeEdges & Qt::LeftEdge) {
            // The right edge holds even at the minimum. A frame at x = 100 and 300 wide, its left
            // edge pulled 200 to the right with a minimum of 150, gives w = max(150, 100) = 150
            // and x = 100 + 300 - 150 = 250, so the right edge is still at 400.
            const double w = std::max(minW, m_gestureStartFrame.width() - delta.x());
            // setX keeps the right edge of a QRectF and changes its width, so the width has to be
            // set after it.
            target.setX(m_gestureStartFrame.x() + m_gestureStartFrame.width() - w);
            target.setWidth(w);
        }
        if (m_resizeEdges & Qt::RightEdge)
            target.setWidth(std::max(minW, m_gestureStartFrame.width() + delta.x()));
        // An upward move makes `delta.y()` positive and the frame taller, while y, the bottom
        // edge, stays.
        if (m_resizeEdges & Qt::TopEdge)
            target.setHeight(std::max(minH, m_gestureStartFrame.height() + delta.y()));
        if (m_resizeEdges & Qt::BottomEdge) {
            // The top edge is the fixed one here: y rises by what the height loses. As with x,
            // setY alters the height, which is therefore set last.
            const double h = std::max(minH, m_gestureStartFrame.height() - delta.y());
            target.setY(m_gestureStartFrame.y() + m_gestureStartFrame.height() - h);
            target.setHeight(h);
        }
    }
    // Going through setFrame marks the step as the app's own, so a late report of it is not taken
    // for an outside change.
    setFrame(target);
}

bool StickyPanel::handleRelease(QMouseEvent& event) {
    if (m_drag) {
        // Other buttons wait until the drag ends.
        if (event.button() == m_drag->button)
            endDrag();
        return true;
    }
    // The press was consumed, so its release is too; the content would otherwise see a release
    // without a press.
    if (m_gesture != Gesture::none && event.button() == m_gestureButton) {
        m_gesture = Gesture::none;
        return true;
    }
    // Reached by a press that no move turned into a drag: what it armed is dropped, and the
    // release goes on so that the click can complete.
    if (event.button() == Qt::LeftButton) {
        dragStartMouse.reset();
        pendingGroupDrag.reset();
    } else if (event.button() == Qt::MiddleButton)
        middleDragStartMouse.reset();
    return false;
}

// ---- The delegate ----

StickyWindowDelegate::StickyWindowDelegate(std::shared_ptr<NoteIdRef> noteIdRef,
                                           StickyWindowManager* manager)
    : m_noteIdRef(std::move(noteIdRef))
    , m_manager(manager) {}

void StickyWindowDelegate::saveUnlessAnimatingFromDisk() {
    // The manager is held in a QPointer and reads as null once it is gone. The id is read from the
    // shared holder at each call, so a change of the id takes effect without a new delegate.
    if (!m_manager || m_manager->isAnimatingFrame(m_noteIdRef->value))
        return;
    m_manager->saveWindowState(m_noteIdRef->value);
}
