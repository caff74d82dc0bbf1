#pragma once

#include "noteview/Animation.h"
#include "platform/Clock.h"

#include <functional>
#include <memory>

class QWidget;

// The short fade-in of peek lines when they come into view: opacity 0 to 1 over 0.12 s,
// ease-out; at once with Reduce Motion. Each appearance starts from 0 again.
class PeekFadeIn {
public:
    static constexpr double duration = 0.12;

    PeekFadeIn(QWidget* widget, Clock& clock);

    // The lines came into view.
    void start();
    double opacity() const;
    bool isRunning() const;

private:
    Clock& m_clock;
    AnimatedValue m_opacity{0};
    FrameTicker m_ticker;
};
