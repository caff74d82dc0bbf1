/*
 * Shows a widget in a frameless window that points at an anchor with an arrow, and ties such a
 * window to a Boolean held elsewhere. Geometry runs one way: place() computes frame, edge and
 * arrow tip, present() stores them, and outline() turns them into the shape used for painting and
 * masking. Closing converges on hideEvent(), where m_open decides whether onClosed runs.
 * PopoverPresentation builds a new popover for each opening and clears onClosed when it closes the
 * popover itself, so the callback reports just the closings that came from outside.
 */
#include "noteview/NotePopover.h"

#include "noteview/VisualEffectBlur.h"
#include "platform/gui/AppPalette.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

// Qt::Popup grabs the pointer and the keyboard while open, Qt::ToolTip does not; the window type
// chosen here is what present() later tests. The content is taken over: after the release it
// belongs to this widget as a child.
NotePopover::NotePopover(std::unique_ptr<QWidget> content, QWidget* parent, Input input)
    : QWidget(parent, (input == Input::grabs ? Qt::Popup : Qt::ToolTip) | Qt::FramelessWindowHint |
                          Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    if (input == Input::passive)
        setAttribute(Qt::WA_ShowWithoutActivating);
    AppPalette::follow(this);
    auto* layout = new QVBoxLayout(this); // owned by this widget
    layout->setContentsMargins(0, arrowHeight, 0, 0);
    // The window is held at the layout's size hint, so content that grows or shrinks while shown
    // resizes it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_content = content.release();
    m_content->setParent(this);
    layout->addWidget(m_content);
}

NotePopover::~NotePopover() = default;

// Example: a 20 × 20 anchor at (100, 50), content 200 × 100, screen 1000 × 800 at the origin. The
// height with the arrow is 108, the room below 799 - 69 = 730, so it goes below at y = 70; the
// centre is 110, so x = 10 and the arrow's tip is at 100.
NotePopover::Placement NotePopover::place(const QRect& anchor, const QSize& content,
                                          const QRect& screen) {
    Placement p;
    const int width = content.width();
    const int height = content.height() + arrowHeight;
    const int roomBelow = screen.bottom() - anchor.bottom();
    const int roomAbove = anchor.top() - screen.top();
    // When neither side has the full height, the roomier one is taken, and below wins a tie.
    p.edge = (roomBelow >= height || roomBelow >= roomAbove) ? Edge::below : Edge::above;
    const int y = p.edge == Edge::below ? anchor.bottom() + 1 : anchor.top() - height;
    const int centre = anchor.left() + anchor.width() / 2;
    int x = centre - width / 2;
    // The left limit is applied last, so a popover wider than the screen starts at the screen's
    // left edge.
    x = std::max(screen.left(), std::min(x, screen.right() + 1 - width));
    p.frame = QRect(x, y, width, height);
    const int inset = cornerRadius + arrowHalfWidth;
    // The arrow's base must stay clear of the rounded corners: the inset is 8 + 9 = 17. An anchor
    // centred 10 points from the screen's left edge gives x = 0 and a tip at 17, not 10. At 34
    // points or narrower the range would be empty, so the tip goes to the middle.
    p.arrowX = width > 2 * inset ? std::clamp(centre - x, inset, width - inset) : width / 2;
    return p;
}

void NotePopover::present(QWidget* anchor) {
    m_anchor = anchor;
    const QRect anchorGlobal(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
    // The size is needed before the window is shown, so it is worked out from the hints. The
    // explicit limits come last: a content of fixed width gets that width whatever its hint says.
    const QSize contentSize = m_content->sizeHint()
                                  .expandedTo(m_content->minimumSizeHint())
                                  .expandedTo(m_content->minimumSize())
                                  .boundedTo(m_content->maximumSize());
    const Placement p = place(anchorGlobal, contentSize, available);
    m_edge = p.edge;
    m_arrowX = p.arrowX;
    // The arrow's strip moves to the side facing the anchor. Edge, tip and geometry must all be
    // set before the mask below, since outline() reads them.
    layout()->setContentsMargins(0, m_edge == Edge::below ? arrowHeight : 0, 0,
                                 m_edge == Edge::above ? arrowHeight : 0);
    setGeometry(p.frame);
    // Without a compositor the translucent corners cannot show what lies behind, so the window
    // itself is cut to the outline.
    if (!VisualEffectBlur::compositorRunning())
        setMask(QRegion(outline().toFillPolygon().toPolygon()));
    m_open = true;
    // A passive one takes no focus, so the focus moving among the app's windows (a note made
    // or hidden under it) says nothing about it.
    if (!m_focusWatch && windowType() == Qt::Popup) {
        // Connected once and kept, so presenting again adds no second watch.
        m_focusWatch = connect(qApp, &QGuiApplication::focusWindowChanged, this,
                               [this](QWindow* focus) { focusMoved(focus); });
    }
    show();
}

// Closes a grabbing popover when the focus goes to an unrelated window of the app. No focus window
// at all, the popover itself and its parent's window leave it open.
void NotePopover::focusMoved(QWindow* focus) {
    if (!focus || focus == windowHandle())
        return;
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (owner && focus == owner->windowHandle())
        return;
    // The signal gives a QWindow, so the widget behind it is looked up. It stays null for a window
    // without one; the popover then closes and no widget is made active.
    QWidget* focused = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowHandle() == focus)
            focused = window;
    }
    // A popup of its own (a calendar, a menu) is part of it.
    if (focused && (focused->windowType() == Qt::Popup || isAncestorOf(focused)))
        return;
    // Another window of the app came to the front (a hotkey's, say): the popover does not wait
    // behind it, and does not keep its keys. While a popup is open Qt leaves the widgets'
    // active window as it was, and gives the focus back to that one when the popup goes: the
    // window now in front is made the active one first.
    if (focused && QApplication::activeWindow() != focused)
        QApplication::setActiveWindow(focused);
    if (isVisible())
        close();
}

void NotePopover::dismiss() {
    if (isVisible())
        close();
    else
        m_open = false;
}

// The arrow's base lies 1 point inside the body, so the union is a single shape with no line
// between the two. For a 200 × 108 frame below its anchor with the tip at 100, the body starts at
// y = 8 and the arrow runs from (91, 9) over (100, 0) to (109, 9).
QPainterPath NotePopover::outline() const {
    const QRectF bounds = rect();
    const QRectF body = m_edge == Edge::below ? bounds.adjusted(0, arrowHeight, 0, 0)
                                              : bounds.adjusted(0, 0, 0, -arrowHeight);
    QPainterPath path;
    path.addRoundedRect(body, cornerRadius, cornerRadius);
    QPainterPath arrow;
    if (m_edge == Edge::below) {
        arrow.moveTo(m_arrowX - arrowHalfWidth, body.top() + 1);
        arrow.lineTo(m_arrowX, bounds.top());
        arrow.lineTo(m_arrowX + arrowHalfWidth, body.top() + 1);
    } else {
        arrow.moveTo(m_arrowX - arrowHalfWidth, body.bottom() - 1);
        arrow.lineTo(m_arrowX, bounds.bottom());
        arrow.lineTo(m_arrowX + arrowHalfWidth, body.bottom() - 1);
    }
    arrow.closeSubpath();
    return path.united(arrow);
}

void NotePopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = outline();
    painter.fillPath(path, palette().window());
    QColor border = palette().windowText().color();
    border.setAlphaF(0.15f);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
}

// Escape, an outside click, a focus change and dismiss() all end here. m_open is cleared before
// the callback, so hiding again from inside it reports nothing more.
void NotePopover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!m_open)
        return;
    m_open = false;
    if (onClosed)
        onClosed();
}

void NotePopover::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The popup's grab brings presses outside it here, and the base class closes it on them. Whether
// Qt then replays the press to the widget beneath must be settled before that call; it is set
// either way, so an earlier press leaves no trace.
void NotePopover::mousePressEvent(QMouseEvent* event) {
    if (!rect().contains(event->position().toPoint()) && m_anchor) {
        const QRect anchor(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
        setAttribute(Qt::WA_NoMouseReplay, anchor.contains(event->globalPosition().toPoint()));
    }
    QWidget::mousePressEvent(event);
}

PopoverPresentation::PopoverPresentation(QWidget* anchor, MakeContent makeContent,
                                         std::function<void(bool)> setFlag, QObject* parent)
    : QObject(parent)
    , m_anchor(anchor)
    , m_makeContent(std::move(makeContent))
    , m_setFlag(std::move(setFlag)) {
    anchor->installEventFilter(this);
}

// The callback holds this object, so it is cleared before the delete. The popover is a child of
// the anchor's window and may already have gone with it; the QPointer is then null.
PopoverPresentation::~PopoverPresentation() {
    if (m_popover) {
        m_popover->onClosed = nullptr;
        delete m_popover.data();
    }
}

// Repeated values do nothing. This also ends the round trip when setFlag(false) makes the owner
// call back with false.
void PopoverPresentation::update(bool presented) {
    if (presented == m_presented)
        return;
    m_presented = presented;
    if (presented)
        open();
    else
        close();
}

void PopoverPresentation::open() {
    if (m_popover || !m_anchor)
        return;
    // A hidden anchor has no place to point at; eventFilter() tries again once it is shown.
    if (!m_anchor->isVisible()) {
        m_waiting = true;
        return;
    }
    m_waiting = false;
    std::unique_ptr<QWidget> content = m_makeContent ? m_makeContent() : nullptr;
    if (!content)
        return;
    auto* popover = new NotePopover(std::move(content), m_anchor->window());
    m_popover = popover;
    // Runs inside the popover's own hideEvent(), hence deleteLater(). m_presented is cleared
    // before setFlag, so an update(false) coming back from it finds nothing to do.
    popover->onClosed = [this, popover] {
        popover->deleteLater();
        if (m_popover == popover)
            m_popover = nullptr;
        if (m_presented) {
            m_presented = false;
            if (m_setFlag)
                m_setFlag(false);
        }
    };
    popover->present(m_anchor);
}

// The state is already false here, so onClosed is dropped and the flag is not set again; the
// deletion it would have arranged is done here instead. Clearing m_waiting also disarms an opening
// that is still queued.
void PopoverPresentation::close() {
    m_waiting = false;
    if (NotePopover* popover = m_popover) {
        m_popover = nullptr;
        popover->onClosed = nullptr;
        popover->dismiss();
        popover->deleteLater();
    }
}

bool PopoverPresentation::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_anchor && event->type() == QEvent::Show && m_waiting) {
        // After this turn, when the anchor's layout has given it its place.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again because update(false) may have come between the show event and
                // this call.
                if (m_presented && m_waiting)
                    open();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
