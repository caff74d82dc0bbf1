/*
 * Runs a repeating timer that asks a widget to repaint, with refresh deciding whether it runs,
 * called from the constructor, on show and hide, and after each tick.
 */
#include "settings/RepaintTicker.h"

#include <QEvent>
#include <QWidget>

RepaintTicker::RepaintTicker(QWidget* widget, Clock& clock, Clock::Milliseconds interval,
                             std::function<bool()> moving)
    : QObject(widget)
    , m_widget(widget)
    , m_moving(std::move(moving))
    , m_interval(interval)
    , m_timer(clock.makeTimer([this] { tick(); }, true, Clock::Precision::Precise)) {
    widget->installEventFilter(this);
    refresh();
}

RepaintTicker::~RepaintTicker() = default;

void RepaintTicker::refresh() {
    // Without a moving function, visibility alone decides.
    const bool run = m_widget->isVisible() && (!m_moving || m_moving());
    if (run && !m_timer->isActive())
        m_timer->start(m_interval);
    else if (!run && m_timer->isActive())
        m_timer->stop();
}

bool RepaintTicker::isRunning() const {
    return m_timer->isActive();
}

void RepaintTicker::setArea(const QRect& area) {
    m_area = area;
}

bool RepaintTicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_widget && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        refresh();
    return QObject::eventFilter(watched, event);
}

void RepaintTicker::tick() {
    if (m_area.isEmpty())
        m_widget->update();
    else
        m_widget->update(m_area);
    // Asked after the repaint request, so a picture that has just come to rest still gets its last
    // frame.
    refresh();
}
