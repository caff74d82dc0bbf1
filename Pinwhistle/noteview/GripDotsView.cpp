/*
 * Paints eight dots whose opacity and size follow animated values. A change of lit dots or hover
 * starts the animations and then kicks the ticker, which repaints until animating() finds none
 * running. Painting evaluates the values at the current time, so nothing is stored per frame.
 */
#include "noteview/GripDotsView.h"

#include <QPainter>

#include <cmath>

GripDotsView::GripDotsView(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_ink(Qt::black)
    , m_ticker(this, clock, [this](double now) { return animating(now); }) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize GripDotsView::sizeHint() const {
    return QSize(int(4 * dotSize + 3 * spacing), int(2 * dotSize + spacing));
}

void GripDotsView::setInk(const QColor& ink) {
    if (ink == m_ink)
        return;
    m_ink = ink;
    update();
}

void GripDotsView::setLitDots(const QSet<int>& dots) {
    if (dots == m_lit)
        return;
    const double now = m_ticker.now();
    // All eight are retargeted, but a dot whose state is unchanged keeps its running animation,
    // since animateTo() returns early for an equal target. Numbers outside 0 to 7 light nothing.
    for (int i = 0; i < 8; ++i) {
        const bool lit = dots.contains(i);
        m_litProgress[std::size_t(i)].animateTo(lit ? 1 : 0, now, 0.15, TimingCurve::easeOut());
    }
    m_lit = dots;
    m_ticker.kick();
}

void GripDotsView::setTitlebarHovered(bool hovered) {
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_hoverProgress.animateTo(hovered ? 1 : 0, m_ticker.now(), 0.2, TimingCurve::easeInOut());
    m_ticker.kick();
}

bool GripDotsView::animating(double now) const {
    if (m_hoverProgress.isRunning(now))
        return true;
    for (const AnimatedValue& v : m_litProgress) {
        if (v.isRunning(now))
            return true;
    }
    return false;
}

double GripDotsView::dotOpacity(int index) const {
    const double now = m_ticker.now();
    const double idle = 0.1 + 0.1 * m_hoverProgress.value(now);
    const double lit = m_litProgress[std::size_t(index)].value(now);
    // Lighting covers the distance left from the idle opacity to 1, so hover and light never add
    // up past full. Hovered and half lit: 0.2 + 0.8 × 0.5 = 0.6.
    return idle + (1.0 - idle) * lit;
}

double GripDotsView::dotScale(int index) const {
    // From 0.9 of the dot size when unlit to 1.1 when fully lit.
    return 0.9 + 0.2 * m_litProgress[std::size_t(index)].value(m_ticker.now());
}

QRectF GripDotsView::dotRect(int index) const {
    const int row = index / 4;
    const int column = index % 4;
    const QSizeF grid = sizeHint();
    // Centres the grid if the widget's size differs from the hint.
    const QPointF origin((width() - grid.width()) / 2, (height() - grid.height()) / 2);
    return QRectF(origin.x() + column * (dotSize + spacing), origin.y() + row * (dotSize + spacing),
                  dotSize, dotSize);
}

void GripDotsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
        QColor color = m_ink;
        // The ink's own alpha still counts: 0.5 at a dot opacity of 0.2 paints at 0.1.
        color.setAlphaF(float(m_ink.alphaF() * dotOpacity(i)));
        const QRectF r = dotRect(i);
        const double size = dotSize * dotScale(i);
        painter.setBrush(color);
        // Scaled about the cell's centre, so a growing dot stays in place.
        painter.drawEllipse(
            QRectF(r.center().x() - size / 2, r.center().y() - size / 2, size, size));
    }
}
