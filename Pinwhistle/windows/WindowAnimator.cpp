/*
 * Runs opacity fades and frame tweens from one map keyed by window address, with a slot for each
 * kind. Starting an animation goes through entry, which clears out ended records, then stops the
 * tween in its slot and puts a new one there. Ended tweens can stay in the map until the next
 * start, so the queries test whether a tween runs, not whether it exists. finish takes the tweens
 * out before ending them, because their completions may come back here.
 */
#include "windows/WindowAnimator.h"

#include "windows/FrameTween.h"

WindowAnimator::WindowAnimator(Clock& clock)
    : m_clock(clock) {}

WindowAnimator::~WindowAnimator() = default;

// A record goes when its window is destroyed or when neither tween runs; one running tween keeps
// the other, ended one alongside it.
void WindowAnimator::prune() {
    for (auto it = m_running.begin(); it != m_running.end();) {
        const Running& r = it->second;
        const bool idle = (!r.fade || !r.fade->isRunning()) && (!r.frame || !r.frame->isRunning());
        // A tween that just ended is released here, never inside its own tick.
        if (!r.window || idle)
            it = m_running.erase(it);
        else
            ++it;
    }
}

WindowAnimator::Running& WindowAnimator::entry(QWidget& window) {
    prune();
    // Pruning comes before this lookup, so the returned reference is not erased by it. Map
    // references also survive the insertion of other windows.
    Running& r = m_running[&window];
    r.window = &window;
    return r;
}

void WindowAnimator::fade(QWidget& window, double alpha, double duration, TimingCurve curve,
                          std::function<void()> completion) {
    Running& r = entry(window);
    if (r.fade)
        r.fade->stop();
    // Read after the old fade stopped: a fade replaced at opacity 0.6 continues from 0.6 without a
    // jump.
    const double from = window.windowOpacity();
    QPointer<QWidget> target(&window);
    r.fadeTarget = alpha;
    r.fade = std::make_unique<ClockTween>(
        duration, curve,
        [target, from, alpha](double p) {
            if (!target)
                return false;
            // From 1 to 0.2, the halfway value is 1 - 0.8 * 0.5 = 0.6. The end takes alpha itself,
            // so rounding cannot leave it slightly off.
            target->setWindowOpacity(p >= 1 ? alpha : from + (alpha - from) * p);
            return true;
        },
        std::move(completion), m_clock);
}

void WindowAnimator::animateFrame(FramedWindow& window, const QRectF& to, double duration,
                                  TimingCurve curve, std::function<void()> completion) {
    Running& r = entry(window);
    if (r.frame)
        r.frame->stop();
    r.frame =
        std::make_unique<FrameTween>(window, to, duration, std::move(completion), m_clock, curve);
}

bool WindowAnimator::isFading(const QWidget& window) const {
    const auto it = m_running.find(&window);
    return it != m_running.end() && it->second.window && it->second.fade &&
           it->second.fade->isRunning();
}

bool WindowAnimator::isAnimatingFrame(const QWidget& window) const {
    const auto it = m_running.find(&window);
    return it != m_running.end() && it->second.window && it->second.frame &&
           it->second.frame->isRunning();
}

std::optional<double> WindowAnimator::fadeTarget(const QWidget& window) const {
    if (!isFading(window))
        return std::nullopt;
    // The lookup cannot throw, as isFading has just found this record.
    return m_running.at(&window).fadeTarget;
}

std::optional<QRectF> WindowAnimator::frameTarget(const QWidget& window) const {
    if (!isAnimatingFrame(window))
        return std::nullopt;
    return m_running.at(&window).frame->to();
}

void WindowAnimator::finish(const QWidget& window) {
    const auto it = m_running.find(&window);
    if (it == m_running.end())
        return;
    // The completions may start new animations of this window: finish what runs now only.
    QPointer<QWidget> alive = it->second.window;
    // From here the iterator is left alone: a completion that starts an animation prunes the map
    // and may erase this record.
    std::unique_ptr<ClockTween> fade = std::move(it->second.fade);
    std::unique_ptr<FrameTween> frame = std::move(it->second.frame);
    if (fade)
        fade->finish();
    // The fade's completion may have destroyed the window, and the frame tween must not be
    // finished on it then.
    if (frame && alive)
        frame->finish();
}

// The stopped tweens keep their slots until a later prune or replacement.
void WindowAnimator::stop(const QWidget& window) {
    const auto it = m_running.find(&window);
    if (it == m_running.end())
        return;
    if (it->second.fade)
        it->second.fade->stop();
    if (it->second.frame)
        it->second.frame->stop();
}

int WindowAnimator::runningCount() const {
    int count = 0;
    for (const auto& [key, r] : m_running) {
        if (!r.window)
            continue;
        // A window that fades and moves at the same time counts as two.
        count += (r.fade && r.fade->isRunning()) + (r.frame && r.frame->isRunning());
    }
    return count;
}
