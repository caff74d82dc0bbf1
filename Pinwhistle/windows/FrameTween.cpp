/*
 * Moves a window from the frame it had at construction to a target by feeding ClockTween's eased
 * progress into a linear mix of the four frame values. Returning false from step, once the window
 * is gone, is what ends the tween without its completion.
 */
#include "windows/FrameTween.h"

namespace {

double mix(double a, double b, double p) {
    return a + (b - a) * p;
}

} // namespace

FrameTween::FrameTween(FramedWindow& window, const QRectF& to, double duration,
                       std::function<void()> completion, Clock& clock, CubicBezier easing)
    : m_window(&window)
    , m_from(window.frame())
    , m_to(to)
    , m_tween(
          duration, easing, [this](double p) { return step(p); }, std::move(completion), clock) {}

FrameTween::~FrameTween() = default;

bool FrameTween::step(double p) {
    if (!m_window)
        return false;
    // The target is set as given, not mixed, so rounding in the arithmetic cannot leave the window
    // slightly off.
    if (p >= 1) {
        m_window->setFrame(m_to);
        return true;
    }
    m_window->setFrame(QRectF(mix(m_from.x(), m_to.x(), p), mix(m_from.y(), m_to.y(), p),
                              mix(m_from.width(), m_to.width(), p),
                              mix(m_from.height(), m_to.height(), p)));
    return true;
}
