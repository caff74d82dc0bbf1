#include "windows/FrameTween.h"

#include <QCoreApplication>

namespace {

double mix(double a, double b, double p) {
    return a + (b - a) * p;
}

} // namespace

FrameTween::FrameTween(FramedWindow& window, const QRectF& to, double duration,
                       std::function<void()> completion, Clock& clock)
    : m_window(&window)
    , m_from(window.frame())
    , m_to(to)
    , m_start(clock.uptime())
    , m_duration(duration)
    , m_clock(clock)
    , m_completion(std::move(completion)) {
    m_timer = m_clock.makeTimer([this] { tick(); }, true, Clock::Precision::Precise);
    m_timer->start(tickInterval);
}

FrameTween::~FrameTween() = default;

void FrameTween::endTimer() {
    if (!m_timer)
        return;
    m_timer->stop();
    std::shared_ptr<Clock::Timer> released(std::move(m_timer));
    m_clock.singleShot(QCoreApplication::instance(), Clock::Milliseconds(0), [released] {});
}

void FrameTween::tick() {
    if (!m_timer)
        return;
    if (!m_window) {
        endTimer();
        return;
    }
    const double elapsed = m_clock.uptime() - m_start;
    if (m_duration <= elapsed) {
        finish();
        return;
    }
    const double p = curve.value(elapsed / m_duration);
    m_window->setFrame(QRectF(mix(m_from.x(), m_to.x(), p), mix(m_from.y(), m_to.y(), p),
                              mix(m_from.width(), m_to.width(), p),
                              mix(m_from.height(), m_to.height(), p)));
}

void FrameTween::finish() {
    if (!m_timer)
        return;
    endTimer();
    if (m_window)
        m_window->setFrame(m_to);
    // Last: the completion may release this tween.
    const std::function<void()> completion = std::move(m_completion);
    if (completion)
        completion();
}

void FrameTween::stop() {
    endTimer();
    m_completion = nullptr;
}
