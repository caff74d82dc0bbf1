/*
 * Runs an opacity from 0 to 1 on the clock's uptime, with a ticker whose condition is that the
 * animation still runs.
 */
#include "palette/PeekFadeIn.h"

#include "platform/gui/DesktopSettings.h"

PeekFadeIn::PeekFadeIn(QWidget* widget, Clock& clock)
    : m_clock(clock)
    , m_ticker(widget, clock, [this](double now) { return m_opacity.isRunning(now); }) {}

void PeekFadeIn::start() {
    // A restart in mid-fade begins at 0, not at the value reached.
    m_opacity.setImmediately(0);
    if (DesktopSettings::current().reduceMotion()) {
        m_opacity.setImmediately(1);
        return;
    }
    m_opacity.animateTo(1, m_clock.uptime(), duration, TimingCurve::easeOut());
    m_ticker.kick();
}

double PeekFadeIn::opacity() const {
    return m_opacity.value(m_clock.uptime());
}

bool PeekFadeIn::isRunning() const {
    return m_opacity.isRunning(m_clock.uptime());
}
