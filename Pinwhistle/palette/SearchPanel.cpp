/*
 * Places a top-level window by window-system coordinates and passes its moves and focus changes on
 * to callbacks. A requested frame is clamped, converted to Qt's global coordinates, rounded and
 * applied, while reading the frame converts the live geometry back. The corner mask depends on the
 * size and on the compositing flag, so a change of either rebuilds it.
 */
#include "palette/SearchPanel.h"

#include "palette/PaletteFrame.h"
#include "palette/PaletteStress.h"
#include "platform/gui/DesktopScreens.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>

#include <cmath>

SearchPanel::SearchPanel(DesktopScreens& screens)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_screens(screens) {
    // An ARGB window, so that a compositor can show the corners through.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Command palette"));
    setAccessibleName(QStringLiteral("Command palette"));
    // The compositing flag starts false, so the mask has to be in place from the start:
    // setCompositing(false) would return early and not build it.
    updateMask();
}

bool SearchPanel::bypassesClamp() {
    static const bool bypass = PaletteStress::bypassClamp();
    return bypass;
}

QRectF SearchPanel::frame() const {
    return m_screens.toWindowSystem(QRectF(geometry()));
}

void SearchPanel::setFrame(const QRectF& requested) {
    // Clamping comes before the conversion because the limits apply to window-system coordinates,
    // where y points up.
    const QRectF frame =
        bypassesClamp() ? requested : PaletteGeometry::clamped(requested, PaletteFrame::scale());
    const QRectF global = m_screens.fromWindowSystem(frame);
    const QRect rect(QPoint(int(std::lround(global.x())), int(std::lround(global.y()))),
                     QSize(int(std::lround(global.width())), int(std::lround(global.height()))));
    // Stored before the geometry is applied, since setGeometry() may deliver the move event at
    // once and an onMoved handler must already find the new position here.
    m_lastPlaced = rect.topLeft();
    setGeometry(rect);
}

void SearchPanel::setFrameOrigin(const QPointF& origin) {
    const QRectF current = frame();
    setFrame(QRectF(origin, current.size()));
}

void SearchPanel::setCompositing(bool compositing) {
    if (compositing == m_compositing)
        return;
    m_compositing = compositing;
    updateMask();
}

void SearchPanel::updateMask() {
    if (m_compositing) {
        clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), PaletteGeometry::cornerRadius,
                        PaletteGeometry::cornerRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void SearchPanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (onMoved)
        onMoved();
}

void SearchPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateMask();
}

void SearchPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A hidden panel reports no focus change, so neither callback runs for activation events that
    // arrive while it is not visible.
    if (event->type() != QEvent::ActivationChange || !isVisible())
        return;
    if (isActiveWindow()) {
        if (onBecomeKey)
            onBecomeKey();
    } else if (onResignKey) {
        onResignKey();
    }
}
