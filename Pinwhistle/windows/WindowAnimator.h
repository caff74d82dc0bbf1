#pragma once

#include "platform/Clock.h"
#include "windows/ClockTween.h"
#include "windows/FramedWindow.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class FrameTween;

// The animations of top-level windows, on the clock: window-opacity fades and frame tweens.
// Per window at most one fade and one frame animation run; a new one of a kind takes over
// from where the window is shown (the last one wins) and the one it replaces ends without its
// completion. A completion runs once, after the window took its target. Windows are held
// weakly: a window destroyed meanwhile ends its animations without their completions.
//
// The window opacity is the window system's alpha of the whole window, independent of what
// the window draws; it is only seen while a compositor runs. Main thread only.
class WindowAnimator {
public:
    explicit WindowAnimator(Clock& clock = Clock::system());
    ~WindowAnimator();
    WindowAnimator(const WindowAnimator&) = delete;
    WindowAnimator& operator=(const WindowAnimator&) = delete;

    // Fades the window's opacity to `alpha` (0 ... 1) from its opacity now.
    void fade(QWidget& window, double alpha, double duration, TimingCurve curve,
              std::function<void()> completion = {});
    // Moves and resizes the window to `to` (window-system coordinates) from its frame now.
    void animateFrame(FramedWindow& window, const QRectF& to, double duration,
                      TimingCurve curve = WindowCurves::sizeChange,
                      std::function<void()> completion = {});

    bool isFading(const QWidget& window) const;
    bool isAnimatingFrame(const QWidget& window) const;
    // The alpha the running fade ends at; none without one.
    std::optional<double> fadeTarget(const QWidget& window) const;
    std::optional<QRectF> frameTarget(const QWidget& window) const;
    // Ends the window's animations at their targets now, completions included.
    void finish(const QWidget& window);
    // Ends them where the window is, without their completions.
    void stop(const QWidget& window);
    int runningCount() const;

    Clock& clock() const { return m_clock; }

private:
    struct Running {
        QPointer<QWidget> window;
        std::unique_ptr<ClockTween> fade;
        double fadeTarget = 1;
        std::unique_ptr<FrameTween> frame;
    };

    Running& entry(QWidget& window);
    void prune();

    Clock& m_clock;
    std::map<const QWidget*, Running> m_running;
};
