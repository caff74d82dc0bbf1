/*
 * Fades and lifts a widget into place by drawing it through a graphics effect. The first Show
 * event, or attaching to a widget that is already visible, records the start time. From then on a
 * 16 ms timer only asks for repaints, while draw() works out opacity and offset afresh from the
 * clock, so a late tick skips ahead instead of slowing the entrance. The timer stops once the
 * entrance has settled.
 */
#include "settings/EntranceEffect.h"

#include "settings/ReferenceTime.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

EntranceEffect* EntranceEffect::attach(QWidget* widget, Entrance::Kind kind, Clock& clock,
                                       bool reduceMotion) {
    auto* effect = new EntranceEffect(widget, kind, clock, reduceMotion);
    widget->setGraphicsEffect(effect);
    return effect;
}

EntranceEffect::EntranceEffect(QWidget* widget, Entrance::Kind kind, Clock& clock,
                               bool reduceMotion)
    : QGraphicsEffect(widget)
    , m_widget(widget)
    , m_kind(kind)
    , m_clock(clock)
    , m_reduceMotion(reduceMotion)
    , m_timer(clock.makeTimer([this] { tick(); }, true, Clock::Precision::Precise)) {
    // A widget that is already visible sends no Show event until it is hidden and shown again, so
    // its entrance starts right here.
    widget->installEventFilter(this);
    if (widget->isVisible())
        begin();
}

void EntranceEffect::setBackdrop(const QImage& backdrop, const QPointF& origin) {
    m_backdrop = backdrop;
    m_backdropOrigin = origin;
    // The bounds depend on the backdrop, so Qt has to be told that they changed before the
    // repaint.
    updateBoundingRect();
    update();
}

Entrance::State EntranceEffect::state() const {
    if (m_reduceMotion)
        return Entrance::State{1, 0};
    if (!m_begun)
        return Entrance::State{0, m_kind.offset};
    return Entrance::state(m_kind, ReferenceTime::seconds(m_clock) - m_shownAt, false);
}

bool EntranceEffect::isSettled() const {
    return m_reduceMotion ||
           (m_begun &&
            Entrance::settled(m_kind, ReferenceTime::seconds(m_clock) - m_shownAt, false));
}

void EntranceEffect::setReduceMotion(bool reduce) {
    m_reduceMotion = reduce;
    if (reduce)
        m_timer->stop();
    update();
}

bool EntranceEffect::eventFilter(QObject* watched, QEvent* event) {
    // m_begun keeps a later hide and show from replaying the entrance.
    if (watched == m_widget && event->type() == QEvent::Show && !m_begun)
        begin();
    return QGraphicsEffect::eventFilter(watched, event);
}

void EntranceEffect::begin() {
    m_begun = true;
    m_shownAt = ReferenceTime::seconds(m_clock);
    if (!m_reduceMotion)
        m_timer->start(Clock::Milliseconds(16));
    update();
}

void EntranceEffect::tick() {
    // The repaint is requested before the check, so the tick that stops the timer still gets the
    // final state drawn.
    update();
    if (isSettled())
        m_timer->stop();
}

// The backdrop counts in logical units: an image 300 pixels wide with a device pixel ratio of 2
// covers 150.
QRectF EntranceEffect::boundingRectFor(const QRectF& rect) const {
    QRectF bounds = rect;
    if (!m_backdrop.isNull())
        bounds |= QRectF(rect.topLeft() + m_backdropOrigin,
                         QSizeF(m_backdrop.size()) / m_backdrop.devicePixelRatio());
    // Room for the way up from below.
    return bounds.adjusted(0, 0, 0, m_kind.offset);
}

void EntranceEffect::draw(QPainter* painter) {
    const Entrance::State now = state();
    if (now.opacity <= 0)
        return;
    painter->save();
    painter->translate(0, now.offset);
    if (now.opacity >= 1) {
        if (!m_backdrop.isNull())
            painter->drawImage(m_backdropOrigin + sourceBoundingRect().topLeft(), m_backdrop);
        drawSource(painter);
        painter->restore();
        return;
    }
    // Faded as one picture, so that overlapping children do not show through each other.
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    painter->setOpacity(now.opacity);
    if (!m_backdrop.isNull())
        painter->drawImage(m_backdropOrigin + sourceBoundingRect().topLeft(), m_backdrop);
    if (!pixmap.isNull())
        painter->drawPixmap(offset, pixmap);
    painter->restore();
}
